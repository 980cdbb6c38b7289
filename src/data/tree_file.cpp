#include "data/tree_file.h"

#include "core/text_format.h"
#include "data/newick_reader.h"
#include "data/tree_reader.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>
#include <string_view>

namespace vorlan {

namespace {

bool hasTreadLine(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text.find("tread") != std::string::npos;
}

// Windows editors start a UTF-8 file with a byte-order mark; Newick writers never need one.
std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

} // namespace

Tree readTreeFile(std::istream& in, const std::string& sourceName, const Dataset& data, std::ostream& notes) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!hasTreadLine(text)) {
        const NewickParse newick = parseNewick(withoutByteOrderMark(text));
        if (newick.complete) {
            return treeFromNewick(newick.tree, data);
        }
        if (newick.opened) {
            printText(notes, "\nNote: %s is not read as a Newick tree: %s", sourceName.c_str(),
                      newick.problem.c_str());
            notes.flush();
        }
    }
    std::istringstream treadText(text);
    return readTree(treadText, sourceName, data);
}

} // namespace vorlan
