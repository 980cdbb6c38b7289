/*
 * Runs the timing optimisation on every tree of a sequence and pools the resulting branch changes
 * by clade. A clade is keyed by its set of species, so branches of different trees meet in one
 * tally whatever their node numbers. analyseTreeSet reads a batch, lets the workers fill one
 * result slot per tree, then goes through the slots on one thread in reading order; the tallies,
 * tie counts and choice of main tree therefore do not depend on which worker finished first. The
 * clade listing comes last, because its threshold needs the final number of trees.
 */
#include "support/tree_set_analysis.h"

#include "core/parallel_tasks.h"
#include "core/text_format.h"
#include "timing/cost_repair.h"
#include "timing/state_optimisation.h"
#include "timing/timing_run.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

namespace vorlan {

namespace {

using CladeKey = std::vector<std::uint64_t>; // one bit per species

// Each tree holding the clade adds one direction per side, so the three counts of a side sum to
// treeCount.
struct CladeTally {
    int treeCount = 0;
    std::array<std::array<int, 3>, 2> directions{};
    std::size_t firstSeen = 0; // order of discovery, for a stable listing
};

// Each task writes only the slot of its own tree, so the workers need no lock.
struct TreeResult {
    double treeLength = 0.0;
    BranchChanges changes;
};

// Per node, the species below it.
std::vector<CladeKey> cladesOf(const Tree& tree) {
    // Rounded up to whole words: 64 species take one word, 65 take two.
    const std::size_t words = (static_cast<std::size_t>(tree.terminalCount) + 63) / 64;
    std::vector<CladeKey> clades(static_cast<std::size_t>(tree.nodeCount), CladeKey(words, 0));
    for (int leaf = 0; leaf < tree.terminalCount; ++leaf) {
        // Terminals are nodes 0 .. terminalCount-1 and their number is their bit: species 70 sets
        // bit 6 of word 1.
        clades[static_cast<std::size_t>(leaf)][static_cast<std::size_t>(leaf) / 64] |= std::uint64_t{1}
                                                                                       << (leaf % 64);
    }
    // Relies on nodeOrder giving children before parents; a parent reached too early would merge
    // sets that are still empty.
    for (const int node : tree.nodeOrder) {
        CladeKey& clade = clades[static_cast<std::size_t>(node)];
        for (const int child : tree.children(node)) {
            const CladeKey& below = clades[static_cast<std::size_t>(child)];
            for (std::size_t w = 0; w < words; ++w) {
                clade[w] |= below[w];
            }
        }
    }
    return clades;
}

// Scans words and bits from the lowest up, which gives the increasing order that CladeShares
// promises; bit 6 of word 1 comes back as 70.
std::vector<int> speciesOf(const CladeKey& key) {
    std::vector<int> species;
    for (std::size_t w = 0; w < key.size(); ++w) {
        for (int bit = 0; bit < 64; ++bit) {
            if ((key[w] >> bit) & 1u) {
                species.push_back(static_cast<int>(w * 64) + bit);
            }
        }
    }
    return species;
}

// The working copy of the analysis for one thread: the pair tables the optimisation reads, without
// the distances that only the decay steps use. The trees already fill the threads, so each copy
// works on one.
TimingAnalysis workingCopy(const TimingAnalysis& analysis) {
    TimingAnalysis copy = analysis;
    copy.threadCount = 1;
    copy.offsetStretchDistance = {};
    copy.onsetStretchDistance = {};
    copy.doubleStretchDistance = {};
    return copy;
}

// Holds no lock, so add is called from one thread. All trees added must number their species
// alike, or equal keys would mean different clades.
class TreeSetTally {
  public:
    void add(const Tree& tree, const BranchChanges& changes) {
        const std::vector<CladeKey> clades = cladesOf(tree);
        for (int node = 0; node < tree.nodeCount; ++node) {
            // The root has no branch above it, and its clade, all the species, would be found in
            // every tree.
            if (node == tree.root()) {
                continue;
            }
            auto [entry, added] = tallies_.try_emplace(clades[static_cast<std::size_t>(node)]);
            CladeTally& tally = entry->second;
            if (added) {
                // The size is taken after the insertion, so the ranks run 1, 2, 3 and no two
                // clades share one.
                tally.firstSeen = tallies_.size();
            }
            ++tally.treeCount;
            for (const int side : {kOnsetSide, kOffsetSide}) {
                const int change = changes[static_cast<std::size_t>(node)][static_cast<std::size_t>(side)];
                // Only the sign counts: a change of -3 stages and one of -1 both add one to
                // kChangeEarlier.
                ++tally.directions[static_cast<std::size_t>(side)]
                                  [static_cast<std::size_t>(changeDirection(change))];
            }
        }
        ++treeCount_;
    }

