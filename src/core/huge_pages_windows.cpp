#include "core/huge_pages.h"

namespace vorlan {

// Large pages on Windows need the "lock pages in memory" privilege and room taken for them with
// VirtualAlloc; the tables live in the heap, so the hint has nothing to ask for.
void adviseHugePages(const void* /*data*/, std::size_t /*bytes*/) {}

// The heap of the C runtime keeps freed blocks for reuse by itself.
void keepFreedBlocksForReuse() {}

} // namespace vorlan
