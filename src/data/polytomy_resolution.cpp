/*
 * Turns a tree with polytomies into binary trees by rewriting its parent array. resolvePolytomies
 * lists the polytomies, works out how many choices they allow and decides between counting through
 * them and drawing some; resolution then applies one choice to a copy of the parsed tree and
 * renumbers it for buildTree. A choice is a flat row of digits, by polytomy and then by joined
 * branch, and choiceSizesOf, resolveOne and resolvedTree must agree on that layout.
 */
#include "data/polytomy_resolution.h"

#include "core/random_generator.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace vorlan {

namespace {

// `slot` maps a node to its entry in `found`, or -1. The second pass runs over the children by
// number, so the branches come out in increasing order, which fixes what the choice digits mean.
std::vector<Polytomy> polytomiesOf(const ParsedTree& tree, int speciesCount) {
    std::vector<Polytomy> found;
    const std::vector<int> counts = branchCounts(tree);
    std::vector<int> slot(tree.parent.size(), -1);
    for (std::size_t node = static_cast<std::size_t>(speciesCount); node < counts.size(); ++node) {
        if (counts[node] > 2) {
            slot[node] = static_cast<int>(found.size());
            found.push_back({static_cast<int>(node), {}});
        }
    }
    for (std::size_t child = 0; child < tree.parent.size(); ++child) {
        const int parent = tree.parent[child];
        if (parent >= 0 && slot[static_cast<std::size_t>(parent)] >= 0) {
            found[static_cast<std::size_t>(slot[static_cast<std::size_t>(parent)])].branches.push_back(
                static_cast<int>(child));
        }
    }
    return found;
}

// One resolution, as a choice per joined branch: branch i + 2 of a polytomy is placed on one of
// the 2i + 3 branches of the tree made of those before it.
using Choice = std::vector<int>;

std::vector<int> choiceSizesOf(const std::vector<Polytomy>& polytomies) {
    std::vector<int> sizes;
    for (const Polytomy& polytomy : polytomies) {
        // The first two branches need no choice, so a node of four branches adds the sizes 3 and
        // 5: 15 resolutions.
        for (std::size_t i = 2; i < polytomy.branches.size(); ++i) {
            sizes.push_back(2 * static_cast<int>(i) - 1);
        }
    }
    return sizes;
}

// Choice number k in order, the last digit fastest.
Choice choiceNumber(std::size_t k, const std::vector<int>& sizes) {
    // With sizes {3, 5}, k = 7 gives 7 % 5 = 2 for the last digit, then 1 % 3 = 1: the choice {1,
    // 2}.
    Choice choice(sizes.size(), 0);
    for (std::size_t digit = sizes.size(); digit-- > 0;) {
        const auto size = static_cast<std::size_t>(sizes[digit]);
        choice[digit] = static_cast<int>(k % size);
        k /= size;
    }
    return choice;
}

// Resolves one polytomy in `parent`: its branches 0 and 1 hang from the node itself, then each
// further branch is placed on the branch above one of the nodes placed so far (the node itself
// included, which then hangs from a new node taking its place).
void resolveOne(const Polytomy& polytomy, const int* digits, std::vector<int>& parent) {
    const int top = polytomy.node;
    const int aboveTop = parent[static_cast<std::size_t>(top)];
    // An entry stands for the branch above that node. The list starts with three and gains two per
    // joined branch, so it holds 2i - 1 entries when branch i is placed, the size its digit was
    // made for.
    std::vector<int> placed = {polytomy.branches[0], polytomy.branches[1], top};
    int currentTop = top;
    for (std::size_t i = 2; i < polytomy.branches.size(); ++i) {
        const int target = placed[static_cast<std::size_t>(digits[i - 2])];
        const int joint = static_cast<int>(parent.size());
        const int branch = polytomy.branches[i];
        // The joint must take the target's parent before the target is hung below it, or it would
        // become its own parent. With leaves 0, 1, 2 under node 3 and digit 2, the target is 3:
        // joint 4 gets 3's old parent, and 3 and leaf 2 hang from 4.
        parent.push_back(parent[static_cast<std::size_t>(target)]);
        parent[static_cast<std::size_t>(target)] = joint;
        parent[static_cast<std::size_t>(branch)] = joint;
        if (target == currentTop) {
            currentTop = joint;
        }
        placed.push_back(branch);
        placed.push_back(joint);
    }
    parent[static_cast<std::size_t>(currentTop)] = aboveTop;
}

// Numbers the internal nodes as a text of the tree numbers its opening parentheses: by the place
// of their first leaf in the text, an ancestor before its descendants.
std::vector<int> numberedAsText(const std::vector<int>& parent, const std::vector<int>& leafOrder,
                                int speciesCount) {
    const std::size_t nodeCount = parent.size();
    const auto S = static_cast<std::size_t>(speciesCount);
    std::vector<int> firstLeaf(nodeCount, static_cast<int>(leafOrder.size()));
    std::vector<int> depth(nodeCount, -1);
    for (std::size_t k = 0; k < leafOrder.size(); ++k) {
        for (int node = parent[static_cast<std::size_t>(leafOrder[k])]; node >= 0;
             node = parent[static_cast<std::size_t>(node)]) {
            firstLeaf[static_cast<std::size_t>(node)] =
                std::min(firstLeaf[static_cast<std::size_t>(node)], static_cast<int>(k));
        }
    }
    auto depthOf = [&](std::size_t node) {
        int d = 0;
        for (int up = parent[node]; up >= 0; up = parent[static_cast<std::size_t>(up)]) {
            ++d;
        }
        return d;
    };
    std::vector<int> internal(nodeCount - S);
    std::iota(internal.begin(), internal.end(), speciesCount);
    for (const int node : internal) {
        depth[static_cast<std::size_t>(node)] = depthOf(static_cast<std::size_t>(node));
    }
    // Nodes that share a first leaf lie on one path to the root, so depth breaks the tie. In
    // ((0,1),(2,3)) the keys (first leaf, depth) are (0,0), (0,1) and (2,1), which get the numbers
    // 4, 5 and 6.
    std::sort(internal.begin(), internal.end(), [&](int a, int b) {
        const auto ua = static_cast<std::size_t>(a);
        const auto ub = static_cast<std::size_t>(b);
        return firstLeaf[ua] != firstLeaf[ub] ? firstLeaf[ua] < firstLeaf[ub] : depth[ua] < depth[ub];
    });
    std::vector<int> number(nodeCount);
    std::iota(number.begin(), number.begin() + static_cast<std::ptrdiff_t>(S), 0);
    for (std::size_t rank = 0; rank < internal.size(); ++rank) {
        number[static_cast<std::size_t>(internal[rank])] = speciesCount + static_cast<int>(rank);
    }
    std::vector<int> renumbered(nodeCount, -1);
    for (std::size_t node = 0; node < nodeCount; ++node) {
        const int up = parent[node];
        renumbered[static_cast<std::size_t>(number[node])] =
            up < 0 ? -1 : number[static_cast<std::size_t>(up)];
    }
    return renumbered;
}

Tree resolvedTree(const ParsedTree& parsed, const std::vector<Polytomy>& polytomies, const Choice& choice,
                  int speciesCount) {
    ParsedTree resolved = parsed;
    std::size_t digit = 0;
    // An ancestor must be resolved before a polytomy below it: the lower one may gain a joint
    // above its node, and the ancestor's branch list, which still names the node, would tear it
    // from that joint. Increasing node numbers give this order when ancestors have the smaller
    // ones.
    for (const Polytomy& polytomy : polytomies) {
        resolveOne(polytomy, choice.data() + digit, resolved.parent);
        digit += polytomy.branches.size() - 2;
    }
    resolved.parent = numberedAsText(resolved.parent, parsed.leafSpecies, speciesCount);
    return buildTree(std::move(resolved), speciesCount);
}

// A double, because the product soon outgrows the integers: one node of 20 branches has about
// 8.2e21 resolutions. Without polytomies the empty product is 1.
double countOf(const std::vector<int>& sizes) {
    double count = 1.0;
    for (const int size : sizes) {
        count *= size;
    }
    return count;
}

// `limit` distinct choices, each digit drawn in turn from the generator.
std::vector<Choice> drawnChoices(const std::vector<int>& sizes, int limit) {
    RandomGenerator random;
    random.seed(kResolutionSeed);
    std::set<Choice> seen;
    std::vector<Choice> choices;
    // Repeats are dropped, so the loop ends only if at least `limit` distinct choices exist;
    // resolvePolytomies draws only when there are more.
    while (static_cast<int>(choices.size()) < limit) {
        Choice choice(sizes.size());
        for (std::size_t digit = 0; digit < sizes.size(); ++digit) {
            choice[digit] = random.next() % sizes[digit];
        }
        if (seen.insert(choice).second) {
            choices.push_back(std::move(choice));
        }
    }
    return choices;
}

} // namespace

Tree TreeResolutions::resolution(std::size_t k) const {
    if (polytomies.empty()) {
        ParsedTree copy = parsed;
        return buildTree(std::move(copy), speciesCount);
    }
    // k must be below count(): drawnChoices is indexed unchecked, and choiceNumber would wrap
    // round to an earlier choice.
    const Choice choice = drawn ? drawnChoices[k] : choiceNumber(k, choiceSizes);
    return resolvedTree(parsed, polytomies, choice, speciesCount);
}

TreeResolutions resolvePolytomies(ParsedTree&& parsed, int speciesCount, int limit) {
    TreeResolutions result;
    result.speciesCount = speciesCount;
    result.polytomies = polytomiesOf(parsed, speciesCount);
    result.polytomyCount = static_cast<int>(result.polytomies.size());
    result.choiceSizes = choiceSizesOf(result.polytomies);
    result.resolutionCount = countOf(result.choiceSizes);
    result.drawn = result.resolutionCount > static_cast<double>(limit);
    if (result.drawn) {
        result.drawnChoices = drawnChoices(result.choiceSizes, limit);
    }
    // Moved last, since polytomiesOf still reads it above.
    result.parsed = std::move(parsed);
    return result;
}

} // namespace vorlan
