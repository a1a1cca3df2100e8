// COFF writer for AVR Studio: the tables are kept in memory as raw little-endian records so
// that later facts (next ".file", next function, structure tags) are patched in place, and
// the whole file is written once at completion.
#include "linker/text/coff.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <unordered_map>

#include "linker/text/image.h"
#include "linker/text/records.h"
#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"

namespace {

constexpr uint32_t HEADERS_BYTES = 128;  // file, optional and both section headers
constexpr uint32_t SYMBOL_BYTES = 18;
constexpr uint32_t LINE_BYTES = 6;
constexpr size_t PENDING_MAX = 2048;
constexpr uint32_t BSS_ADDRESS = 0x60;

enum : uint8_t {
    CLASS_AUTO = 1,
    CLASS_FUNCTION = 2,
    CLASS_STATIC = 3,
    CLASS_GLOBAL = 5,  // S2 only; the older dialects use CLASS_STATIC
    CLASS_MEMBER = 8,
    CLASS_STRUCT_TAG = 10,
    CLASS_UNION_MEMBER = 11,
    CLASS_UNION_TAG = 12,
    CLASS_REGISTER = 17,
    CLASS_BIT_FIELD = 18,
    CLASS_BLOCK = 100,
    CLASS_FUNCTION_MARK = 101,
    CLASS_END_OF_STRUCT = 102,
    CLASS_FILE = 103,
};

// Offsets inside an 18-byte symbol entry.
enum : uint32_t { SYM_VALUE = 8, SYM_SECTION = 12, SYM_TYPE = 14, SYM_CLASS = 16, SYM_AUX = 17 };

using TagMap = std::unordered_map<std::string, uint32_t>;  // tag name -> tag entry index

struct PendingTag {
    uint32_t aux;
    std::string name;
};

struct CoffState {
    uint32_t text_address = 0;
    uint32_t text_size = 0;
    std::vector<uint8_t> symbols;
    std::vector<uint8_t> lines;
    std::vector<uint8_t> strings;  // names after the length field
    uint32_t last_primary = 0;     // entry that new auxiliary entries belong to
    int64_t last_file = -1;
    int64_t last_function_aux = -1;
    bool structures_written = false;
    TagMap function_tags;
    TagMap file_tags;
    std::string path_key;  // current source path, folded for comparison
    std::unordered_map<std::string, TagMap> earlier_tags;  // file-scope tags of closed entries
    std::vector<PendingTag> pending;
};

CoffState coff;  // the tables of one output, made anew by coffPrepare

// What lasts the whole run: the output stream and the once-per-run warning.
struct CoffRun {
    FileHandle stream;
    std::string file_name;
    bool pointer_warning_given = false;
};
CoffRun coff_run;

int dialect() { return settings.coff_version <= 0 ? 0 : settings.coff_version >= 2 ? 2 : 1; }

// Malformed type texts stop the run naming the broken condition.
#define COFF_CHECK(condition, text) \
    ((condition) ? (void)0 : internalCheck(text, __FILE__, __LINE__))

// Doubling growth from a fixed first size, so a huge program costs log(n) reallocations.
void makeRoom(std::vector<uint8_t>& table, size_t extra, size_t first_size, const char* name) {
    size_t need = table.size() + extra;
    if (need <= table.capacity()) return;
    size_t capacity = table.capacity() ? table.capacity() : first_size;
    while (capacity < need) capacity *= 2;
    try {
        table.reserve(capacity);
    } catch (const std::exception&) {
        internalCheck(name, __FILE__, __LINE__);
    }
}

void put16(std::vector<uint8_t>& table, size_t at, uint32_t value) {
    table[at] = uint8_t(value);
    table[at + 1] = uint8_t(value >> 8);
}
void put32(std::vector<uint8_t>& table, size_t at, uint32_t value) {
    put16(table, at, value);
    put16(table, at + 2, value >> 16);
}
uint16_t get16(const std::vector<uint8_t>& table, size_t at) {
    return uint16_t(table[at] | table[at + 1] << 8);
}
uint32_t get32(const std::vector<uint8_t>& table, size_t at) {
    return get16(table, at) | uint32_t(get16(table, at + 2)) << 16;
}

uint32_t entryCount() { return uint32_t(coff.symbols.size() / SYMBOL_BYTES); }
uint32_t lineCount() { return uint32_t(coff.lines.size() / LINE_BYTES); }
uint32_t lineTableOffset() { return HEADERS_BYTES + coff.text_size; }

void setField16(uint32_t entry, uint32_t offset, uint32_t value) {
    put16(coff.symbols, size_t(entry) * SYMBOL_BYTES + offset, value);
}
void setField32(uint32_t entry, uint32_t offset, uint32_t value) {
    put32(coff.symbols, size_t(entry) * SYMBOL_BYTES + offset, value);
}

uint32_t addEntry(const std::string& name, uint32_t value, int16_t section, uint8_t storage) {
    makeRoom(coff.symbols, SYMBOL_BYTES, 512 * SYMBOL_BYTES, "symbol_table");
    uint32_t entry = entryCount();
    coff.symbols.resize(coff.symbols.size() + SYMBOL_BYTES, 0);
    uint8_t* record = &coff.symbols[size_t(entry) * SYMBOL_BYTES];
    if (name.size() <= 8) {
        std::memcpy(record, name.data(), name.size());
    } else {
        makeRoom(coff.strings, name.size() + 1, 512, "string_table");
        setField32(entry, 4, uint32_t(4 + coff.strings.size()));
        coff.strings.insert(coff.strings.end(), name.begin(), name.end());
        coff.strings.push_back(0);
    }
    setField32(entry, SYM_VALUE, value);
    setField16(entry, SYM_SECTION, uint16_t(section));
    coff.symbols[size_t(entry) * SYMBOL_BYTES + SYM_CLASS] = storage;
    coff.last_primary = entry;
    return entry;
}

uint32_t addAux() {
    makeRoom(coff.symbols, SYMBOL_BYTES, 512 * SYMBOL_BYTES, "symbol_table");
    uint32_t entry = entryCount();
    coff.symbols.resize(coff.symbols.size() + SYMBOL_BYTES, 0);
    ++coff.symbols[size_t(coff.last_primary) * SYMBOL_BYTES + SYM_AUX];
    return entry;
}

void addLineEntry(uint32_t symbol_or_address, int32_t line) {
    makeRoom(coff.lines, LINE_BYTES, 1024 * LINE_BYTES, "lineno_table");
    size_t at = coff.lines.size();
    coff.lines.resize(at + LINE_BYTES);
    put32(coff.lines, at, symbol_or_address);
    put16(coff.lines, at + 4, uint32_t(line));
}

// Each ".file" points to the entry after its source's symbols: the next ".file" or a section.
void chainFile() {
    if (coff.last_file >= 0) setField32(uint32_t(coff.last_file), SYM_VALUE, entryCount());
}

void addFileEntry(const std::string& name) {
    chainFile();
    uint32_t entry = addEntry(".file", 0, -2, CLASS_FILE);
    for (size_t at = 0; at < name.size(); at += 14) {
        uint32_t aux = addAux();
        size_t piece = name.size() - at < 14 ? name.size() - at : 14;
        std::memcpy(&coff.symbols[size_t(aux) * SYMBOL_BYTES], name.data() + at, piece);
    }
    coff.last_file = entry;
}

void addMarker(const char* name, uint8_t storage, uint32_t value, int32_t line) {
    addEntry(name, value, 1, storage);
    setField32(addAux(), 4, uint32_t(line));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits only; wraps rather than overflowing on absurd input.
uint32_t readDecimal(const char*& p, bool* found = nullptr) {
    uint32_t value = 0;
    if (found) *found = isDigit(*p);
    while (isDigit(*p)) value = value * 10 + uint32_t(*p++ - '0');
    return value;
}


bool findTag(const std::string& name, bool search_earlier, uint32_t& index) {
    for (const TagMap* tags : {&coff.function_tags, &coff.file_tags}) {
        auto hit = tags->find(name);
        if (hit != tags->end()) {
            index = hit->second;
            return true;
        }
    }
    if (!search_earlier) return false;
    auto file = coff.earlier_tags.find(coff.path_key);
    if (file == coff.earlier_tags.end()) return false;
    auto hit = file->second.find(name);
    if (hit == file->second.end()) return false;
    index = hit->second;
    return true;
}

void referToTag(uint32_t aux, const std::string& name) {
    uint32_t index;
    if (findTag(name, true, index))
        setField32(aux, 0, index);
    else if (coff.pending.size() < PENDING_MAX)
        coff.pending.push_back({aux, name});
    else
        std::fputs("warning: internal error - COFF backpatch table overflowed\n", stderr);
}

void retryPending(bool final_attempt) {
    size_t kept = 0;
    for (size_t i = 0; i < coff.pending.size(); ++i) {
        PendingTag& ref = coff.pending[i];
        uint32_t index;
        if (findTag(ref.name, !final_attempt, index)) {
            setField32(ref.aux, 0, index);
        } else if (final_attempt) {
            std::printf("warning: COFF no struct tag '%s' found for symbol index %d\n",
                        ref.name.c_str(), int(ref.aux));
        } else {
            if (kept != i) coff.pending[kept] = std::move(ref);
            ++kept;
        }
    }
    coff.pending.resize(kept);
}

uint32_t registerList(uint32_t value, const std::string& type) {
    uint32_t r = value & 0xFF;
    auto reg = [r](uint32_t n, uint32_t shift) { return ((r + n) & 0xFF) << shift; };
    char kind = type.empty() ? 0 : type[0];
    if (kind == 'l' || kind == 'L') return reg(0, 0) | reg(1, 8) | reg(2, 16) | reg(3, 24);
    if (kind == 'c' || kind == 'C') return r | 0xFFFFFF00u;
    return reg(0, 0) | reg(1, 8) | 0xFFFF0000u;
}

// Type text grammar: [k] { p[k] | f[k] | A[total:d1(:dn)*][k] } base, base being V, S[tag],
// F[offset:width] or a letter of the base table.
void mapType(uint32_t entry, const std::string& text) {
    const char* p = text.c_str();
    const size_t at = size_t(entry) * SYMBOL_BYTES;
    if (*p == 'k') {
        if (int16_t(get16(coff.symbols, at + SYM_SECTION)) == 2) setField16(entry, SYM_SECTION, 1);
        ++p;
    }
    uint32_t acc = 0;
    for (;;) {
        if (*p == 'p') {
            acc = acc * 4 + 1;
            bool constant = *++p == 'k';
            if (constant) ++p;
            if (dialect() == 2) {
                uint32_t aux = addAux();
                setField16(aux, 6, 2);
                setField16(aux, 8, constant ? 1 : 2);
            } else if (!coff_run.pointer_warning_given) {
                coff_run.pointer_warning_given = true;
                std::fputs(
                    "warning: Studio version below 4.06 does not support 'const' data type\n",
                    stderr);
            }
        } else if (*p == 'f') {
            acc = acc * 4 + 2;
            if (*++p == 'k') ++p;
        } else if (*p == 'A') {
            acc = acc * 4 + 3;
            ++p;
            COFF_CHECK(*p == '[', "*p == '['");
            ++p;
            uint32_t total = readDecimal(p);
            COFF_CHECK(*p == ':', "*p == ':'");
            uint32_t dimensions[4] = {};
            int count = 0;
            while (*p == ':') {
                if (count == 4) {
                    std::fputs(
                        "warning: COFF debug format does not support more than 4 dimensions "
                        "in array type\n",
                        stderr);
                    while (*p && *p != ']') ++p;
                    break;
                }
                ++p;
                dimensions[count++] = readDecimal(p);
            }
            COFF_CHECK(*p == ']', "*p == ']'");
            bool constant = *++p == 'k';
            if (constant) ++p;
            uint32_t aux = addAux();
            setField16(aux, 6, total);
            for (int i = 0; i < 4; ++i) setField16(aux, 8 + 2 * uint32_t(i), dimensions[i]);
            setField16(aux, 16, constant ? 1 : 2);
        } else {
            break;
        }
    }

    uint32_t base;
    if (*p == 'V') {
        base = 12;
        ++p;
    } else if (*p == 'S' && p[1] == '[') {
        p += 2;
        const char* start = p;
        while (*p && *p != ']') ++p;
        COFF_CHECK(*p == ']', "*p == ']'");
        std::string tag(start, p);
        ++p;
        base = 8;
        referToTag(addAux(), tag);
    } else if (*p == 'F' && p[1] == '[') {
        p += 2;
        bool found_offset, found_width = false;
        uint32_t offset = readDecimal(p, &found_offset);
        uint32_t width = 0;
        if (found_offset && *p == ':') {
            ++p;
            width = readDecimal(p, &found_width);
        }
        COFF_CHECK(found_offset && found_width, "val == 2");
        COFF_CHECK(*p == ']', "*p == ']'");
        ++p;
        coff.symbols[at + SYM_CLASS] = CLASS_BIT_FIELD;
        setField32(entry, SYM_VALUE, get32(coff.symbols, at + SYM_VALUE) * 8 + offset);
        base = 14;
        if (dialect() == 2) setField16(addAux(), 6, width);
    } else {
        static const char BASE_TYPES[] = "--CSILD-X---csil";
        const char* hit = *p ? std::strchr(BASE_TYPES, *p) : nullptr;
        if (!hit) {
            std::fprintf(stderr, "type == %s\n", text.c_str());
            internalCheck("tymapper[i]", __FILE__, __LINE__);
        }
        base = uint32_t(hit - BASE_TYPES);
        ++p;
    }
    COFF_CHECK(*p == 0, "*p == 0");
    setField16(entry, SYM_TYPE, acc * 16 + base);
}

void addSectionSymbol(const char* name, int16_t section, uint32_t address, uint32_t size,
                      uint32_t lines) {
    chainFile();
    addEntry(name, address, section, CLASS_STATIC);
    uint32_t aux = addAux();
    setField32(aux, 0, size);
    setField16(aux, 6, lines);
}

uint32_t timeStamp() {
    // A fixed stamp makes builds reproducible; malformed values fall back to the clock.
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed && isDigit(*fixed)) {
        char* end = nullptr;
        errno = 0;
        unsigned long long seconds = std::strtoull(fixed, &end, 10);
        if (*end == 0 && errno == 0) return uint32_t(seconds);
    }
    return uint32_t(std::time(nullptr));
}

void putSectionHeader(std::vector<uint8_t>& out, size_t at, const char* name, uint32_t address,
                      uint32_t size, uint32_t contents, uint32_t line_offset, uint32_t lines,
                      uint32_t flags) {
    std::memcpy(&out[at], name, std::strlen(name));
    put32(out, at + 8, address);
    put32(out, at + 12, address);
    put32(out, at + 16, size);
    put32(out, at + 20, contents);
    put32(out, at + 28, line_offset);
    put16(out, at + 34, lines);
    put32(out, at + 36, flags);
}

}  // namespace

