// NameIndex: names to values (numbers, pointers), for the links' symbol tables. Each name is
// copied once into the index's own store (chunks that never move); a slot holds the number
// of an entry, the entry its name's view and value. A lookup is one hash and mostly one
// comparison, with no heap node per name. Entries are never removed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace name_index {
// Eight bytes at a time, multiplied and folded: names are short, most under 16 bytes.
inline uint64_t hash(std::string_view name) {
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
    if (n) std::memcpy(&w, p, n);
    h = (h ^ w) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

// The names' store: chunks that never move, a long name in a block of its own.
class NameStore {
public:
    std::string_view keep(std::string_view name);

private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;
    size_t left_ = 0;
};
}  // namespace name_index

template <typename Value>
class BasicNameIndex {
public:
    // The pair-like entry that find returns: `first` the name, `second` the value.
    struct Entry {
        std::string_view first;
        Value second;
    };

    explicit BasicNameIndex(size_t expected = 16) {
        size_t n = 16;
        while (n < 2 * expected) n *= 2;
        slots_.assign(n, 0);
        entries_.reserve(expected);
        hashes_.reserve(expected);
    }
    // The entry of that name, or end() (null); valid until the next emplace.
    Entry* find(std::string_view name) { return const_cast<Entry*>(std::as_const(*this).find(name)); }
    const Entry* find(std::string_view name) const {
        const uint64_t h = name_index::hash(name);
        const size_t mask = slots_.size() - 1;
        for (size_t s = size_t(h >> 32) & mask;; s = (s + 1) & mask) {
            const uint32_t e = slots_[s];
            if (e == 0) return nullptr;
            if (hashes_[e - 1] == uint32_t(h) && entries_[e - 1].first == name) return &entries_[e - 1];
        }
    }
    Entry* end() { return nullptr; }
    const Entry* end() const { return nullptr; }
    // Adds name -> value unless the name is there: its entry, and whether it was added.
    std::pair<Entry*, bool> emplace(std::string_view name, Value value) {
        if (2 * (entries_.size() + 1) > slots_.size()) grow();
        const uint64_t h = name_index::hash(name);
        const size_t mask = slots_.size() - 1;
        size_t s = size_t(h >> 32) & mask;
        for (; slots_[s]; s = (s + 1) & mask) {
            const uint32_t e = slots_[s];
            if (hashes_[e - 1] == uint32_t(h) && entries_[e - 1].first == name) return {&entries_[e - 1], false};
        }
        entries_.push_back({names_.keep(name), value});
        hashes_.push_back(uint32_t(h));
        slots_[s] = uint32_t(entries_.size());
        return {&entries_.back(), true};
    }
    size_t size() const { return entries_.size(); }

private:
    void grow() {
        std::vector<uint32_t> slots(slots_.size() * 2, 0);
        const size_t mask = slots.size() - 1;
        for (uint32_t e = 0; e < entries_.size(); ++e) {
            size_t s = size_t(name_index::hash(entries_[e].first) >> 32) & mask;
            while (slots[s]) s = (s + 1) & mask;
            slots[s] = e + 1;
        }
        slots_.swap(slots);
    }

    std::vector<Entry> entries_;
    std::vector<uint32_t> hashes_;  // by entry: the low half of its name's hash
    std::vector<uint32_t> slots_;   // entry number + 1, 0 empty; a power of two, at most half full
    name_index::NameStore names_;
};

using NameIndex = BasicNameIndex<int>;
