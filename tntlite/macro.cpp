/*
 * Evaluates arithmetic and comparisons read from a cursor, and expands quoted expressions and # or
 * $ references inside plain text. Both routes share the loop counters and variables held in the
 * macro state: text expansion opens a new cursor on each quoted part and hands it to the same
 * expression reader. Expressions can also be read without a state, which consumes their text and
 * checks their syntax but looks up no values. Errors end in the cursor's fail, which must not
 * return, since code after it relies on the check having held.
 */
#include "macro.h"

#include "text_format.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tntlite {
namespace {

// The cast matters because isalnum is undefined for negative values, which a plain char can hold
// for bytes above 127.
bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Stops at the first character that cannot belong to a name and leaves it unread. The result may
// be empty; callers find that out when their lookup fails.
std::string readName(Cursor& cursor) {
    std::string name;
    while (!cursor.atEnd() && isNameCharacter(cursor.peek())) {
        name += cursor.get();
    }
    return name;
}

// A reference made only of digits is a loop level counted from 1, so #2 reads loops[1]; anything
// else is a loop name.
int loopCounter(const Cursor& cursor, const MacroState& state, const std::string& reference) {
    if (!reference.empty() && reference.find_first_not_of("0123456789") == std::string::npos) {
        const long level = std::strtol(reference.c_str(), nullptr, 10);
        // An overlong digit string makes strtol return the largest long, which this range check
        // rejects as well.
        if (level < 1 || level > static_cast<long>(state.loops.size())) {
            cursor.fail("#" + reference + " used outside a loop of that level");
        }
        return state.loops[static_cast<std::size_t>(level - 1)].value;
    }
    // Searched from the back, so when two running loops share a name the one added last wins.
    for (auto it = state.loops.rbegin(); it != state.loops.rend(); ++it) {
        if (it->name == reference) {
            return it->value;
        }
    }
    cursor.fail("#" + reference + " names no running loop");
}

// Recursive descent with one method per precedence level: comparison, additive, term, unary,
// primary. Brackets and parentheses start again at comparison. Each method consumes exactly the
// text it understands and leaves the rest on the cursor.
class ExpressionReader {
  public:
    ExpressionReader(Cursor& cursor, const MacroState* state) : cursor_(cursor), state_(state) {}

    // Gives 1 or 0 when an operator is present, otherwise the plain value. Comparisons do not
    // chain: in 1<2<3 the second < stays unread, so nesting needs parentheses.
    double comparison() {
        const double left = additive();
        cursor_.skipBlanks();
        const char c = cursor_.peek();
        if (c != '=' && c != '!' && c != '<' && c != '>') {
            return left;
        }
        std::string op(1, cursor_.get());
        if (cursor_.peek() == '=') {
            op += cursor_.get();
        }
        const double right = additive();
        // A single = compares too; nothing is assigned here. Equality is exact on doubles, so
        // 0.1+0.2 == 0.3 gives 0.
        if (op == "==" || op == "=") {
            return left == right ? 1.0 : 0.0;
        }
        if (op == "!=") {
            return left != right ? 1.0 : 0.0;
        }
        if (op == "<") {
            return left < right ? 1.0 : 0.0;
        }
        if (op == ">") {
            return left > right ? 1.0 : 0.0;
        }
        if (op == "<=") {
            return left <= right ? 1.0 : 0.0;
        }
        if (op == ">=") {
            return left >= right ? 1.0 : 0.0;
        }
        cursor_.fail("unknown comparison \"" + op + "\"");
    }

  private:
    // Folding in a loop makes the operators group from the left: 7-2-1 becomes 5-1 = 4.
    double additive() {
        double value = term();
        for (;;) {
            cursor_.skipBlanks();
            const char c = cursor_.peek();
            if (c != '+' && c != '-') {
                return value;
            }
            cursor_.get();
            const double right = term();
            value = c == '+' ? value + right : value - right;
        }
    }

    double term() {
        double value = unary();
        for (;;) {
            cursor_.skipBlanks();
            const char c = cursor_.peek();
            if (c != '*' && c != '/') {
                return value;
            }
            cursor_.get();
            const double right = unary();
            // Without a state, names stand for 0, so the quotient is replaced by 0 rather than
            // dividing by a placeholder.
            value = c == '*' ? value * right : (state_ ? value / right : 0.0);
        }
    }

    // Takes at most one minus sign, which binds tighter than * and /: -2*3 is (-2)*3. A second
    // minus directly after it is an error in primary.
    double unary() {
        cursor_.skipBlanks();
        if (cursor_.peek() == '-') {
            cursor_.get();
            return -primary();
        }
        return primary();
    }

    // Returns -1 when there is no bracket. That value fails the later range checks, so an array or
    // nnodes named without an index is reported instead of reading entry 0.
    double index() {
        cursor_.skipBlanks();
        if (cursor_.peek() != '[') {
            return -1.0;
        }
        cursor_.get();
        const double value = comparison();
        if (!cursor_.accept(']')) {
            cursor_.fail("missing \"]\" in an expression");
        }
        return value;
    }

