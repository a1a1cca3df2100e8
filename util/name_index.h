// NameIndex: names to numbers, for the links' symbol tables. Each name is copied once into
// the index's own store (chunks that never move); a slot holds the number of an entry, the
// entry its name's view, hash and value. A lookup is one hash and mostly one comparison,
// with no heap node per name. Entries are never removed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class NameIndex {
public:
    // The pair-like entry that find returns: `first` the name, `second` the value.
    struct Entry {
        std::string_view first;
        int second;
    };

    explicit NameIndex(size_t expected = 16);
    // The entry of that name, or end() (null); valid until the next emplace.
    Entry* find(std::string_view name) { return const_cast<Entry*>(std::as_const(*this).find(name)); }
    const Entry* find(std::string_view name) const;
    Entry* end() { return nullptr; }
    const Entry* end() const { return nullptr; }
    // Adds name -> value unless the name is there: its entry, and whether it was added.
    std::pair<Entry*, bool> emplace(std::string_view name, int value);
    size_t size() const { return entries_.size(); }

private:
    static uint64_t hash(std::string_view name);
    std::string_view store(std::string_view name);
    void grow();

    std::vector<Entry> entries_;
    std::vector<uint32_t> hashes_;  // by entry: the low half of its name's hash
    std::vector<uint32_t> slots_;   // entry number + 1, 0 empty; a power of two, at most half full
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;
    size_t left_ = 0;
};
