// The far-target table: appended in relocation order, sorted once for the lookups.
#include "linker/common/far_targets.h"

#include <algorithm>

void FarTargetTable::append(uint32_t address, uint32_t target) {
    if (entries.capacity() == 0) entries.reserve(512);
    entries.push_back({address, target});
}

void FarTargetTable::sort() {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FarTarget& a, const FarTarget& b) { return a.address < b.address; });
}

int64_t FarTargetTable::find(uint32_t address) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), address,
                               [](const FarTarget& e, uint32_t a) { return e.address < a; });
    return it != entries.end() && it->address == address ? int64_t(it->target) : -1;
}