    double primary() {
        cursor_.skipBlanks();
        const char c = cursor_.peek();
        if (c == '(') {
            cursor_.get();
            const double value = comparison();
            if (!cursor_.accept(')')) {
                cursor_.fail("missing \")\" in an expression");
            }
            return value;
        }
        if (c == '#') {
            cursor_.get();
            const std::string reference = readName(cursor_);
            return state_ ? loopCounter(cursor_, *state_, reference) : 0.0;
        }
        if (c == '\'') {
            cursor_.get();
            // An index belongs inside the quotes, as in 'x[2]', because named consumes it before
            // the closing quote is checked.
            const double value = named(readName(cursor_));
            if (cursor_.peek() != '\'') {
                cursor_.fail("missing closing quote in an expression");
            }
            cursor_.get();
            return value;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            std::string number;
            while (!cursor_.atEnd() &&
                   (std::isdigit(static_cast<unsigned char>(cursor_.peek())) || cursor_.peek() == '.')) {
                number += cursor_.get();
            }
            return std::strtod(number.c_str(), nullptr);
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            return named(readName(cursor_));
        }
        cursor_.fail(std::string("unexpected \"") +
                     (cursor_.atEnd() ? std::string("end of file") : std::string(1, c)) +
                     "\" in an expression");
    }

    // A name of the macro language or a variable, with its index when it takes one.
    double named(const std::string& name) {
        if (name == "ntax") {
            // The highest terminal number, as terminals count from 0: with 10 taxa this is 9, and
            // root below is 10.
            return state_ ? state_->taxonCount - 1 : 0.0;
        }
        if (name == "root") {
            requireTree();
            return state_ ? state_->taxonCount : 0.0;
        }
        if (name == "nnodes") {
            // The index is read before any check, so the cursor advances equally with and without
            // a state.
            const double tree = index();
            requireTree();
            if (state_ && tree != 0.0) {
                cursor_.fail("only tree 0 exists");
            }
            return state_ ? state_->tree->lastNode() : 0.0;
        }
        const double position = index();
        if (!state_) {
            return 0.0;
        }
        const auto found = state_->variables.find(name);
        if (found == state_->variables.end()) {
            cursor_.fail("\"" + name + "\" is not a declared variable");
        }
        const MacroVariable& variable = found->second;
        if (!variable.isArray) {
            return variable.value;
        }
        // Rounds to the nearest entry, so a computed index of 1.9999999 selects entry 2 rather
        // than 1.
        const long i = std::lround(position);
        if (i < 0 || i >= static_cast<long>(variable.values.size())) {
            cursor_.fail("index " + std::to_string(i) + " is outside array \"" + name + "\" of " +
                         std::to_string(variable.values.size()) + " entries");
        }
        return variable.values[static_cast<std::size_t>(i)];
    }

    void requireTree() const {
        if (state_ && state_->tree == nullptr) {
            cursor_.fail("no tree has been read");
        }
    }

    Cursor& cursor_;
    // Null means syntax only: nothing may be looked up through it, and names and loop references
    // yield 0.
    const MacroState* state_;
};

} // namespace

// Leaves the cursor just behind the expression; whatever follows is for the caller to handle.
double evaluateExpression(Cursor& cursor, const MacroState* state) {
    ExpressionReader reader(cursor, state);
    return reader.comparison();
}

// The reference points into the state, so writing through it changes the variable itself.
MacroVariable& declaredVariable(const Cursor& where, MacroState& state, const std::string& name) {
    const auto found = state.variables.find(name);
    if (found == state.variables.end()) {
        where.fail("\"" + name + "\" is not a declared variable");
    }
    return found->second;
}

// Makes a single pass: inserted values are not scanned again, so a quote or $ within a variable's
// text stays literal.
std::string substituteText(const Cursor& where, const std::string& text, const MacroState& state) {
    std::string result;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\'') {
            const std::size_t close = text.find('\'', i + 1);
            if (close == std::string::npos) {
                where.fail("missing closing quote in \"" + text + "\"");
            }
            const std::string inner = text.substr(i + 1, close - i - 1);
            const auto variable = state.variables.find(inner);
            // Text variables are tried first because the expression reader yields only numbers.
            // With i = 3, 'i+1' matches no variable and is evaluated to 4.
            if (variable != state.variables.end() && variable->second.isText) {
                result += variable->second.text;
            } else {
                // The inner text becomes a small source of its own, given the outer file name and
                // line for its cursor.
                const SourceFile expression{where.file().name, inner};
                Cursor cursor(expression, 0, inner.size(), where.line());
                result += formatNumber(evaluateExpression(cursor, &state));
            }
            // A # or $ not followed by a name character is ordinary text and is copied unchanged.
            i = close + 1;
        } else if ((c == '#' || c == '$') && i + 1 < text.size() && isNameCharacter(text[i + 1])) {
            // Takes the longest possible name: $ab_c looks up ab_c, while $ab.c looks up ab and
            // keeps ".c".
            std::size_t end = i + 1;
            while (end < text.size() && isNameCharacter(text[end])) {
                ++end;
            }
            const std::string name = text.substr(i + 1, end - i - 1);
            if (c == '#') {
                result += std::to_string(loopCounter(where, state, name));
            } else {
                const auto found = state.variables.find(name);
                if (found == state.variables.end()) {
                    where.fail("\"" + name + "\" is not a declared variable");
                }
                result += found->second.isText ? found->second.text : formatNumber(found->second.value);
            }
            i = end;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

} // namespace tntlite
