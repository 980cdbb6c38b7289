// The files of the run, each linked from the page by its name relative to the page, with what it
// holds in a line.
#include "core/safe_files.h"
#include "core/text_format.h"
#include "report/html_text.h"
#include "report/report_sections.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vorlan {

namespace {

struct ResultFileEntry {
    std::string name; // as the run wrote it
    std::string content;
};

// The files named by the output prefix, in the order of the README's table of output files.
std::vector<ResultFileEntry> prefixedFiles(const RunSettings& settings) {
    const std::string& prefix = settings.outputPrefix;
    std::vector<ResultFileEntry> files = {
        {prefix + "_trajectories.tps", "every node's configuration at every aligned stage it covers (TPS)"},
        {prefix + "_info.txt", "one row per configuration of the TPS file: node, aligned stage, relative "
                               "position, age (comma-separated)"},
        {prefix + "_branches.csv", "the table of changes: one row per branch, as in the table of branches "
                                   "above (comma-separated)"},
        {prefix + "_traj.svg", "every node's ontogeny on the aligned stages, drawn"},
        {prefix + "_offset_tree.svg", "the tree coloured by where each ontogeny ends, drawn by TNT"},
    };
    if (settings.penaltyGrid) {
        files.push_back({prefix + "_penalties.csv",
                         "the changes at every penalty factor from 0 to 5: one row "
                         "per factor and branch (comma-separated)"});
    }
    if (!settings.offsetTreeOnly) {
        files.push_back(
            {prefix + "_onset_tree.svg", "the tree coloured by where each ontogeny starts, drawn by TNT"});
    }
    files.push_back(
        {prefix + "_aln.tnt", "the landmark data handed to TNT: each species' mean shape per aligned stage"});
    if (settings.disparityOutput) {
        files.push_back(
            {prefix + "_disparity.out", "the disparity among the species at every aligned stage"});
    }
    if (preparesSpecimens(settings)) {
        files.push_back({prefix + "_specimens.tps",
                         "the specimens as the analysis used them, after scaling, estimating missing "
                         "landmarks or superimposing (TPS)"});
    }
    return files;
}

// The files of -g, written in the run's folder whatever the prefix.
std::vector<ResultFileEntry> exportFiles(const RunSettings& settings) {
    if (!settings.gappedExport) {
        return {};
    }
    const int factor = settings.gappingFactor;
    return {
        {formatText("%i_0_ONEsps_gapped_frag.tps", factor),
         formatText("the first of the 100 gapped data sets, %i_0 to %i_99", factor, factor)},
        {"consense.tps", "the third species' 8 stage mean shapes"},
        {"cova_cons.out", "the age of each of those stages"},
        {"class_cons.out", "the species of each of those stages"},
    };
}

std::string folderOf(const std::string& path) {
    const auto separator = std::find_if(path.rbegin(), path.rend(), isPathSeparator);
    return std::string(path.begin(), separator.base());
}

// A file name as a link target: bytes outside the unreserved ones are percent-encoded, so that a
// blank, "#" or "?" in a prefix keeps naming the file.
std::string linkTarget(const std::string& name) {
    std::string target;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        target += plain ? std::string(1, c) : formatText("%%%02X", static_cast<unsigned int>(byte));
    }
    return target;
}

void writeEntry(std::ostream& page, const ResultFileEntry& entry, const std::string& relativeName,
                bool linked) {
    page << "<tr><td>";
    if (linked) {
        page << "<a href=\"" << escapeHtml(linkTarget(relativeName)) << "\">" << escapeHtml(entry.name)
             << "</a>";
    } else {
        page << escapeHtml(entry.name);
    }
    page << "</td><td>" << escapeHtml(entry.content) << "</td></tr>\n";
}

} // namespace

void writeFilesSection(std::ostream& page, const ReportInput& input, int number) {
    const RunSettings& settings = input.settings;
    // The page lies beside the prefixed files; the exports lie in the run's folder, which is the
    // page's folder only when the prefix names no other.
    const std::size_t folder = folderOf(settings.outputPrefix).size();
    page << "<section id=\"files\">\n<h2>" << number << ". The files of this run</h2>\n"
         << "<table>\n<thead><tr><th>File</th><th>What it holds</th></tr></thead>\n<tbody>\n";
    std::vector<ResultFileEntry> prefixed = prefixedFiles(settings);
    if (input.treeSet.kind != TreeSetKind::None) {
        prefixed.push_back(
            {settings.outputPrefix + "_tree_set.csv",
             "every clade's share of the trees and of their changes in timing (comma-separated)"});
    }
    for (const ResultFileEntry& entry : prefixed) {
        writeEntry(page, entry, entry.name.substr(folder), true);
    }
    for (const ResultFileEntry& entry : exportFiles(settings)) {
        writeEntry(page, entry, entry.name, folder == 0);
    }
    page << "</tbody>\n</table>\n</section>\n";
}

} // namespace vorlan
