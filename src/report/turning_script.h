// The script of the results page that turns 3D shapes: a drag on any panel (or the arrow keys on
// one) turns every panel by the same rotation, so that they stay comparable; the reset button
// brings back the first view.
// Plain script, written into the page; without it (scripts off, print) the first view stays.
#pragma once

namespace vorlan {

extern const char* const kTurningScript;

} // namespace vorlan
