// NameIndex's store of names (see name_index.h).
#include "util/name_index.h"

namespace name_index {

namespace {
constexpr size_t kChunk = 16 * 1024;
}

std::string_view NameStore::keep(std::string_view name) {
    if (name.size() > left_) {
        const size_t size = name.size() > kChunk / 4 ? name.size() : kChunk;
        chunks_.emplace_back(new char[size]);
        if (size == kChunk) {
            free_ = chunks_.back().get();
            left_ = size;
        } else {  // a block of its own: the chunk being filled stays the one to fill
            std::memcpy(chunks_.back().get(), name.data(), name.size());
            return {chunks_.back().get(), name.size()};
        }
    }
    if (!name.empty()) std::memcpy(free_, name.data(), name.size());
    const std::string_view kept(free_, name.size());
    free_ += name.size();
    left_ -= name.size();
    return kept;
}

}  // namespace name_index
