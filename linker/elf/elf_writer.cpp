// ELF32 little-endian executable writer for the ELF link (see elf_writer.h).
#include "linker/elf/elf_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t SHF_WRITE = 1, SHF_ALLOC = 2, SHF_EXECINSTR = 4;
constexpr uint32_t SHT_NOBITS = 8;

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void patch16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
void patch32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint32_t alignTo(uint32_t value, uint32_t align) { return align > 1 ? (value + align - 1) / align * align : value; }

struct Segment {
    std::vector<uint32_t> sections;  // image indices, in address order
    uint32_t offset = 0, vaddr = 0, paddr = 0, filesz = 0, memsz = 0, flags = 4, align = 1;
};

// bfd's segment map: the allocated sections (but those without inputs) by load address (then address, loaded before
// not loaded, smaller first, header order), a new segment where the offset between address
// and load address changes, where a gap opens, where a loaded section follows one that is not,
// or where a writable one follows read-only ones (no two share a page of one byte).
std::vector<Segment> mapSegments(const ElfImage& image) {
    std::vector<uint32_t> sorted;
    for (uint32_t i = 0; i < image.sections.size(); ++i)
        if ((image.sections[i].flags & SHF_ALLOC) && image.sections[i].in_segment) sorted.push_back(i);
    auto loaded = [&](uint32_t i) { return image.sections[i].type != SHT_NOBITS; };
    std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
        const ElfImage::Section& A = image.sections[a];
        const ElfImage::Section& B = image.sections[b];
        if (A.lma != B.lma) return A.lma < B.lma;
        if (A.vma != B.vma) return A.vma < B.vma;
        if (loaded(a) != loaded(b)) return loaded(a);
        const uint32_t sa = loaded(a) ? A.size : 0, sb = loaded(b) ? B.size : 0;
        if (sa != sb) return sa < sb;
        return a < b;
    });
    std::vector<Segment> segments;
    const ElfImage::Section* last = nullptr;
    bool writable = false;
    for (const uint32_t i : sorted) {
        const ElfImage::Section& s = image.sections[i];
        bool fresh = last == nullptr;
        if (!fresh) {
            const uint32_t last_end = last->lma + last->size;
            fresh = last->lma - last->vma != s.lma - s.vma || last_end < s.lma ||
                    (last->type == SHT_NOBITS && s.type != SHT_NOBITS) ||
                    (image.writable_splits && !writable && (s.flags & SHF_WRITE) && last_end - 1 != s.lma);
        }
        if (fresh) {
            segments.emplace_back();
            writable = false;
        }
        if (s.flags & SHF_WRITE) writable = true;
        segments.back().sections.push_back(i);
        last = &s;
    }
    return segments;
}

}  // namespace

uint32_t ElfStringTable::add(const std::string& text) {
    if (text.empty()) return 0;
    auto [it, fresh] = numbers_.try_emplace(text, uint32_t(strings_.size()));
    if (fresh) strings_.push_back(text);
    return it->second;
}

// bfd's finalisation: sorted by their reversed bytes, a string that ends the next longer one
// in that order shares its bytes; the others are laid out in the order they came.
void ElfStringTable::finish() {
    const size_t n = strings_.size();
    std::vector<uint32_t> order;
    for (uint32_t i = 1; i < n; ++i) order.push_back(i);
    auto reversedLess = [&](uint32_t a, uint32_t b) {
        const std::string& A = strings_[a];
        const std::string& B = strings_[b];
        size_t ia = A.size(), ib = B.size();
        while (ia && ib) {
            const unsigned char ca = static_cast<unsigned char>(A[--ia]), cb = static_cast<unsigned char>(B[--ib]);
            if (ca != cb) return ca < cb;
        }
        return A.size() < B.size();
    };
    std::sort(order.begin(), order.end(), reversedLess);
    std::vector<int> host(n, -1);
    if (!order.empty()) {
        uint32_t keeper = order.back();
        for (size_t k = order.size() - 1; k-- > 0;) {
            const uint32_t cmp = order[k];
            const std::string& e = strings_[keeper];
            const std::string& c = strings_[cmp];
            if (c.size() < e.size() && e.compare(e.size() - c.size(), c.size(), c) == 0) host[cmp] = int(keeper);
            else keeper = cmp;
        }
    }
    offsets_.assign(n, 0);
    bytes_.assign(1, 0);
    for (uint32_t i = 1; i < n; ++i) {
        if (host[i] >= 0) continue;
        offsets_[i] = uint32_t(bytes_.size());
        bytes_.insert(bytes_.end(), strings_[i].begin(), strings_[i].end());
        bytes_.push_back(0);
    }
    for (uint32_t i = 1; i < n; ++i)
        if (host[i] >= 0)
            offsets_[i] = offsets_[size_t(host[i])] + uint32_t(strings_[size_t(host[i])].size() - strings_[i].size());
}

