// NameIndex (see name_index.h): linear probing over a power-of-two slot array.
#include "util/name_index.h"

#include <cstring>

namespace {
constexpr size_t kChunk = 16 * 1024;
}

NameIndex::NameIndex(size_t expected) {
    size_t n = 16;
    while (n < 2 * expected) n *= 2;
    slots_.assign(n, 0);
    entries_.reserve(expected);
    hashes_.reserve(expected);
}

uint64_t NameIndex::hash(std::string_view name) {
    // Eight bytes at a time, multiplied and folded: names are short, most under 16 bytes.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    const char* p = name.data();
    size_t n = name.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

const NameIndex::Entry* NameIndex::find(std::string_view name) const {
    const uint64_t h = hash(name);
    const size_t mask = slots_.size() - 1;
    for (size_t s = size_t(h >> 32) & mask;; s = (s + 1) & mask) {
        const uint32_t e = slots_[s];
        if (e == 0) return nullptr;
        if (hashes_[e - 1] == uint32_t(h) && entries_[e - 1].first == name) return &entries_[e - 1];
    }
}

std::string_view NameIndex::store(std::string_view name) {
    if (name.size() > left_) {
        const size_t size = name.size() > kChunk / 4 ? name.size() : kChunk;
        chunks_.emplace_back(new char[size]);
        free_ = chunks_.back().get();
        left_ = size;
    }
    if (!name.empty()) std::memcpy(free_, name.data(), name.size());
    const std::string_view kept(free_, name.size());
    free_ += name.size();
    left_ -= name.size();
    return kept;
}

void NameIndex::grow() {
    std::vector<uint32_t> slots(slots_.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (uint32_t e = 0; e < entries_.size(); ++e) {
        size_t s = size_t(hash(entries_[e].first) >> 32) & mask;
        while (slots[s]) s = (s + 1) & mask;
        slots[s] = e + 1;
    }
    slots_.swap(slots);
}

std::pair<NameIndex::Entry*, bool> NameIndex::emplace(std::string_view name, int value) {
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    const uint64_t h = hash(name);
    const size_t mask = slots_.size() - 1;
    size_t s = size_t(h >> 32) & mask;
    for (; slots_[s]; s = (s + 1) & mask) {
        const uint32_t e = slots_[s];
        if (hashes_[e - 1] == uint32_t(h) && entries_[e - 1].first == name) return {&entries_[e - 1], false};
    }
    entries_.push_back({store(name), value});
    hashes_.push_back(uint32_t(h));
    slots_[s] = uint32_t(entries_.size());
    return {&entries_.back(), true};
}
