// Bounds-checked ELF32 and ar readers (see object_reader.h). Every number from the file is checked
// against the buffer before it is used as an offset, a size or an index.
#include "linker/elf/object_reader.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace elf {

namespace {

// The operands are promoted to int, so the shift loses nothing; bytes 34 12 (hex) give 0x1234.
// Reading byte by byte also works at unaligned addresses and whatever the host's byte order.
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened to uint32_t before its shift: as an int, a top byte of 0x80 or more shifted
// by 24 would reach the sign bit.
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// Big-endian, for the archive's symbol index alone; the ELF fields go through get16 and get32.
uint32_t getBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }

// The arguments reach snprintf as unsigned long, so a format may hold only %lu, %#lx and the like,
// at most three of them. Text past 199 characters is cut. Messages that carry a name from the
// input are built with std::string instead.
std::string format(const char* fmt, unsigned long a = 0, unsigned long b = 0, unsigned long c = 0) {
    char text[200];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

// A NUL-terminated string at `offset` of a string table, or false when it runs past the end.
bool tableString(const Section& table, uint32_t offset, std::string& out) {
    // A section without contents (NOBITS, or a null one) has no data pointer. The offset must be
    // below the size, so the length passed to memchr is at least 1.
    if (!table.data || offset >= table.size) return false;
    const uint8_t* start = table.data + offset;
    // The search stops at the table's end, so an unterminated last string is refused rather than
    // read on into whatever follows the table.
    const void* end = std::memchr(start, 0, table.size - offset);
    if (!end) return false;
    out.assign(reinterpret_cast<const char*>(start), size_t(static_cast<const uint8_t*>(end) - start));
    return true;
}

}  // namespace

// The constructor is private, which rules out make_shared. data_ is taken from owned_ after the
// assignment, since it must point at this object's own storage and not at the caller's vector.
std::shared_ptr<const Bytes> Bytes::copy(const std::vector<uint8_t>& bytes) {
    std::shared_ptr<Bytes> result(new Bytes);
    result->owned_ = bytes;
    result->data_ = result->owned_.data();
    result->size_ = result->owned_.size();
    return result;
}

// data_ is taken after the move: a short string may keep its characters inside the string object
// itself, so a pointer taken from the argument could be left dangling.
std::shared_ptr<const Bytes> Bytes::adopt(std::string&& bytes) {
    std::shared_ptr<Bytes> result(new Bytes);
    result->adopted_ = std::move(bytes);
    result->data_ = reinterpret_cast<const uint8_t*>(result->adopted_.data());
    result->size_ = result->adopted_.size();
    // An empty std::string still has a non-null data(); null is put in its place so that an empty
    // input looks the same as an empty file from map().
    if (result->size_ == 0) result->data_ = nullptr;
    return result;
}

// Regular files only, since the size from fstat decides both how to load the file and how much to
// load. An empty file is no error: neither branch runs, and the result has null data and size 0.
// The descriptor is closed on every path out.
std::shared_ptr<const Bytes> Bytes::map(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        error = "cannot open";
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        error = "cannot read (not a regular file)";
        return nullptr;
    }
    std::shared_ptr<Bytes> result(new Bytes);
    if (info.st_size > 0 && size_t(info.st_size) <= kLargestReadInput) {
        // Small files (objects) are read: cheaper than mapping them.
        result->read_.reset(new uint8_t[size_t(info.st_size)]);  // not cleared: the read fills it
        const size_t size = size_t(info.st_size);
        size_t done = 0;
        // read may return fewer bytes than asked for, so it is repeated until the size from fstat
        // is reached. A return of 0 before that means the file has become shorter, and counts as a
        // failure like -1.
        while (done < size) {
            const ssize_t got = read(fd, result->read_.get() + done, size - done);
            if (got <= 0) {
                close(fd);
                error = "cannot read";
                return nullptr;
            }
            done += size_t(got);
        }
        result->data_ = result->read_.get();
        result->size_ = size;
    } else if (info.st_size > 0) {
        // Reached for non-empty files only, as mmap refuses a length of 0. The mapping outlives
        // the close of the descriptor below, and mapped_ is set only once it succeeded, so the
        // destructor never unmaps MAP_FAILED.
        void* mapped = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) {
            close(fd);
            error = "cannot read";
            return nullptr;
        }
        result->mapped_ = mapped;
        result->data_ = static_cast<const uint8_t*>(mapped);
        result->size_ = size_t(info.st_size);
    }
    close(fd);
    return result;
}

