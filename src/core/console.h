// What a program's entry takes from its surroundings: its arguments as UTF-8 text, standard
// streams that pass bytes through unchanged, and whether a person watches standard error.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorlan {

// The arguments after the program's name, each as UTF-8 (on Windows read from the wide command
// line, so that file names in any language arrive whole).
std::vector<std::string> programArguments(int argc, char** argv);

// The environment variable `name` as UTF-8 (on Windows read from the wide environment, so that a
// folder of the PATH in any language arrives whole); nothing when it is not set.
std::optional<std::string> environmentVariable(const char* name);

// Standard input, output and error carry the program's bytes as they are: no line ends added, and
// the console shows UTF-8. Called once, by the program's entry, before anything is written.
void prepareStandardStreams();

// Whether standard error is a terminal or console, where progress lines are worth writing.
bool standardErrorIsTerminal();

} // namespace vorlan
