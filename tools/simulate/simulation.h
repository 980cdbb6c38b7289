// A simulated data set with known changes in developmental timing: the species' ontogenies follow
// the tree from one ancestral ontogeny, each child inheriting its parent's shifted at the onset and
// the offset by the change planted on its branch, and are sampled at given ages with isotropic
// noise.
#pragma once

#include "ancestral_ontogeny.h"
#include "data/dataset.h"
#include "data/tree.h"
#include "timing/branch_changes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlan::simulate {

// A change planted on one branch, in stages of the parent's ontogeny (positive: later). The branch
// is named by a species, or by species joined with "+": the branch above their smallest clade.
struct PlantedChange {
    std::string branch;
    int onset = 0;
    int offset = 0;
};

// The ages at which each species is sampled, one per specimen, species in data-file order.
struct SampledSpecies {
    std::string name;
    std::vector<double> ages;
};

struct SimulationSettings {
    int landmarkCount = 12;
    int dimensionCount = 2;
    // The standard deviation of every coordinate's noise as a share of the configuration's
    // centroid size.
    double noise = 0.0;
    std::uint64_t seed = 1;
};

// `count` ages spread evenly from `youngest` to `oldest`, both included.
std::vector<double> evenAges(int count, double youngest, double oldest);

// A data set that holds only the species, in this order: what the tree readers match leaves with.
Dataset speciesOnly(const std::vector<SampledSpecies>& design);

// Per node the planted change of the branch above it. Throws RunError for a name that is not a
// species of the tree, for a clade that is the whole tree (it has no branch above it) and for a
// branch named twice.
BranchChanges plantChanges(const Tree& tree, const Dataset& species,
                           const std::vector<PlantedChange>& planted);

// Per node its ontogeny's span in developmental time: the root from 0 to 8 stages; a child starts
// and ends where its parent does, moved by its branch's change in steps of an eighth of the
// parent's span.
struct OntogenySpans {
    std::vector<double> onset;
    std::vector<double> offset;
};
OntogenySpans ontogenySpans(const Tree& tree, const BranchChanges& planted);

// The specimens: species by species in design order, each specimen at its age mapped linearly
// from the species' age range onto its ontogeny's span, its shape the ancestral ontogeny there and
// the noise added to every coordinate. Identifiers "Species/n", n counted from 1 per species.
Dataset simulateSpecimens(const std::vector<SampledSpecies>& design, const OntogenySpans& spans,
                          const AncestralOntogeny& ontogeny, const SimulationSettings& settings,
                          NormalDraws& draws);

// TNT's number of every node, as the run names internal nodes ("IntNod7"): terminals by their own
// number, the root S, then from each terminal in order towards the root the next number to every
// internal node not yet numbered, nearest first.
std::vector<int> tntNodeNumbers(const Tree& tree);

} // namespace vorlan::simulate
