// Checks of what a TNT run left behind: how the child ended, and whether a drawing it was asked
// for is there and whole. Each failure is a RunError naming the file that cannot be used.
#pragma once

#include "tnt/tnt_runner.h"

#include <string>

namespace vorlan {

// A TNT that was started must have ended by itself with exit status 0; otherwise what it wrote
// to `expectedFile` (its first log, or the drawing) cannot be trusted.
void requireTntSucceeded(const TntOutcome& outcome, const std::string& expectedFile);

// The drawing at `path` must exist and be well-formed SVG: an empty or cut file is not a drawing.
// Every number in its attributes must be finite, and its coordinates numbers.
// `name` is the name the messages give it (the result file's name when TNT drew into a work file).
void requireCompleteDrawing(const std::string& path, const std::string& name);

} // namespace vorlan
