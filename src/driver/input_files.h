// The two input files of a run, opened by the paths of the settings and read by their readers.
#pragma once

#include "core/result_warnings.h"
#include "data/dataset.h"
#include "data/landmark_links.h"
#include "data/settings.h"
#include "data/tree.h"
#include "data/tree_file.h"
#include "data/tree_set_reader.h"

#include <memory>
#include <ostream>
#include <vector>

namespace vorlan {

// The landmark data. Notes that do not stop the run go to `notes`; what bears on the meaning of
// its results is added to `warnings`.
Dataset readInputData(const RunSettings& settings, std::ostream& notes, ResultWarnings& warnings);

// The species tree of `data`, in tread notation, Newick or NEXUS, with the resolutions of its
// polytomies (--resolutions). Notes go to `notes`.
TreeResolutions readInputTree(const RunSettings& settings, const Dataset& data, std::ostream& notes);

// Whether the run takes several trees of the tree file (--trees, --burnin).
bool readsTreeSet(const RunSettings& settings);

// The trees of --trees and --burnin, to be read one at a time.
std::shared_ptr<TreeSetReader> openInputTreeSet(const RunSettings& settings, const Dataset& data);

// Reads every tree the set gives (--check), each checked as a run would check it.
void readEveryTree(TreeSetReader& trees, std::ostream& notes);

// The wireframe of --links, checked against the data's landmarks; none without the option.
std::vector<LandmarkLink> readInputLinks(const RunSettings& settings, const Dataset& data);

} // namespace vorlan