void resetCoff() {
    coff = CoffState();
    coff_run = CoffRun();
}

void coffAttach(FILE* stream, const std::string& file_name) {
    coff_run.file_name = file_name;
    coff_run.stream.reset(stream);
}

void coffOpen(const std::string& base) { coffAttach(openImageOutput(base, "cof", "wb"), base + ".cof"); }

void coffPrepare() {
    coff = CoffState();

    // The range search may find nothing (no flash byte written): then ".text" stays empty.
    if (CodeImage* image = findCodeImage(0); image && image->size > 0) {
        uint32_t top = settings.flash_top < image->size - 1 ? settings.flash_top : image->size - 1;
        uint32_t first = 0;
        while (first <= top && !image->written[first]) ++first;
        if (first <= top) {
            uint32_t last = top;
            while (!image->written[last]) --last;
            coff.text_address = first;
            coff.text_size = (last - first + 1 + 3) & ~3u;
        }
    }
    if (settings.debug_level == 0) addFileEntry(coff_run.file_name);
}

void coffOpenFile(const std::string& path) {
    std::string name = path;
    if (dialect() == 0) {
        size_t cut = path.find_last_of("\\/");
        if (cut != std::string::npos) name = path.substr(cut + 1);
    }
    addFileEntry(name);
    coff.path_key = foldCase(path);
    coff.function_tags.clear();
    coff.file_tags.clear();
}

