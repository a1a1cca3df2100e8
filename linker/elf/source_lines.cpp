// bfd's nearest line from an object's stabs (see source_lines.h): the relocated .stab, an index
// of function starts sorted stably by value, a binary search, then a walk of the entries after
// the one found.
#include "linker/elf/source_lines.h"

#include <algorithm>
#include <limits>

namespace elf {

namespace {

constexpr uint8_t N_FUN = 0x24, N_SLINE = 0x44, N_DSLINE = 0x46, N_BSLINE = 0x48, N_SO = 0x64, N_SOL = 0x84;
constexpr uint32_t R_AVR_NONE = 0, R_AVR_32 = 1, R_AVR_DIFF32 = 32;
constexpr size_t STAB_SIZE = 12, STRING_AT = 0, DESC_AT = 6, VALUE_AT = 8;

uint32_t read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

uint32_t StabsLines::word(size_t stab, size_t at) const { return read32(&stabs_[stab * STAB_SIZE + at]); }

std::string StabsLines::text(int64_t at) const {
    if (at < 0 || size_t(at) >= strings_size_) return {};
    const uint8_t* begin = strings_ + at;
    const uint8_t* end = std::find(begin, strings_ + strings_size_, uint8_t(0));
    return std::string(begin, end);
}

StabsLines::StabsLines(const Object& object) {
    int stab_section = -1, string_section = -1;
    for (size_t i = 0; i < object.sections.size(); ++i) {
        if (stab_section < 0 && object.sections[i].name == ".stab") stab_section = int(i);
        if (string_section < 0 && object.sections[i].name == ".stabstr") string_section = int(i);
    }
    if (stab_section < 0 || string_section < 0) return;
    const Section& stab = object.sections[size_t(stab_section)];
    const Section& strings = object.sections[size_t(string_section)];
    if (!stab.data || !strings.data) return;
    const size_t count = stab.size / STAB_SIZE;  // a partial last entry is never read
    stabs_.assign(stab.data, stab.data + count * STAB_SIZE);
    strings_ = strings.data;
    strings_size_ = strings.size;

    // An object's .stab is relocated against its own symbols, bfd's plain way: the 32-bit words
    // only (the size of a function, a DIFF32, becomes the symbol's value), others refused.
    if (size_t(stab_section) < object.relocations.size()) {
        for (const Rela& r : object.relocations[size_t(stab_section)]) {
            if (r.type == R_AVR_NONE) continue;
                    if ((r.type != R_AVR_32 && r.type != R_AVR_DIFF32) || uint64_t(r.offset) + 4 > stabs_.size() || r.symbol >= object.symbols.size()) {
                failed_ = true;
                return;
            }
            const Symbol& s = object.symbols[r.symbol];
            uint32_t value = s.shndx == SHN_COMMON ? s.size : s.value;  // bfd's value of a common: its size
            if (s.shndx != SHN_UNDEF && s.shndx < SHN_LORESERVE && s.shndx < object.sections.size())
                value += object.sections[s.shndx].addr;
            const uint32_t kept = r.type == R_AVR_32 ? read32(&stabs_[r.offset]) : 0;
            const uint32_t word = kept + value + uint32_t(r.addend);
            for (int b = 0; b < 4; ++b) stabs_[r.offset + size_t(b)] = uint8_t(word >> (8 * b));
        }
    }

    // bfd counts the entries first and never makes more than that count in its second walk.
    size_t capacity = 0;
    bool saw_function = true;
    for (size_t k = 0; k < count; ++k) {
        if (type(k) == N_SO) {
            if (word(k, STRING_AT) == 0) continue;  // the end of a file
            if (!saw_function) ++capacity;
            saw_function = false;
            if (k + 1 < count && type(k + 1) == N_SO) ++k;  // a directory, then the file
        } else if (type(k) == N_FUN) {
            saw_function = true;
            ++capacity;
        }
    }
    if (!saw_function) ++capacity;
    if (capacity == 0) return;
    ++capacity;

    size_t unit_strings = 0, next_unit = 0, last_file_stab = 0;
    int64_t directory = -1, file = -1;
    saw_function = true;
    auto add = [&](uint32_t value, size_t at, int64_t function) {
        index_.push_back({value, at, unit_strings, directory, file, function});
    };
    for (size_t k = 0; index_.size() < capacity && k < count; ++k) {
        switch (type(k)) {
        case 0:  // a compilation unit's first entry: its value is the size of its strings
            if (strings_size_ - unit_strings < next_unit) break;
            unit_strings += next_unit;
            next_unit = word(k, VALUE_AT);
            break;
        case N_SO: {
            if (!saw_function) add(word(last_file_stab, VALUE_AT), last_file_stab, -1);
            saw_function = false;
            file = int64_t(unit_strings) + word(k, STRING_AT);
            if (text(file).empty()) {
                directory = file = -1;
                saw_function = true;
            } else {
                last_file_stab = k;
                if (k + 1 >= count || type(k + 1) != N_SO) {
                    directory = -1;
                } else {
                    ++k;
                    directory = file;
                    file = int64_t(unit_strings) + word(k, STRING_AT);
                }
            }
            break;
        }
        case N_SOL:
            file = int64_t(unit_strings) + word(k, STRING_AT);
            break;
        case N_FUN: {
            saw_function = true;
            const int64_t name = int64_t(unit_strings) + word(k, STRING_AT);
            if (!text(name).empty()) add(word(k, VALUE_AT), k, name);
            break;
        }
        default:
            break;
        }
    }
    if (!saw_function) add(word(last_file_stab, VALUE_AT), last_file_stab, -1);
    index_.push_back({0, count, unit_strings, -1, -1, -1});  // the end: above every offset
    std::stable_sort(index_.begin(), index_.end() - 1,
                     [](const Entry& a, const Entry& b) { return a.value < b.value; });
}

LineSearch StabsLines::find(const Object& object, uint32_t section, uint32_t offset, SourceLine& out) const {
    if (failed_) return LineSearch::FAILED;
    if (index_.empty()) return LineSearch::NOT_FOUND;
    // bfd's values are 64 bits wide: the address does not wrap, the end entry lies above all.
    const uint64_t address = uint64_t(offset) + (section < object.sections.size() ? object.sections[section].addr : 0);
    auto value = [&](size_t i) {
        return i + 1 == index_.size() ? std::numeric_limits<uint64_t>::max() : uint64_t(index_[i].value);
    };
    size_t low = 0, high = index_.size() - 1;
    const Entry* entry = nullptr;
    while (low != high) {
        const size_t mid = (low + high) / 2;
        if (address >= value(mid) && address < value(mid + 1)) {
            entry = &index_[mid];
            break;
        }
        if (value(mid) > address) high = mid;
        else low = mid + 1;
    }
    if (!entry) return LineSearch::NOT_FOUND;

    int64_t file = entry->file;
    uint32_t line = 0;
    bool saw_line = false, saw_function = false;
    const size_t end = (entry + 1)->stab;
    for (size_t k = entry->stab + 1; k < end; ++k) {
        const uint8_t t = type(k);
        if (t == N_SOL) {
            if (word(k, VALUE_AT) <= address) {
                file = int64_t(entry->strings) + word(k, STRING_AT);
                line = 0;
            }
        } else if (t == N_SLINE || t == N_DSLINE || t == N_BSLINE) {
            // Relative to the function's start where the entry is a function's.
            const uint64_t at = (entry->function >= 0 ? uint64_t(entry->value) : 0) + word(k, VALUE_AT);
            if (!saw_line || at <= address) line = uint32_t(stabs_[k * STAB_SIZE + DESC_AT] | stabs_[k * STAB_SIZE + DESC_AT + 1] << 8);
            if (at > address) break;
            saw_line = true;
        } else if (t == N_FUN || t == N_SO) {
            if (saw_function || saw_line) break;
            saw_function = true;
        }
    }
    out = SourceLine();
    out.line = line;
    if (file >= 0) {
        out.has_file = true;
        out.file = text(file);
        if (entry->directory >= 0 && (out.file.empty() || out.file[0] != '/')) out.file = text(entry->directory) + out.file;
    }
    if (entry->function >= 0) {
        out.has_function = true;
        out.function = text(entry->function);
        out.function = out.function.substr(0, out.function.find(':'));
    }
    return LineSearch::FOUND;
}

}  // namespace elf