// Only a mapping needs releasing by hand, with the same length it was made with; the other three
// kinds of storage free themselves. Pointers into data(), such as Section::data, end with the last
// shared_ptr to this object.
Bytes::~Bytes() {
    if (mapped_) munmap(mapped_, size_);
}

// Looks at the start of the whole buffer and at the magic only; readObject repeats the test at its
// own offset, where an archive member may begin.
bool isElf(const Bytes& data) {
    return data.size() >= 4 && data.data()[0] == 0x7F && data.data()[1] == 'E' && data.data()[2] == 'L' &&
           data.data()[3] == 'F';
}

bool isArchive(const Bytes& data) {
    return data.size() >= 8 && std::memcmp(data.data(), "!<arch>\n", 8) == 0;
}

// The magic differs from isArchive's, so readArchive turns such a file away as not an ar archive.
bool isThinArchive(const Bytes& data) {
    return data.size() >= 8 && std::memcmp(data.data(), "!<thin>\n", 8) == 0;
}

// Works in passes, each relying on the one before: the ELF header, the section headers, the
// section names, the symbols, then relocations and groups. Symbols need the section names, and
// relocations and groups need the symbol count. All file offsets count from `offset`, the object's
// start, not from the buffer's. On failure the object stays partly filled and must not be used;
// its name and archive are not set here.
bool readObject(std::shared_ptr<const Bytes> buffer, size_t offset, size_t size,
                Object& object, std::string& error) {
    // The object keeps its own reference, because the data pointers of its sections lead into this
    // buffer.
    object.buffer = buffer;
    // The size is compared with what is left after the offset instead of adding the two, since a
    // sum could wrap round and pass.
    if (offset > buffer->size() || size > buffer->size() - offset) {
        error = "object extends past the end of the file";
        return false;
    }
    const uint8_t* base = buffer->data() + offset;
    // The 16 bytes of e_ident come first, so that a wrong class or byte order gets its own message
    // before any field that depends on them is read.
    if (size < 16 || base[0] != 0x7F || base[1] != 'E' || base[2] != 'L' || base[3] != 'F') {
        error = "not an ELF file";
        return false;
    }
    if (base[4] != 1) {
        error = base[4] == 2 ? "64-bit ELF; an AVR object is ELF32" : "bad ELF class";
        return false;
    }
    if (base[5] != 1) {
        error = base[5] == 2 ? "big-endian ELF; an AVR object is little-endian" : "bad ELF data encoding";
        return false;
    }
    if (size < 52) {
        error = "truncated ELF header";
        return false;
    }
    const uint16_t type = get16(base + 16), machine = get16(base + 18);
    if (machine != EM_AVR) {
        error = format("wrong machine %lu; an AVR object has e_machine 83", machine);
        return false;
    }
    if (type != 1) {
        error = format("ELF type %lu is not a relocatable object (ET_REL)", type);
        return false;
    }
    object.flags = get32(base + 36);
    const uint32_t shoff = get32(base + 32);
    const uint16_t shentsize = get16(base + 46);
    uint32_t shnum = get16(base + 48);
    uint32_t shstrndx = get16(base + 50);
    if (shoff == 0) {
        error = "no section header table";
        return false;
    }
    if (shentsize != 40) {
        error = format("section header size %lu, expected 40", shentsize);
        return false;
    }
    // Room for one header is required here, as the two lines below may read fields of section 0
    // before the count is known.
    if (shoff > size || size - shoff < 40) {
        error = format("section header table at %#lx is past the end (size %#lx)", shoff, size);
        return false;
    }
    if (shnum == 0) shnum = get32(base + shoff + 20);  // extended count in section 0's sh_size
    // An index too large for the 16-bit field is kept in section 0's sh_link, at byte 24 of its
    // header.
    if (shstrndx == SHN_XINDEX) shstrndx = get32(base + shoff + 24);
    // Dividing the room left avoids a product that could overflow: with 100 bytes after shoff, at
    // most 2 headers fit. It also bounds the allocation below by the file's real size.
    if (shnum > (size - shoff) / 40) {
        error = format("section header table (%lu entries at %#lx) is past the end", shnum, shoff);
        return false;
    }
    object.sections.assign(shnum, Section{});
    std::vector<uint32_t> name_offsets(shnum);
    for (uint32_t i = 0; i < shnum; ++i) {
        const uint8_t* h = base + shoff + size_t(i) * 40;
        Section& s = object.sections[i];
        name_offsets[i] = get32(h);
        s.type = get32(h + 4);
        s.flags = get32(h + 8);
        s.addr = get32(h + 12);
        s.offset = get32(h + 16);
        s.size = get32(h + 20);
        s.link = get32(h + 24);
        s.info = get32(h + 28);
        s.addralign = get32(h + 32);
        s.entsize = get32(h + 36);
        // Section 0 is the null section, whose size and link may hold the extended counts read
        // above; they describe no contents and must not be checked as if they did.
        if (i == 0) continue;
        if (s.type != SHT_NOBITS && s.type != SHT_NULL) {
            // Subtracting keeps 32-bit wrap-round out: offset 90 with size 0xFFFFFFF0 would add up
            // to 74 and seem to fit in 100 bytes, but the size is compared with the 10 that are
            // left.
            if (s.offset > size || s.size > size - s.offset) {
                error = format("section %lu: contents at %#lx, size %#lx, past the end of the file", i, s.offset, s.size);
                return false;
            }
            s.data = base + s.offset;
        }
        // The second test lets powers of two and 0 through: 8 & 7 is 0, while 12 & 11 is 8 and is
        // refused. 0 means no constraint, as 1 does.
        if (s.addralign > 0x8000 || (s.addralign & (s.addralign - 1)) != 0) {
            error = format("section %lu: bad alignment %lu", i, s.addralign);
            return false;
        }
    }
    // The range test must come first, as it guards the lookup after it; it also refuses a table
    // whose section count is still 0.
    if (shstrndx >= shnum || object.sections[shstrndx].type != SHT_STRTAB) {
        error = format("section name table index %lu is not a string table", shstrndx);
        return false;
    }
    // A second loop, because the name table may stand anywhere among the sections and its own
    // header must be read before any name can be.
    for (uint32_t i = 1; i < shnum; ++i) {
        if (!tableString(object.sections[shstrndx], name_offsets[i], object.sections[i].name)) {
            error = format("section %lu: name offset %#lx outside the name table", i, name_offsets[i]);
            return false;
        }
    }

    // The symbol table: at most one.
    uint32_t symtab = 0;
    for (uint32_t i = 1; i < shnum; ++i) {
        if (object.sections[i].type != SHT_SYMTAB) continue;
        if (symtab) {
            error = "more than one symbol table";
            return false;
        }
        symtab = i;
    }
    // An object without a symbol table still gets the null symbol, so index 0 exists either way
    // and the range tests on symbol indices below need no special case.
    object.symbols.assign(1, Symbol{});
    object.first_global = 1;
    object.symtab = symtab;
    object.shstrndx = shstrndx;
    if (symtab) {
        const Section& st = object.sections[symtab];
        if (st.entsize != 16 || st.size % 16 != 0) {
            error = format("symbol table entry size %lu / size %lu is not a multiple of 16", st.entsize, st.size);
            return false;
        }
        if (st.link == 0 || st.link >= shnum || object.sections[st.link].type != SHT_STRTAB) {
            error = format("symbol table's string table index %lu is not a string table", st.link);
            return false;
        }
        const uint32_t count = st.size / 16;
        if (count == 0) {
            error = "empty symbol table";
            return false;
        }
        // sh_info is the index of the first non-local symbol. It cannot be 0, as the null symbol
        // is local, and it equals the count when all symbols are local.
        if (st.info > count || st.info == 0) {
            error = format("first global symbol index %lu out of range (%lu symbols)", st.info, count);
            return false;
        }
        object.first_global = st.info;
        object.symbols.assign(count, Symbol{});
        for (uint32_t i = 1; i < count; ++i) {
            const uint8_t* p = st.data + size_t(i) * 16;
            Symbol& sym = object.symbols[i];
            if (!tableString(object.sections[st.link], get32(p), sym.name)) {
                error = format("symbol %lu: name offset %#lx outside the string table", i, get32(p));
                return false;
            }
            sym.value = get32(p + 4);
            sym.size = get32(p + 8);
            sym.info = p[12];
            sym.other = p[13];
            sym.shndx = get16(p + 14);
            if (sym.shndx == SHN_XINDEX) {
                error = format("symbol %lu: extended section indices are not supported", i);
                return false;
            }
            // Ordinary indices must name a section of this object, so later code can index
            // sections with them. Undefined symbols and the reserved range from SHN_LORESERVE are
            // left to the other tests.
            if (sym.shndx != SHN_UNDEF && sym.shndx < SHN_LORESERVE && sym.shndx >= shnum) {
                error = "symbol " + std::to_string(i) + " ('" + sym.name + "'): section index " +
                        std::to_string(sym.shndx) + " out of range";
                return false;
            }
            if (sym.shndx >= SHN_LORESERVE && sym.shndx != SHN_ABS && sym.shndx != SHN_COMMON) {
                error = "symbol " + std::to_string(i) + " ('" + sym.name + "'): unsupported special section index " +
                        std::to_string(sym.shndx);
                return false;
            }
            // The locals must come first: first_global splits the table in two, and a global below
            // it would be taken for a local by code that goes by the index.
            if (i < object.first_global && sym.bind() != STB_LOCAL) {
                error = "symbol " + std::to_string(i) + " ('" + sym.name + "'): non-local symbol among the locals";
                return false;
            }
            // Section symbols usually have no name of their own; they take their section's, which
            // the names pass has filled in by now. The index is tested again because SHN_ABS and
            // SHN_COMMON get this far and name no entry of sections.
            if (sym.type() == STT_SECTION && sym.name.empty() && sym.shndx > 0 && sym.shndx < shnum)
                sym.name = object.sections[sym.shndx].name;
        }
    }

    // Relocations and groups.
    object.relocations.assign(shnum, {});
    for (uint32_t i = 1; i < shnum; ++i) {
        const Section& s = object.sections[i];
        if (s.type == SHT_REL) {
            error = format("section %lu: REL relocations are not used by AVR objects (RELA expected)", i);
            return false;
        }
        if (s.type == SHT_RELA) {
            if (s.entsize != 12 || s.size % 12 != 0) {
                error = format("relocation section %lu: entry size %lu / size %lu, expected 12", i, s.entsize, s.size);
                return false;
            }
            if (s.info == 0 || s.info >= shnum) {
                error = format("relocation section %lu: target section %lu missing", i, s.info);
                return false;
            }
            // With no symbol table symtab is 0, and a link of 0 would equal it; the second test
            // refuses that case.
            if (s.link != symtab || symtab == 0) {
                error = format("relocation section %lu: symbol table index %lu is not the symbol table", i, s.link);
                return false;
            }
            const Section& target = object.sections[s.info];
            // The list is filed under the section the relocations apply to, not under the RELA
            // section. Several RELA sections may share a target; their entries are then appended
            // in section order.
            std::vector<Rela>& list = object.relocations[s.info];
            const uint32_t count = s.size / 12;
            list.reserve(list.size() + count);
            for (uint32_t k = 0; k < count; ++k) {
                const uint8_t* p = s.data + size_t(k) * 12;
                Rela r;
                r.offset = get32(p);
                const uint32_t info = get32(p + 4);
                // r_info packs the symbol index in the upper 24 bits and the type in the low 8:
                // 0x00000503 is symbol 5, type 3.
                r.symbol = info >> 8;
                r.type = info & 0xFF;
                r.addend = int32_t(get32(p + 8));
                if (r.symbol >= object.symbols.size()) {
                    error = format("relocation %lu of section %lu: symbol index %lu out of range", k, s.info, r.symbol);
                    return false;
                }
                // The offset must name a byte inside the target: a 4-byte section accepts 0 to 3,
                // an empty one nothing. Testing the offset first keeps the subtraction from
                // wrapping.
                if (r.offset > target.size || target.size - r.offset < 1) {
                    error = format("relocation %lu of section %lu: offset %#lx past the section's end", k, s.info, r.offset);
                    return false;
                }
                list.push_back(r);
            }
        } else if (s.type == SHT_GROUP) {
            if (s.size < 4 || s.size % 4 != 0 || !s.data) {
                error = format("group section %lu: bad size %lu", i, s.size);
                return false;
            }
            if (s.link != symtab || symtab == 0 || s.info >= object.symbols.size()) {
                error = format("group section %lu: signature symbol %lu out of range", i, s.info);
                return false;
            }
            Group g;
            g.section = i;
            // sh_info names the signature symbol. If that is a nameless section symbol, the
            // signature is the section's name it was given above.
            g.signature = object.symbols[s.info].name;
            g.comdat = (get32(s.data) & GRP_COMDAT) != 0;
            // The first word holds the flags, so the members start at byte 4: a group of 12 bytes
            // has two.
            for (uint32_t k = 4; k < s.size; k += 4) {
                const uint32_t member = get32(s.data + k);
                if (member == 0 || member >= shnum) {
                    error = format("group section %lu: member section %lu out of range", i, member);
                    return false;
                }
                if (member == i) {
                    error = format("group section %lu: lists itself as a member", i);
                    return false;
                }
                // A member's group is set as it is met: a second claim is a repeat or another group's.
                if (const int32_t owner = object.sections[member].group; owner >= 0) {
                    // The group being read is appended only after its last member, so until then
                    // its index is the current groups.size(). A member that already carries this
                    // number was listed earlier in the same group; a smaller one belongs to a
                    // finished group.
                    if (size_t(owner) == object.groups.size())
                        error = format("group section %lu: member section %lu listed twice", i, member);
                    else
                        error = format("group section %lu: member section %lu is already in group section %lu", i,
                                       member, object.groups[size_t(owner)].section);
                    return false;
                }
                g.members.push_back(member);
                object.sections[member].group = int32_t(object.groups.size());
            }
            object.groups.push_back(std::move(g));
        }
    }
    return true;
}