void coffCloseFile() {
    retryPending(false);
    // Only now do this entry's tags count as "earlier" for later entries of the same path.
    TagMap& earlier = coff.earlier_tags[coff.path_key];
    for (const auto& [name, index] : coff.file_tags) earlier.emplace(name, index);
}

void coffAddVariable(const std::string& name, uint32_t value, const std::string& type, char storage,
                     CoffScope scope) {
    uint8_t storage_class = CLASS_STATIC;
    if (storage == 'e') storage_class = dialect() == 2 ? CLASS_GLOBAL : CLASS_STATIC;
    if (storage == 'l') storage_class = CLASS_AUTO;
    if (storage == 'r') {
        storage_class = CLASS_REGISTER;
        value = registerList(value, type);
    }
    uint32_t entry = addEntry(name, value, scope == COFF_FILE_SCOPE ? 2 : -1, storage_class);
    mapType(entry, type);
}

void coffAddFunction(const std::string& name, int32_t opening_line, uint32_t address,
                     const std::string& type, uint32_t size) {
    uint32_t entry = addEntry(name, address, 1, CLASS_FUNCTION);
    if (coff.last_function_aux >= 0) setField32(uint32_t(coff.last_function_aux), 12, entry);
    uint32_t aux = addAux();
    setField32(aux, 4, size);
    setField32(aux, 8, lineTableOffset() + lineCount() * LINE_BYTES);
    coff.last_function_aux = aux;
    addLineEntry(entry, 0);
    mapType(entry, type);
    addMarker(".bf", CLASS_FUNCTION_MARK, address, opening_line);
    coff.function_tags.clear();  // a function without structures must not see its predecessor's
}