    // The main tree's clades in node order, then the others held often enough.
    std::vector<CladeShares> listing(const Tree& mainTree) const {
        std::vector<CladeShares> listed;
        const std::vector<CladeKey> mainClades = cladesOf(mainTree);
        for (int node = 0; node < mainTree.nodeCount; ++node) {
            if (node != mainTree.root()) {
                listed.push_back(sharesOf(mainClades[static_cast<std::size_t>(node)], node));
            }
        }
        // Pointers spare copying the keys while sorting; they stay valid because nothing changes
        // the map here.
        std::vector<const std::pair<const CladeKey, CladeTally>*> others;
        for (const auto& entry : tallies_) {
            const bool inMain =
                std::find(mainClades.begin(), mainClades.end(), entry.first) != mainClades.end();
            // With 25 trees the threshold is 2.5, so a clade held by 3 is listed and one held by 2
            // is not.
            if (!inMain && entry.second.treeCount >= kListedCladeShare * treeCount_) {
                others.push_back(&entry);
            }
        }
        // Distinct firstSeen values leave no equal elements, so the order is reproducible although
        // std::sort is not stable.
        std::sort(others.begin(), others.end(), [](const auto* a, const auto* b) {
            return a->second.treeCount != b->second.treeCount ? a->second.treeCount > b->second.treeCount
                                                              : a->second.firstSeen < b->second.firstSeen;
        });
        for (const auto* entry : others) {
            listed.push_back(sharesOf(entry->first, -1));
        }
        return listed;
    }

  private:
    CladeShares sharesOf(const CladeKey& key, int mainNode) const {
        CladeShares shares;
        shares.species = speciesOf(key);
        shares.mainNode = mainNode;
        // A clade that was never tallied keeps zero counts, which mainDirectionShare has to allow
        // for.
        const auto found = tallies_.find(key);
        if (found != tallies_.end()) {
            shares.treeCount = found->second.treeCount;
            shares.directions = found->second.directions;
        }
        return shares;
    }

