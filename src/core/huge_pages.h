// Large tables that a run fills once (the shapes of every record, the pair records, the state
// tables of the tree) cost a page fault every 4 KB when first written: a noticeable share of a run
// with hundreds of species. Where the kernel gives transparent huge pages only on request, these
// helpers ask for them on a table's room before it is filled. It is a hint: results never depend
// on it, and where it is refused or not known (Windows gives large pages only to privileged
// programs, and only on room taken for them) nothing changes.
#pragma once

#include <cstddef>
#include <vector>

namespace vorlan {

// Asks for huge pages on the whole 2 MB pages inside [data, data + bytes); tables smaller than two
// such pages are left as they are.
void adviseHugePages(const void* data, std::size_t bytes);

// Resampling replicates build and free tables of megabytes again and again. By default the C
// library hands such blocks back to the system at every free and takes them anew, page by page;
// keeping them in the process's heap lets the next replicate reuse them without fresh page
// faults (a third of a replicate's time). The peak memory of a run hardly changes. Called once, by
// the program's entry.
void keepFreedBlocksForReuse();

// Room for `count` entries, with huge pages asked for before any of it is written.
template <typename T>
void reserveWithHugePages(std::vector<T>& table, std::size_t count) {
    table.reserve(count);
    adviseHugePages(table.data(), table.capacity() * sizeof(T));
}

// table.assign(count, value), with huge pages asked for first when the table needs new room.
template <typename T>
void assignWithHugePages(std::vector<T>& table, std::size_t count, const T& value) {
    if (count > table.capacity()) {
        std::vector<T>().swap(table);
        reserveWithHugePages(table, count);
    }
    table.assign(count, value);
}

} // namespace vorlan