void coffBlockBegin(int32_t line, uint32_t address) {
    addMarker(".bb", CLASS_BLOCK, address, line);
}

void coffBlockEnd(int32_t line, uint32_t address) { addMarker(".eb", CLASS_BLOCK, address, line); }

void coffAddLine(int32_t line, uint32_t address) { addLineEntry(address, line); }

void coffFunctionEnd(int32_t last_line) { addMarker(".ef", CLASS_FUNCTION_MARK, 0, last_line); }

void coffAddStructures(const std::vector<CoffStructure>& list, CoffScope scope) {
    TagMap& tags = scope == COFF_FILE_SCOPE ? coff.file_tags : coff.function_tags;
    tags.clear();
    if (scope == COFF_FILE_SCOPE) coff.function_tags.clear();
    for (const CoffStructure& structure : list) {
        const char* p = structure.text.c_str();
        while (isBlank(uint8_t(*p))) ++p;
        uint32_t size = readDecimal(p);
        std::string tag = readWord(p);
        size_t blank = structure.text.find_last_of(" \t");
        std::string key =
            blank == std::string::npos ? structure.text : structure.text.substr(blank + 1);
        if (tag.size() >= 2 && tag[0] == '.' && isDigit(tag[1])) tag += "fake";

        uint32_t tag_entry =
            addEntry(tag, 0, 0, structure.is_struct ? CLASS_STRUCT_TAG : CLASS_UNION_TAG);
        uint32_t tag_aux = addAux();
        setField16(tag_aux, 6, size);
        tags.emplace(key, tag_entry);  // the first of equal tags wins, as in a list search

        for (const std::string& field : structure.fields) {
            const char* f = field.c_str();
            while (isBlank(uint8_t(*f))) ++f;
            uint32_t offset = readDecimal(f);
            std::string member = readWord(f);
            std::string type = readWord(f);
            uint32_t entry = addEntry(member, offset, 0,
                                      structure.is_struct ? CLASS_MEMBER : CLASS_UNION_MEMBER);
            mapType(entry, type);
        }
        addEntry("", size, 0, CLASS_END_OF_STRUCT);
        uint32_t end_aux = addAux();
        setField32(end_aux, 0, tag_entry);
        setField16(end_aux, 6, size);
        setField32(tag_aux, 12, entryCount());
        coff.structures_written = true;
    }
}

