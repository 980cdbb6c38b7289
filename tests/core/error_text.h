// Test helper: the message of the RunError that an action throws.
#pragma once

#include "core/errors.h"

#include <string>

namespace vorlan::testing {

// The RunError's text, or "<no error>" when the action returns normally.
template <typename Action>
std::string errorText(Action&& action) {
    try {
        action();
    } catch (const RunError& error) {
        return error.what();
    }
    return "<no error>";
}

} // namespace vorlan::testing
