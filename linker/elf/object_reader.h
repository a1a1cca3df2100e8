// Bounds-checked readers for the inputs of an avr-gcc link: ELF32 little-endian relocatable
// objects for the AVR (e_machine 83) and GNU ar archives, with or without a symbol index.
// Every offset, size and index taken from a file is checked before use; a bad file gives an
// error text (the caller names the file), never a read outside the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace elf {

constexpr uint16_t EM_AVR = 83;

constexpr uint32_t SHT_NULL = 0, SHT_PROGBITS = 1, SHT_SYMTAB = 2, SHT_STRTAB = 3, SHT_RELA = 4,
                   SHT_NOBITS = 8, SHT_REL = 9, SHT_NOTE = 7, SHT_GROUP = 17,
                   SHT_SYMTAB_SHNDX = 18;
constexpr uint32_t SHF_WRITE = 1, SHF_ALLOC = 2, SHF_EXECINSTR = 4, SHF_MERGE = 0x10,
                   SHF_STRINGS = 0x20, SHF_GROUP = 0x200, SHF_EXCLUDE = 0x80000000;
constexpr uint16_t SHN_UNDEF = 0, SHN_LORESERVE = 0xFF00, SHN_ABS = 0xFFF1, SHN_COMMON = 0xFFF2,
                   SHN_XINDEX = 0xFFFF;
constexpr uint8_t STB_LOCAL = 0, STB_GLOBAL = 1, STB_WEAK = 2;
constexpr uint8_t STT_NOTYPE = 0, STT_OBJECT = 1, STT_FUNC = 2, STT_SECTION = 3, STT_FILE = 4;
constexpr uint32_t GRP_COMDAT = 1;

// The bytes of one input file: a large file (an archive) is mapped, so that only the members
// used are read; a small one is read at once; or a copy of bytes in memory.
constexpr size_t kLargestReadInput = 256 * 1024 - 1;  // larger files are mapped
class Bytes {
public:
    static std::shared_ptr<const Bytes> copy(const std::vector<uint8_t>& bytes);
    // A file's bytes read already (util/file_prefetch.h), kept as they are.
    static std::shared_ptr<const Bytes> adopt(std::string&& bytes);
    // The file's bytes; null with `error` set when it cannot be opened or read.
    static std::shared_ptr<const Bytes> map(const std::string& path, std::string& error);
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes();
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    Bytes() = default;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    std::vector<uint8_t> owned_;
    std::unique_ptr<uint8_t[]> read_;
    std::string adopted_;
    void* mapped_ = nullptr;
};

struct Section {
    std::string name;
    uint32_t type = 0, flags = 0, addr = 0, offset = 0, size = 0, link = 0, info = 0;
    uint32_t addralign = 0, entsize = 0;
    const uint8_t* data = nullptr;  // size bytes inside the object's buffer; null for NOBITS
    int32_t group = -1;             // index into the object's groups of the one it belongs to
};

struct Symbol {
    std::string name;
    uint32_t value = 0, size = 0;
    uint8_t info = 0, other = 0;
    uint16_t shndx = 0;
    uint8_t bind() const { return info >> 4; }
    uint8_t type() const { return info & 0xF; }
};

struct Rela {
    uint32_t offset = 0;
    uint32_t symbol = 0;
    uint32_t type = 0;
    int32_t addend = 0;
};

struct Group {
    uint32_t section = 0;        // index of the SHT_GROUP section
    std::string signature;
    bool comdat = false;
    std::vector<uint32_t> members;  // section indices
};

// One relocatable object. Its section data points into `buffer`, which it shares with the
// archive it came from.
struct Object {
    std::string name;  // "dir/main.o" or "dir/libc.a(printf.o)"
    std::string archive;  // the archive's path for a member, empty otherwise
    std::shared_ptr<const Bytes> buffer;
    uint32_t flags = 0;  // e_flags: the AVR architecture number in the low 7 bits
    std::vector<Section> sections;
    std::vector<Symbol> symbols;   // index 0 is the null symbol
    uint32_t first_global = 1;     // sh_info of .symtab
    uint32_t symtab = 0;           // section index of .symtab, 0 without one
    uint32_t shstrndx = 0;         // section index of the section name table
    std::vector<std::vector<Rela>> relocations;  // by target section index
    std::vector<Group> groups;
};

// Parses `size` bytes at `offset` of `buffer` as an object. Returns false with `error` set.
bool readObject(std::shared_ptr<const Bytes> buffer, size_t offset, size_t size,
                Object& object, std::string& error);

struct ArchiveMember {
    std::string name;
    size_t data_offset = 0;  // file offset of the member's contents
    size_t size = 0;
    size_t header_offset = 0;
};

struct Archive {
    std::string path;
    std::shared_ptr<const Bytes> buffer;
    bool has_index = false;
    // The symbol index in its file order: name and the offset of the member's header. The
    // caller builds it from the members' symbol tables (in member order, as ranlib writes it)
    // when the archive has none.
    std::vector<std::pair<std::string, uint32_t>> index;
    // Every member, in file order: filled only when the archive has no index (with an index,
    // members are read one by one, where the index points).
    std::vector<ArchiveMember> members;
    std::string long_names;  // the "//" member
    size_t first_member = 0;  // header offset of the first ordinary member, 0 without one
};

// Reads an archive's symbol index ("/" member) and long names ("//"); without an index, splits
// the whole archive into members. Returns false with `error` set.
bool readArchive(std::shared_ptr<const Bytes> buffer, Archive& archive, std::string& error);
// The member whose header is at `header_offset`; false with `error` set when there is none.
bool archiveMember(const Archive& archive, size_t header_offset, ArchiveMember& member, std::string& error);

bool isElf(const Bytes& data);
bool isArchive(const Bytes& data);
// ar rcT's archive: it names its members' files instead of holding them.
bool isThinArchive(const Bytes& data);

}  // namespace elf