void coffFinishSymbols() { retryPending(true); }

void coffComplete() {
    FILE* out = coff_run.stream.get();
    if (!out) return;
    const uint32_t lines = lineCount();
    addSectionSymbol(".text", 1, coff.text_address, coff.text_size, lines);
    addSectionSymbol(".bss", 2, BSS_ADDRESS, 0, 0);

    const int version = dialect();
    const uint32_t symbol_offset = lineTableOffset() + lines * LINE_BYTES;
    std::vector<uint8_t> head(HEADERS_BYTES, 0);
    put16(head, 0, 0x0A12);
    put16(head, 2, 2);
    put32(head, 4, timeStamp());
    put32(head, 8, symbol_offset);
    put32(head, 12, entryCount());
    put16(head, 16, 28);
    put16(head, 18, 0x00FF);
    put16(head, 20, 0xC0DE);
    put16(head, 22,
          (version >= 1 ? 1 : 0) | (coff.structures_written ? 2 : 0) | (version == 2 ? 4 : 0));
    putSectionHeader(head, 48, ".text", coff.text_address, coff.text_size, HEADERS_BYTES,
                     lineTableOffset(), lines, 0x20);
    putSectionHeader(head, 88, ".bss", BSS_ADDRESS, 0, 0, 0, 0, 0x40);

    std::rewind(out);
    std::fwrite(head.data(), 1, head.size(), out);
    // Rounding up to 4 may reach past the image; those bytes read as the fill byte.
    if (coff.text_size) {
        CodeImage* image = findCodeImage(0);
        uint32_t inside = 0;
        if (image && coff.text_address < image->size)
            inside = std::min(coff.text_size, image->size - coff.text_address);
        if (inside) std::fwrite(&image->data[coff.text_address], 1, inside, out);
        for (uint32_t i = inside; i < coff.text_size; ++i)
            std::fputc(image ? image->fill : 0xFF, out);
    }
    if (!coff.lines.empty()) std::fwrite(coff.lines.data(), 1, coff.lines.size(), out);
    std::fwrite(coff.symbols.data(), 1, coff.symbols.size(), out);
    if (!coff.strings.empty()) {
        uint8_t length[4];
        uint32_t total = uint32_t(4 + coff.strings.size());
        for (int i = 0; i < 4; ++i) length[i] = uint8_t(total >> (8 * i));
        std::fwrite(length, 1, 4, out);
        std::fwrite(coff.strings.data(), 1, coff.strings.size(), out);
    }
    closeOutput(coff_run.stream, coff_run.file_name);
}
