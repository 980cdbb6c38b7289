// The macro language of tnt's scripts: variables (numbers, texts, arrays), loop counters, the
// expressions of loop, if and set, and the substitutions made in quoted text.
#pragma once

#include "script_source.h"
#include "tree.h"

#include <map>
#include <string>
#include <vector>

namespace tntlite {

struct MacroVariable {
    bool isArray = false;
    bool isText = false;
    double value = 0.0;
    std::string text;
    std::vector<double> values; // arrays
};

struct LoopCounter {
    std::string name; // empty for an unnamed loop
    int value = 0;
};

struct MacroState {
    std::map<std::string, MacroVariable> variables;
    std::vector<LoopCounter> loops; // outermost first: "#1" is loops[0]
    const Tree* tree = nullptr;     // the tree read last
    int taxonCount = 0;
};

// Reads one expression: numbers, ( ), + - * /, comparisons (== != < > <= >=), 'variable' and
// 'array[index]', #n / #name (loop counters), ntax (last terminal), root, nnodes [0] (last node) and
// variable names. With no state the expression is only read (to skip it) and 0 is returned.
double evaluateExpression(Cursor& cursor, const MacroState* state);

// The text of a quote with 'expression' replaced by its value, #n / #name by loop counters and $name
// by the text of a variable.
std::string substituteText(const Cursor& where, const std::string& text, const MacroState& state);

// The variable of that name, or a failure naming it when it was not declared.
MacroVariable& declaredVariable(const Cursor& where, MacroState& state, const std::string& name);

} // namespace tntlite
