/*
 * Lists a tree's nodes breadth first, with the result doubling as the queue; read backwards, it
 * gives children before their parents.
 */
#include "tree.h"

namespace tntlite {

std::vector<int> topDownOrder(const Tree& tree) {
    std::vector<int> order;
    order.reserve(tree.parent.size());
    order.push_back(tree.root());
    for (std::size_t next = 0; next < order.size(); ++next) {
        for (const int child : tree.children[static_cast<std::size_t>(order[next])]) {
            order.push_back(child);
        }
    }
    return order;
}

} // namespace tntlite