namespace {

// The header at `pos`: name (long names resolved), contents and size, all checked.
bool memberAt(const Bytes& data, const std::string& long_names, size_t pos, ArchiveMember& m,
              std::string& raw_name, std::string& error) {
    // Offsets below 8 lie in the archive's magic. A header takes 60 bytes, and the test before the
    // subtraction keeps it from wrapping.
    if (pos < 8 || pos >= data.size() || data.size() - pos < 60) {
        error = format("truncated member header at %#lx", pos);
        return false;
    }
    const uint8_t* h = data.data() + pos;
    if (h[58] != '`' || h[59] != '\n') {
        error = format("bad member header at %#lx", pos);
        return false;
    }
    std::string name(reinterpret_cast<const char*>(h), 16);
    // The size is decimal text in bytes 48 to 57, padded with spaces: "120" and seven spaces give
    // 120. At least one digit is required, so a blank field is an error and not an empty member.
    size_t member_size = 0;
    bool digits = false;
    for (int i = 0; i < 10; ++i) {
        const char c = char(h[48 + i]);
        if (c == ' ') break;
        if (c < '0' || c > '9') {
            error = format("bad member size at %#lx", pos);
            return false;
        }
        member_size = member_size * 10 + size_t(c - '0');
        digits = true;
    }
    if (!digits) {
        error = format("bad member size at %#lx", pos);
        return false;
    }
    const size_t start = pos + 60;
    if (member_size > data.size() - start) {
        error = format("member at %#lx (size %lu) extends past the end of the archive", pos, member_size);
        return false;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // The raw name is kept apart because callers tell the special members by it: stripping the
    // final slash below would turn "//" into "/", the index's name.
    raw_name = name;
    // A slash followed by digits is an offset into the long names: "/18" means the name starting
    // at byte 18 there. So the "//" member must have been read before any such header.
    if (name.size() > 1 && name[0] == '/' && name[1] >= '0' && name[1] <= '9') {
        const size_t at = std::strtoul(name.c_str() + 1, nullptr, 10);
        if (at >= long_names.size()) {
            error = format("member at %#lx: long name offset %lu out of range", pos, at);
            return false;
        }
        // An entry ends with a slash and a newline. Looking for the pair first keeps slashes
        // within a name: "sub/a.o/" and a newline give "sub/a.o". A bare newline, then the table's
        // end, are the fallbacks.
        size_t end = long_names.find("/\n", at);
        if (end == std::string::npos) end = long_names.find('\n', at);
        if (end == std::string::npos) end = long_names.size();
        name = long_names.substr(at, end - at);
    } else if (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    m.name = name;
    m.data_offset = start;
    m.size = member_size;
    m.header_offset = pos;
    return true;
}

// Members start at even offsets, with a padding byte after an odd end: contents at 68 of size 5
// end at 73, and the next header is at 74. After the last member the result may lie one past the
// file's end, so callers compare it with < before use.
size_t nextMember(const ArchiveMember& m) { return m.data_offset + m.size + ((m.data_offset + m.size) & 1); }

}  // namespace

// Needs an archive filled by readArchive, for its buffer and long names. The index's offsets are
// only range-checked there, so this is where a wrong one shows, as a bad header or as a special
// member.
bool archiveMember(const Archive& archive, size_t header_offset, ArchiveMember& member, std::string& error) {
    std::string raw;
    if (!memberAt(*archive.buffer, archive.long_names, header_offset, member, raw, error)) return false;
    if (raw == "/" || raw == "//" || raw == "/SYM64/") {
        error = format("the index points at the special member at %#lx", header_offset);
        return false;
    }
    return true;
}

bool readArchive(std::shared_ptr<const Bytes> buffer, Archive& archive, std::string& error) {
    archive.buffer = buffer;
    const Bytes& data = *buffer;
    if (!isArchive(data)) {
        error = "not an ar archive";
        return false;
    }
    // The first header follows the 8-byte magic. Each step moves on by at least the 60 bytes of a
    // header, so the loops below end even where members are empty.
    size_t pos = 8;
    ArchiveMember m;
    std::string raw;
    const uint8_t* index_data = nullptr;
    size_t index_size = 0;
    // The special members come first: the index "/", then the long names "//".
    while (pos < data.size()) {
        if (!memberAt(data, archive.long_names, pos, m, raw, error)) return false;
        if (raw == "/") {
            index_data = data.data() + m.data_offset;
            index_size = m.size;
            archive.has_index = true;
        } else if (raw == "//") {
            archive.long_names.assign(reinterpret_cast<const char*>(data.data() + m.data_offset), m.size);
        } else if (raw == "/SYM64/") {
            error = "64-bit symbol index is not supported";
            return false;
        } else {
            break;
        }
        pos = nextMember(m);
    }
    // pos now stays at the first ordinary member, or at or past the end when there is none. 0 can
    // stand for none because the magic is there.
    archive.first_member = pos < data.size() ? pos : 0;
    // Without an index the caller needs every member to build one from their symbols, so all
    // headers are walked here. An archive of just the magic gives an empty list and succeeds.
    if (!archive.has_index) {
        while (pos < data.size()) {
            if (!memberAt(data, archive.long_names, pos, m, raw, error)) return false;
            if (raw == "/" || raw == "//") {
                error = "special member '" + raw + "' out of place";
                return false;
            }
            archive.members.push_back(m);
            pos = nextMember(m);
        }
        return true;
    }
    if (index_size < 4) {
        error = "truncated symbol index";
        return false;
    }
    const uint32_t count = getBE32(index_data);
    // The layout is a count, that many 4-byte header offsets, then the names one after another.
    // Checking the count by division keeps the offsets inside the member and names_size from
    // wrapping: a size of 20 allows at most 4 entries.
    if (count > (index_size - 4) / 4) {
        error = format("symbol index claims %lu entries, more than its size allows", count);
        return false;
    }
    const uint8_t* names = index_data + 4 + size_t(count) * 4;
    const size_t names_size = index_size - 4 - size_t(count) * 4;
    size_t name_pos = 0;
    archive.index.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t header = getBE32(index_data + 4 + size_t(i) * 4);
        // The n-th name belongs to the n-th offset and can only be found by walking the ones
        // before it. The position is tested first, since after the last name nothing may be left
        // to search.
        const void* end = name_pos < names_size ? std::memchr(names + name_pos, 0, names_size - name_pos) : nullptr;
        if (!end) {
            error = format("symbol index: name %lu runs past the end", i);
            return false;
        }
        const size_t length = size_t(static_cast<const uint8_t*>(end) - (names + name_pos));
        std::string sym(reinterpret_cast<const char*>(names + name_pos), length);
        name_pos += length + 1;
        // An entry must point at or behind the first ordinary member, which pos still marks, and
        // inside the file. Whether a header really stands there is left to archiveMember, so
        // members that are never fetched are not touched.
        if (header < pos || header >= data.size()) {
            error = "symbol index: '" + sym + "' names no member (offset " + std::to_string(header) + ")";
            return false;
        }
        archive.index.emplace_back(std::move(sym), header);
    }
    return true;
}

}  // namespace elf