void writeElfImage(FILE* file, const ElfImage& image) {
    // Header numbers: each section's, a relocation section's right after its own.
    std::vector<uint32_t> header_of(image.sections.size());
    uint32_t nsec = 0;
    for (size_t i = 0; i < image.sections.size(); ++i) {
        header_of[i] = ++nsec;
        if (!image.sections[i].relocations.empty()) ++nsec;
    }
    std::vector<Segment> segments = mapSegments(image);
    const uint32_t phnum = uint32_t(segments.size());
    const uint32_t count = uint32_t(image.sections.size());
    std::vector<uint32_t> offsets(count, 0);
    std::vector<bool> placed(count, false);
    // The segments' sections in the file in the segments' order, each segment's offset
    // congruent to its address modulo its alignment.
    uint32_t off = 52 + phnum * 32;
    for (Segment& seg : segments) {
        const ElfImage::Section& first = image.sections[seg.sections.front()];
        for (const uint32_t i : seg.sections) seg.align = std::max(seg.align, image.sections[i].align);
        seg.vaddr = first.vma;
        seg.paddr = first.lma;
        const uint32_t unpadded = off;
        off += (seg.vaddr - off) % seg.align;
        seg.offset = off;
        for (const uint32_t i : seg.sections) {
            const ElfImage::Section& s = image.sections[i];
            if (s.type != SHT_NOBITS) {
                const uint32_t gap = s.lma - (seg.paddr + seg.filesz);
                off += gap;
                seg.filesz += gap;
                seg.memsz = seg.filesz;
                offsets[i] = off;
                off += s.size;
                seg.filesz += s.size;
                seg.memsz += s.size;
            } else {
                seg.memsz += s.lma - (seg.paddr + seg.memsz);
                offsets[i] = off;
                seg.memsz += s.size;
            }
            placed[i] = true;
            if (s.flags & SHF_WRITE) seg.flags |= 2;
            if (s.flags & SHF_EXECINSTR) seg.flags |= 1;
        }
        // A segment with nothing in the file does not move what follows, but for an empty
        // section of contents, whose place bfd gives the file position.
        const bool contents = std::any_of(seg.sections.begin(), seg.sections.end(),
                                          [&](uint32_t i) { return image.sections[i].type != SHT_NOBITS; });
        if (seg.filesz == 0 && !contents) off = unpadded;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (placed[i]) continue;
        off = alignTo(off, image.sections[i].align);
        offsets[i] = off;
        if (image.sections[i].type != SHT_NOBITS) off += image.sections[i].size;
    }
    // The symbol table and its names.
    ElfStringTable strtab;
    std::vector<uint32_t> symbol_names;
    uint32_t first_global = uint32_t(image.symbols.size()) + 1;
    for (size_t k = 0; k < image.symbols.size(); ++k) {
        symbol_names.push_back(strtab.add(image.symbols[k].name));
        if (image.symbols[k].bind != 0 && first_global > k + 1) first_global = uint32_t(k + 1);
    }
    strtab.finish();
    std::vector<uint8_t> symtab(16, 0);
    for (size_t k = 0; k < image.symbols.size(); ++k) {
        const ElfImage::Symbol& sym = image.symbols[k];
        put32(symtab, strtab.offset(symbol_names[k]));
        put32(symtab, sym.value);
        put32(symtab, sym.size);
        symtab.push_back(uint8_t(sym.bind << 4 | (sym.type & 0xF)));
        symtab.push_back(sym.other);
        put16(symtab, sym.section == ElfImage::SECTION_ABS     ? 0xFFF1
                      : sym.section == ElfImage::SECTION_UNDEF ? 0
                                                               : header_of[size_t(sym.section)]);
    }
    // Section names: ld names its own tables first (those of the symbols only where it writes them).
    ElfStringTable shstrtab;
    const uint32_t symtab_name = image.symbol_table ? shstrtab.add(".symtab") : 0;
    const uint32_t strtab_name = image.symbol_table ? shstrtab.add(".strtab") : 0;
    const uint32_t shstrtab_name = shstrtab.add(".shstrtab");
    std::vector<uint32_t> names(count), rela_names(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        names[i] = shstrtab.add(image.sections[i].name);
        if (!image.sections[i].relocations.empty()) rela_names[i] = shstrtab.add(".rela" + image.sections[i].name);
    }
    shstrtab.finish();
    std::vector<uint8_t> relas;
    std::vector<uint32_t> rela_offsets(count, 0);
    uint32_t symtab_off = 0, strtab_off = 0;
    if (image.symbol_table) {
        symtab_off = off = alignTo(off, 4);
        off += uint32_t(symtab.size());
        strtab_off = off;
        off += uint32_t(strtab.bytes().size());
    }
    // ld writes the relocations after the symbols, each table at a multiple of four.
    for (uint32_t i = 0; i < count; ++i) {
        if (image.sections[i].relocations.empty()) continue;
        off = alignTo(off, 4);
        rela_offsets[i] = off;
        for (const ElfImage::Section::Relocation& r : image.sections[i].relocations) {
            put32(relas, r.offset);
            put32(relas, r.symbol << 8 | (r.type & 0xFF));
            put32(relas, r.addend);
        }
        off += uint32_t(image.sections[i].relocations.size()) * 12;
    }
    const uint32_t shstrtab_off = off;
    off += uint32_t(shstrtab.bytes().size());
    const uint32_t shoff = alignTo(off, 4);

    std::vector<uint8_t> out(52 + size_t(phnum) * 32, 0);
    auto fill = [&](uint32_t at, const uint8_t* data, size_t size) {
        if (out.size() < at + size) out.resize(at + size, 0);
        if (size) std::memcpy(out.data() + at, data, size);
    };
    for (uint32_t i = 0; i < count; ++i)
        if (image.sections[i].type != SHT_NOBITS)
            fill(offsets[i], image.sections[i].data.data(), image.sections[i].data.size());
    for (uint32_t i = 0, at = 0; i < count; ++i) {
        const size_t size = image.sections[i].relocations.size() * 12;
        if (size) fill(rela_offsets[i], relas.data() + at, size);
        at += uint32_t(size);
    }
    if (image.symbol_table) {
        fill(symtab_off, symtab.data(), symtab.size());
        fill(strtab_off, strtab.bytes().data(), strtab.bytes().size());
    }
    fill(shstrtab_off, shstrtab.bytes().data(), shstrtab.bytes().size());
    out.resize(shoff, 0);
    auto header = [&](uint32_t name, uint32_t type, uint32_t flags, uint32_t addr, uint32_t offset, uint32_t size,
                      uint32_t link, uint32_t info, uint32_t align, uint32_t entsize) {
        for (const uint32_t v : {name, type, flags, addr, offset, size, link, info, align, entsize}) put32(out, v);
    };
    header(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const ElfImage::Section& s = image.sections[i];
        const uint32_t link = s.link >= 0 ? header_of[size_t(s.link)] : 0;
        header(shstrtab.offset(names[i]), s.type, s.flags, s.vma, offsets[i], s.size, link, 0, s.align, s.entsize);
        if (!s.relocations.empty())
            header(shstrtab.offset(rela_names[i]), 4, 0x40 /* SHF_INFO_LINK */, 0, rela_offsets[i],
                   uint32_t(s.relocations.size()) * 12, nsec + 2, header_of[i], 4, 12);
    }
    header(shstrtab.offset(shstrtab_name), 3, 0, 0, shstrtab_off, uint32_t(shstrtab.bytes().size()), 0, 0, 1, 0);
    if (image.symbol_table) {
        header(shstrtab.offset(symtab_name), 2, 0, 0, symtab_off, uint32_t(symtab.size()), nsec + 3, first_global, 4, 16);
        header(shstrtab.offset(strtab_name), 3, 0, 0, strtab_off, uint32_t(strtab.bytes().size()), 0, 0, 1, 0);
    }
    for (uint32_t k = 0; k < phnum; ++k) {
        const Segment& seg = segments[k];
        size_t at = 52 + size_t(k) * 32;
        for (const uint32_t v : {1u, seg.offset, seg.vaddr, seg.paddr, seg.filesz, seg.memsz, seg.flags, seg.align}) {
            patch32(out, at, v);
            at += 4;
        }
    }
    const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(out.data(), ident, 16);
    patch16(out, 16, 2);   // ET_EXEC
    patch16(out, 18, 83);  // EM_AVR
    patch32(out, 20, 1);
    patch32(out, 24, image.entry);
    patch32(out, 28, phnum ? 52 : 0);
    patch32(out, 32, shoff);
    patch32(out, 36, image.flags);
    patch16(out, 40, 52);
    patch16(out, 42, 32);
    patch16(out, 44, phnum);
    patch16(out, 46, 40);
    patch16(out, 48, nsec + (image.symbol_table ? 4 : 2));
    patch16(out, 50, nsec + 1);
    std::fwrite(out.data(), 1, out.size(), file);
}