    std::map<CladeKey, CladeTally> tallies_;
    int treeCount_ = 0;
};

} // namespace

ResultWarnings treeSetWarnings(const TreeSetSummary& summary) {
    // Trees of other kinds get no warning, even when ties were counted among them.
    if (summary.kind != TreeSetKind::Resolutions || summary.tiedWithMain == 0) {
        return {};
    }
    const bool one = summary.tiedWithMain == 1;
    return {{formatText(
        "%i other %s of the tree's polytomies %s as parsimonious as resolution %i, which the "
        "results show as the first of them; the table of the resolutions gives how often each "
        "change holds across them",
        summary.tiedWithMain, one ? "resolution" : "resolutions", one ? "is" : "are", summary.mainTree + 1)}};
}

void noteMainResolution(const TreeSetSummary& summary, std::ostream& notes) {
    // The number of resolutions is a double because it soon outgrows an int: one polytomy of 12
    // branches already has 13749310575 rooted binary resolutions.
    const std::string analysed =
        summary.drawn
            ? formatText("%i of its %.0f binary resolutions, drawn at random with a fixed seed, were",
                         summary.treeCount, summary.resolutionCount)
            : formatText("its %i binary resolutions were all", summary.treeCount);
    printText(notes,
              "\nNote: the tree has %i %s below its base: %s analysed; the results come from resolution %i, "
              "the most parsimonious (timing tree length %f)",
              summary.polytomyCount, summary.polytomyCount == 1 ? "polytomy" : "polytomies", analysed.c_str(),
              summary.mainTree + 1, summary.mainTreeLength);
    notes.flush();
}

void noteTreeSet(const TreeSetSummary& summary, std::ostream& notes) {
    // The temporary string behind c_str() lives until the end of the full expression, so it
    // outlasts the call.
    printText(notes, "\nNote: %i %s analysed%s; the results come from the first", summary.treeCount,
              summary.treeCount == 1 ? "tree was" : "trees were",
              summary.burnin > 0 ? formatText(" after a burn-in of %i", summary.burnin).c_str() : "");
    notes.flush();
}

// The result is a percentage, unlike the fraction in kListedCladeShare: 6 agreeing trees of 8 give
// 75. The size of mainChange does not matter, only its sign.
double mainDirectionShare(const CladeShares& clade, int side, int mainChange) {
    if (clade.treeCount == 0) {
        return 0.0;
    }
    const int agreeing = clade.directions[static_cast<std::size_t>(side)]
                                         [static_cast<std::size_t>(changeDirection(mainChange))];
    return 100.0 * agreeing / clade.treeCount;
}

// Fills the counts, the main tree's data and the clades; kind, burnin and the polytomy fields keep
// their defaults on return. An empty sequence leaves `mainTree` as it was passed.
TreeSetSummary analyseTreeSet(const TimingAnalysis& analysis, const TreeSequence& trees,
                              MainTreeChoice choice, int threadCount, Tree& mainTree) {
    TreeSetSummary summary;
    TreeSetTally tally;
    // The lower bound of 1 matters: with a batch size of 0 no tree would ever be read, and `more`
    // would stay true for good.
    const int batchSize = 8 * std::max(1, threadCount);
    // The copies outlive the batches, so each worker copies the analysis at most once, and only
    // when it gets a task.
    std::vector<std::optional<TimingAnalysis>> workers(
        static_cast<std::size_t>(workerCount(batchSize, threadCount)));
    std::vector<Tree> batch;
    std::vector<TreeResult> results;
    bool more = true;
    while (more) {
        batch.clear();
        Tree next;
        // The size is tested first, since calling `trees` on a full batch would read a tree and
        // lose it. When the sequence ends exactly with a full batch, one more round runs with an
        // empty batch and adds nothing.
        while (static_cast<int>(batch.size()) < batchSize && (more = trees(next))) {
            batch.push_back(std::move(next));
        }
        results.assign(batch.size(), TreeResult{});
        runTasksOnWorkers(static_cast<int>(batch.size()), threadCount, [&](int task, int worker) {
            std::optional<TimingAnalysis>& copy = workers[static_cast<std::size_t>(worker)];
            if (!copy) {
                copy = workingCopy(analysis);
            }
            const Tree& tree = batch[static_cast<std::size_t>(task)];
            TreeResult& result = results[static_cast<std::size_t>(task)];
            // The worker's copy still holds the root side of its previous tree, so it is set anew
            // before each reconstruction.
            copy->rootSideNode = chooseRootSide(tree);
            reconstructTimingChanges(*copy, tree, result.changes);
            result.treeLength = copy->timingTreeLength;
        });
        for (std::size_t k = 0; k < batch.size(); ++k) {
            TreeResult& result = results[k];
            // Must come before the moves below, which take the changes and the tree away from
            // their slots.
            tally.add(batch[k], result.changes);
            const int place = summary.treeCount++;
            const bool first = place == 0;
            // Means nothing for the first tree, whose length meets the initial 0.0; `first`
            // decides there. Lengths 12.000001 and 12.000004 count as equal.
            const bool cheaper = round5(result.treeLength) < round5(summary.mainTreeLength);
            if (!first && choice == MainTreeChoice::MostParsimonious &&
                round5(result.treeLength) == round5(summary.mainTreeLength)) {
                ++summary.tiedWithMain;
            }
            if (first || (choice == MainTreeChoice::MostParsimonious && cheaper)) {
                summary.mainTree = place;
                summary.mainTreeLength = result.treeLength;
                summary.mainChanges = std::move(result.changes);
                // Ties counted so far belonged to the dearer tree. Lengths 10, 10, 9, 9 count one
                // tie, drop it at the third tree and end with mainTree 2 and one tie.
                summary.tiedWithMain = 0;
                mainTree = std::move(batch[k]);
            }
        }
    }
    summary.clades = tally.listing(mainTree);
    return summary;
}

} // namespace vorlan
