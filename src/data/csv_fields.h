// The fields of one line of a comma-separated table as RFC 4180 writes it (a field in double quotes
// may hold commas, and "" in it stands for one quote), for the small tables the readers take:
// specimen files, curves, Slicer's point lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

// The line's fields, its line end left out.
std::vector<std::string> csvFieldsOf(std::string_view line);

// `text` without the blanks at its two ends.
std::string trimmedText(std::string_view text);

} // namespace vorlan
