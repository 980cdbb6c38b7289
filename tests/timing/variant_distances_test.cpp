#include "timing/variant_distances.h"

#include "core/table_index.h"
#include "stages/configuration_distance.h"
#include "timing/category_division.h"
#include "timing/change_lists.h"
#include "timing/timing_searches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace vorlan {
namespace {

constexpr int K = kAnalysisStageCount;

// Species with uneven numbers of configurations at random ages, some stages left without a
// configuration (so some reference means are missing), coordinates on a coarse grid so that many
// distances come out equal, and the last species an exact copy of the first (ties everywhere).
struct GeneratedData {
    Dataset data;
    StageModel stages;
};

GeneratedData generate(int dimensionCount, unsigned seed) {
    constexpr int S = 7;
    constexpr int L = 5;
    std::mt19937 random(seed);
    GeneratedData generated;
    Dataset& data = generated.data;
    data.landmarkCount = L;
    data.dimensionCount = dimensionCount;
    data.shapes.resize(0, L);
    StageModel& stages = generated.stages;
    stages.stageCount = K;
    stages.speciesCount = S;
    stages.bounds.assign(at(S * (K + 1)), 0.0);
    const auto coordinate = [&] { return static_cast<double>(random() % 9) * 0.25 - 1.0; };
    for (int s = 0; s < S; ++s) {
        Species species;
        species.name = "s" + std::to_string(s);
        species.id = s;
        const int source = s == S - 1 ? 0 : s; // the last species repeats the first
        std::mt19937 speciesRandom(seed * 31 + static_cast<unsigned>(source));
        const int count = 20 + static_cast<int>(speciesRandom() % 40);
        species.minAge = static_cast<double>(speciesRandom() % 5);
        species.maxAge = species.minAge + 10.0 + static_cast<double>(speciesRandom() % 20);
        for (int m = 0; m < count; ++m) {
            const int index = data.shapes.append();
            Specimen specimen;
            specimen.speciesIndex = s;
            // Ages on a grid so that some fall exactly on category bounds.
            specimen.age = m < 2 ? (m == 0 ? species.minAge : species.maxAge)
                                 : species.minAge + (species.maxAge - species.minAge) *
                                                        static_cast<double>(speciesRandom() % 33) / 32.0;
            // Species 3 has configurations in stages 0 and 1 only: nothing to compare with from stage 2 on.
            const int stageSpan = s == 3 ? 2 : K - (s % 3);
            specimen.stage =
                (s + m) % 11 == 3 ? -1 : static_cast<int>(speciesRandom() % static_cast<unsigned>(stageSpan));
            for (Landmark& point : data.shapes[index]) {
                point.x = coordinate();
                point.y = coordinate();
                point.z = dimensionCount == 3 ? coordinate() : 0.0;
            }
            data.specimens.push_back(specimen);
            species.specimenIndex.push_back(index);
        }
        for (int k = 0; k <= K; ++k) {
            stages.bound(s, k) = species.minAge + k * ((species.maxAge - species.minAge) / K);
        }
        data.species.push_back(species);
    }
    // The copy: the same configurations, ages and stages as the first species.
    const Species& first = data.species[0];
    Species& copy = data.species[at(S - 1)];
    for (std::size_t m = 0; m < copy.specimenIndex.size() && m < first.specimenIndex.size(); ++m) {
        const int from = first.specimenIndex[m];
        const int to = copy.specimenIndex[m];
        data.specimens[at(to)].age = data.specimens[at(from)].age;
        data.specimens[at(to)].stage = data.specimens[at(from)].stage;
        std::copy(data.shapes[from].begin(), data.shapes[from].end(), data.shapes[to].begin());
    }
    data.configurationCount = static_cast<int>(data.specimens.size());
    data.specimensRead = data.configurationCount;
    return generated;
}

std::vector<TimingChange> everyChange() {
    const ChangeLists lists = buildChangeLists(K);
    std::vector<TimingChange> changes;
    for (const int k : lists.offsetChanges) {
        changes.push_back({ChangeKind::OffsetStretch, 0, k});
    }
    for (const int k : lists.onsetChanges) {
        changes.push_back({ChangeKind::OnsetStretch, k, 0});
    }
    for (std::size_t i = 0; i < lists.doubleOnset.size(); ++i) {
        if (isValidDoubleChange(lists.doubleOnset[i], lists.doubleOffset[i], K)) {
            changes.push_back({ChangeKind::DoubleStretch, lists.doubleOnset[i], lists.doubleOffset[i]});
        }
    }
    return changes;
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

TimingAnalysis searchWithThreads(const GeneratedData& generated, int threadCount, bool keepsDistances,
                                 bool endpointsOnly, int blockSize = 128,
                                 int blocksForHeldMeans = kBlocksForHeldMeans) {
    TimingAnalysis analysis;
    analysis.threadCount = threadCount;
    analysis.keepsDistances = keepsDistances;
    preparePairTable(analysis, generated.data.speciesCount(), K);
    analysis.stepPenalty = 0.25; // on the grid of the coordinates: costs tie across variants
    runTransformations(analysis, generated.data, generated.stages, endpointsOnly, blockSize,
                       blocksForHeldMeans);
    return analysis;
}

void expectSameTables(const TimingAnalysis& one, const TimingAnalysis& many) {
    EXPECT_TRUE(sameBits(one.offsetStretchDistance, many.offsetStretchDistance));
    EXPECT_TRUE(sameBits(one.onsetStretchDistance, many.onsetStretchDistance));
    EXPECT_TRUE(sameBits(one.doubleStretchDistance, many.doubleStretchDistance));
    EXPECT_EQ(one.finiteCosts, many.finiteCosts);
    for (std::size_t p = 0; p < one.pairTable.size(); ++p) {
        const PairComparison& a = one.pairTable[p];
        const PairComparison& b = many.pairTable[p];
        EXPECT_EQ(a.bestOffsetStretch, b.bestOffsetStretch) << p;
        EXPECT_EQ(a.bestOnsetStretch, b.bestOnsetStretch) << p;
        EXPECT_EQ(a.bestDoubleStretch, b.bestDoubleStretch) << p;
        EXPECT_TRUE(sameBits({a.bestOffsetStretchCost, a.bestOnsetStretchCost, a.bestDoubleStretchCost},
                             {b.bestOffsetStretchCost, b.bestOnsetStretchCost, b.bestDoubleStretchCost}))
            << p << " costs "
            << testing::PrintToString(std::vector<double>{a.bestOffsetStretchCost, a.bestOnsetStretchCost,
                                                          a.bestDoubleStretchCost})
            << " against "
            << testing::PrintToString(std::vector<double>{b.bestOffsetStretchCost, b.bestOnsetStretchCost,
                                                          b.bestDoubleStretchCost});
    }
}

// Ages on the bounds, empty categories (equal bounds), category 0 closed below, ages outside the
// used categories, and bounds that are not in order or not numbers (every category is then tried).
TEST(VariantDistances, BinsEveryAgeAsTheScanOverCategoriesDoes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> ages = {-1.0, 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, nan};
    const struct {
        const char* name;
        int first, last;
        std::vector<double> bound;
        std::vector<int> category;
    } cases[] = {
        {"in order from category 0", 0, 2, {0, 1, 2, 3}, {-1, 0, 0, 0, 1, 1, 2, 2, -1, -1}},
        {"open below after category 0", 1, 2, {0, 1, 2, 3}, {-1, -1, -1, -1, 1, 1, 2, 2, -1, -1}},
        {"an empty category", 0, 2, {0, 2, 2, 3}, {-1, 0, 0, 0, 0, 0, 2, 2, -1, -1}},
        {"out of order: the last that holds it", 0, 2, {0, 3, 1, 2}, {-1, 0, 0, 0, 2, 2, 0, 0, -1, -1}},
        {"a bound that is not a number", 0, 2, {0, nan, 2, 3}, {-1, -1, -1, -1, -1, -1, 2, 2, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComparedSpecies compared;
        compared.landmarkCount = 1;
        compared.dimensionCount = 2;
        compared.ages = ages;
        compared.coordinates.assign(ages.size() * 2, 1.0);
        compared.category.assign(ages.size(), 7);
        compared.means.assign(c.bound.size() * 2, 0.0);
        compared.memberCount.assign(c.bound.size(), 0);
        const CategoryBounds categories{c.first, c.last, c.bound};
        (void)computeComparedMeans(categories, compared);
        EXPECT_EQ(compared.category, c.category);
    }
}

// The search's inner loops against the plain computation of every variant of every species
// against every reference: the same buildable variants and the same distances, bit for bit.
TEST(VariantDistances, EqualThePlainComputationBitForBit) {
    const std::vector<TimingChange> changes = everyChange();
    for (const int dimensions : {2, 3}) {
        for (const unsigned seed : {1u, 2u, 3u}) {
            const GeneratedData generated = generate(dimensions, seed);
            const Dataset& data = generated.data;
            const int S = data.speciesCount();
            const ConfigurationTable referenceMeans = computeReferenceMeans(data, K);
            const ReferenceRows rows = arrangeReferenceRows(referenceMeans, S, K, dimensions);
            ComparedSpecies compared;
            CategoryScratch scratch;
            std::vector<double> distances;
            int built = 0;
            int unbuilt = 0;
            int invalid = 0;
            int ties = 0;
            for (const bool endpointsOnly : {false, true}) {
                for (int j = 0; j < S; ++j) {
                    const Species& species = data.species[at(j)];
                    loadComparedSpecies(species, data, K, compared);
                    for (const TimingChange& change : changes) {
                        SCOPED_TRACE(testing::Message()
                                     << "D " << dimensions << " seed " << seed << " species " << j
                                     << " change " << change.onset << "," << change.offset);
                        const CategoryBounds categories =
                            setCategoryBounds(change, species, generated.stages, j);
                        assignCategories(categories, species, data, scratch.category);
                        const bool plainBuilt = computeCategoryMeans(categories, species, data, scratch);
                        ASSERT_EQ(computeComparedMeans(categories, compared), plainBuilt);
                        ASSERT_EQ(compared.category, scratch.category);
                        if (!plainBuilt) {
                            ++unbuilt;
                            continue;
                        }
                        ++built;
                        distancesToReferences(categories, rows, compared, endpointsOnly, distances);
                        for (int r = 0; r < S; ++r) {
                            const double plain =
                                transformedDistance(categories, referenceMeans, r, scratch.categoryMeans,
                                                    dimensions, endpointsOnly);
                            ASSERT_TRUE(sameBits(distances[at(r)], plain))
                                << r << ": " << distances[at(r)] << " " << plain;
                            invalid += plain == kInvalidVariant ? 1 : 0;
                            // References 0 and S-1 have the same means: their distances tie.
                            ties += r == S - 1 && plain == distances[0] ? 1 : 0;
                        }
                    }
                }
            }
            // The data must reach every branch: buildable and unbuildable variants, references without
            // a comparable category, and equal distances.
            EXPECT_GT(built, 0);
            EXPECT_GT(unbuilt, 0);
            EXPECT_GT(invalid, 0);
            EXPECT_GT(ties, 0);
        }
    }
}

// Enough references for every path of the distance loops: vectors of four in turn (one of them with
// its roots on the fused units), single vectors and the last references one by one; coordinates of
// many scales, equal ones (distance 0) and landmarks far apart, against the plain distance.
TEST(VariantDistances, StageDistancesOfManyReferencesEqualThePlainDistance) {
    constexpr int L = 3;
    constexpr int references = 32 * 2 + 8 + 5;
    std::mt19937_64 random(11);
    for (const int dimensions : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "D " << dimensions);
        ConfigurationTable means(references * K, L);
        // References equal to the shape give distance 0, which the fused roots leave to the
        // square-root instruction for their whole vector: none among references 24 .. 31 and 56 .. 63.
        auto equal = [](int r) { return r == 4 || r == 13 || r == 45 || r == 74; };
        auto coordinate = [&](int r) {
            const double scale = std::ldexp(1.0, static_cast<int>(random() % 60) - 30);
            return equal(r) ? 0.5 : static_cast<double>(random() % 2001) / 1000.0 * scale - scale;
        };
        for (int i = 0; i < references * K; ++i) {
            for (Landmark& point : means[i]) {
                const int r = i / K;
                point = {coordinate(r), coordinate(r), dimensions == 3 ? coordinate(r) : 0.0};
            }
        }
        const ReferenceRows rows = arrangeReferenceRows(means, references, K, dimensions);
        for (const int stage : {0, K - 1}) {
            // The shape of reference 4.
            const ConstConfiguration shape = means[4 * K + stage];
            std::vector<double> coordinates;
            for (const Landmark& point : shape) {
                coordinates.insert(coordinates.end(), {point.x, point.y});
                if (dimensions == 3) {
                    coordinates.push_back(point.z);
                }
            }
            std::vector<double> distance;
            stageDistances(rows, stage, coordinates.data(), 0, references, distance);
            for (int r = 0; r < references; ++r) {
                const double plain = configurationDistance(means[r * K + stage], shape, dimensions);
                ASSERT_TRUE(sameBits(distance[at(r)], plain)) << r << ": " << distance[at(r)] << " " << plain;
            }
        }
    }
}

// The compared species are spread over the threads: every table, every best variant and every
// tie between variants must come out as on one thread, with more threads than species too.
TEST(TimingSearches, TablesDoNotDependOnTheNumberOfThreads) {
    for (const int dimensions : {2, 3}) {
        for (const bool keepsDistances : {false, true}) {
            for (const bool endpointsOnly : {false, true}) {
                const GeneratedData generated = generate(dimensions, 4);
                const TimingAnalysis one = searchWithThreads(generated, 1, keepsDistances, endpointsOnly);
                for (const int threads : {2, 3, 16}) {
                    SCOPED_TRACE(testing::Message()
                                 << "D " << dimensions << " distances kept " << keepsDistances
                                 << " endpoints " << endpointsOnly << " threads " << threads);
                    const TimingAnalysis many =
                        searchWithThreads(generated, threads, keepsDistances, endpointsOnly);
                    expectSameTables(one, many);
                }
            }
        }
    }
}

// The species are measured block against block and each block of pairs priced on its own: blocks
// of one species, of a few (the last one short) and one block of all must give the same tables,
// with each species re-binned for every block and with the means of two blocks held (several
// threads; walked up and down, so that 5 blocks of one species reuse and reload both).
TEST(TimingSearches, TablesDoNotDependOnTheBlockSize) {
    for (const int dimensions : {2, 3}) {
        for (const bool endpointsOnly : {false, true}) {
            const GeneratedData generated = generate(dimensions, 5);
            const TimingAnalysis whole = searchWithThreads(generated, 1, true, endpointsOnly);
            for (const int blockSize : {1, 2, 3}) {
                for (const int threads : {1, 2}) {
                    for (const int blocksForHeldMeans : {1, 1000}) {
                        SCOPED_TRACE(testing::Message()
                                     << "D " << dimensions << " endpoints " << endpointsOnly << " block "
                                     << blockSize << " threads " << threads << " means held from "
                                     << blocksForHeldMeans);
                        expectSameTables(whole, searchWithThreads(generated, threads, true, endpointsOnly,
                                                                  blockSize, blocksForHeldMeans));
                    }
                }
            }
        }
    }
}

// Species built to sit within an ulp of one another: one shape for every configuration of species
// 0, an exact copy (every distance 0: the double stretch's test of costs above 0 at -p 0), copies
// with one coordinate of one configuration moved by an ulp either way (slots and mirrors that tie
// or differ by an ulp), one moved so far that its distance to species 0 is kNoValidVariant itself
// and one just below it, a species of two configurations (most variants cannot be built) and one
// whose configurations lie in two stages (references without a comparable category).
GeneratedData nearTies(int dimensionCount) {
    constexpr int L = 3;
    constexpr int perSpecies = 24;
    GeneratedData generated;
    Dataset& data = generated.data;
    data.landmarkCount = L;
    data.dimensionCount = dimensionCount;
    data.shapes.resize(0, L);
    const double base[L][3] = {{0.5, -0.25, 0.75}, {1.0, 0.5, -1.5}, {-0.75, 1.25, 0.25}};
    // kNoValidVariant = 3 x 33333333: its landmark sums and their means are exact.
    const double far = 33333333.0;
    struct Design {
        int configurations;
        int moved;        // configuration with a coordinate moved, or -1
        double movedTo;   // its new x of landmark 0 (as a change of base)
        double shift;     // added to every x
        double lastShift; // added to the x of the last landmark too
        int stageSpan;    // stages its configurations lie in
    };
    const double up = std::nextafter(0.5, 1.0);
    const double down = std::nextafter(0.5, 0.0);
    const Design designs[] = {
        {perSpecies, -1, 0.5, 0.0, 0.0, K}, {perSpecies, -1, 0.5, 0.0, 0.0, K},
        {perSpecies, 5, up, 0.0, 0.0, K},   {perSpecies, 17, down, 0.0, 0.0, K},
        {perSpecies, -1, 0.5, far, 0.0, K}, {perSpecies, -1, 0.5, far, -0x1p-20, K},
        {2, -1, 0.5, 0.0, 0.0, K},          {perSpecies, 3, up, 0.0, 0.0, 2},
    };
    const int S = static_cast<int>(std::size(designs));
    StageModel& stages = generated.stages;
    stages.stageCount = K;
    stages.speciesCount = S;
    stages.bounds.assign(at(S * (K + 1)), 0.0);
    for (int s = 0; s < S; ++s) {
        const Design& design = designs[s];
        Species species;
        species.name = "s" + std::to_string(s);
        species.id = s;
        species.minAge = 0.0;
        species.maxAge = 16.0;
        for (int m = 0; m < design.configurations; ++m) {
            const int index = data.shapes.append();
            Specimen specimen;
            specimen.speciesIndex = s;
            specimen.age = design.configurations == 2 ? 16.0 * m : 16.0 * m / (design.configurations - 1);
            specimen.stage = std::min(K - 1, m * K / design.configurations) % design.stageSpan;
            int l = 0;
            for (Landmark& point : data.shapes[index]) {
                point.x = base[l][0] + design.shift + (l == L - 1 ? design.lastShift : 0.0);
                point.y = base[l][1];
                point.z = dimensionCount == 3 ? base[l][2] : 0.0;
                if (l == 0 && m == design.moved) {
                    point.x = design.movedTo;
                }
                ++l;
            }
            data.specimens.push_back(specimen);
            species.specimenIndex.push_back(index);
        }
        for (int k = 0; k <= K; ++k) {
            stages.bound(s, k) = 16.0 * k / K;
        }
        data.species.push_back(species);
    }
    data.configurationCount = static_cast<int>(data.specimens.size());
    data.specimensRead = data.configurationCount;
    return generated;
}

// The near ties with coordinates floats cannot hold: a species far beyond them (its squared
// differences overflow to infinity), one of 10^16 and a coordinate that is not a number. Their
// pairs are measured in doubles only, and their costs that are not finite must stay so.
GeneratedData beyondFloats(int dimensionCount) {
    GeneratedData generated = nearTies(dimensionCount);
    Dataset& data = generated.data;
    const auto scale = [&](int species, double factor) {
        for (const int index : data.species[at(species)].specimenIndex) {
            for (Landmark& point : data.shapes[index]) {
                point.x *= factor;
            }
        }
    };
    scale(3, 1e200);
    scale(6, 1e16);
    data.shapes[data.species[2].specimenIndex[4]][1].y = std::numeric_limits<double>::quiet_NaN();
    return generated;
}

TimingAnalysis searchWithPenalty(const GeneratedData& generated, double stepPenalty, bool endpointsOnly,
                                 bool filtersVariants, int threadCount, int blockSize = 128) {
    TimingAnalysis analysis;
    analysis.threadCount = threadCount;
    preparePairTable(analysis, generated.data.speciesCount(), K);
    analysis.stepPenalty = stepPenalty;
    runTransformations(analysis, generated.data, generated.stages, endpointsOnly, blockSize,
                       kBlocksForHeldMeans, filtersVariants);
    return analysis;
}

// The single-precision filter lets only the variants that may be the cheapest of their kind take
// exact distances: the records (every position and every cost to the bit) and the finite flags
// must be those of the search that measures every variant exactly, on data full of exact ties,
// costs an ulp apart, a cost next to kNoValidVariant and coordinates beyond floats, at several penalties (0,
// where the double stretch's costs sit at 0, one that ties costs across variants, and one where the filter
// steps aside: negative), with blocks of every size and on several threads.
TEST(TimingSearches, FilterPicksTheWinnersOfTheExactSearch) {
    struct Case {
        const char* name;
        GeneratedData (*data)(int);
    };
    const Case cases[] = {{"near ties", nearTies},
                          {"beyond floats", beyondFloats},
                          {"random grid", [](int D) { return generate(D, 6); }}};
    for (const Case& c : cases) {
        for (const int dimensions : {2, 3}) {
            const GeneratedData generated = c.data(dimensions);
            for (const double penalty : {0.0, 0.25, 1e-300, -0.5}) {
                for (const bool endpointsOnly : {false, true}) {
                    const TimingAnalysis exact =
                        searchWithPenalty(generated, penalty, endpointsOnly, false, 1);
                    for (const int blockSize : {128, 3}) {
                        for (const int threads : {1, 3}) {
                            SCOPED_TRACE(testing::Message()
                                         << c.name << " D " << dimensions << " P " << penalty << " endpoints "
                                         << endpointsOnly << " block " << blockSize << " threads "
                                         << threads);
                            expectSameTables(exact, searchWithPenalty(generated, penalty, endpointsOnly, true,
                                                                      threads, blockSize));
                        }
                    }
                }
            }
        }
    }
}

// The near ties must reach what they are built for: tied and unbuildable variants, a cost of
// kNoValidVariant itself (no variant chosen) and one just below it (chosen); beyond floats, costs
// that are not finite.
TEST(TimingSearches, NearTiesReachTheEdgesOfTheChoice) {
    const GeneratedData generated = nearTies(2);
    const TimingAnalysis analysis = searchWithPenalty(generated, 0.0, false, true, 1);
    const PairComparison& copy = analysis.pair(0, 1);
    EXPECT_EQ(copy.bestOffsetStretchCost, 0.0);
    EXPECT_EQ(copy.bestDoubleStretchCost, 0.0);
    EXPECT_EQ(analysis.pair(0, 4).bestOffsetStretchCost, kNoValidVariant);
    EXPECT_LT(analysis.pair(0, 5).bestOffsetStretchCost, kNoValidVariant);
    EXPECT_GT(analysis.pair(0, 5).bestOffsetStretchCost, kNoValidVariant - 1e-5);
    EXPECT_EQ(analysis.pair(0, 6).bestDoubleStretchCost, kNoValidVariant);
    // Beyond floats: costs that are not finite numbers.
    const TimingAnalysis beyond = searchWithPenalty(beyondFloats(2), 0.25, false, true, 1);
    EXPECT_EQ(beyond.finiteCosts[at(0 * 8 + 3)], 0);
    EXPECT_EQ(beyond.finiteCosts[at(2 * 8 + 0)], 0);
    EXPECT_EQ(beyond.finiteCosts[at(0 * 8 + 1)], 1);
}

} // namespace
} // namespace vorlan
