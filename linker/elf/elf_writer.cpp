// ELF32 little-endian executable writer for the ELF link (see elfwrite.h).
#include "linker/elf/elf_writer.h"

#include <cstdio>

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void patch32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

void writeElfImage(FILE* file, const ElfImage& image) {
    const uint32_t nsec = uint32_t(image.sections.size());
    // Loaded sections get a program header; empty and non-allocated ones (.comment) none.
    std::vector<uint32_t> segments;
    for (uint32_t i = 0; i < nsec; ++i)
        if ((image.sections[i].flags & 2) && image.sections[i].size) segments.push_back(i);
    const uint32_t phnum = uint32_t(segments.size());
    std::vector<uint8_t> out;
    // ELF header, filled in at the end.
    out.assign(52, 0);
    const size_t phoff = out.size();
    out.resize(out.size() + size_t(phnum) * 32, 0);
    std::vector<uint32_t> offsets(nsec);
    for (uint32_t i = 0; i < nsec; ++i) {
        const ElfImage::Section& s = image.sections[i];
        while (s.align > 1 && out.size() % s.align) out.push_back(0);
        offsets[i] = uint32_t(out.size());
        if (s.type != 8) out.insert(out.end(), s.data.begin(), s.data.end());
    }
    // Symbol and string tables.
    std::vector<uint8_t> strtab{0};
    std::vector<uint8_t> symtab(16, 0);
    for (const ElfImage::Symbol& sym : image.symbols) {
        const uint32_t name = uint32_t(strtab.size());
        strtab.insert(strtab.end(), sym.name.begin(), sym.name.end());
        strtab.push_back(0);
        put32(symtab, name);
        put32(symtab, sym.value);
        put32(symtab, sym.size);
        symtab.push_back(uint8_t((sym.weak ? 2 : 1) << 4 | (sym.type & 0xF)));
        symtab.push_back(0);
        put16(symtab, sym.section < 0 ? 0xFFF1 : uint32_t(sym.section + 1));
    }
    std::vector<uint8_t> shstrtab{0};
    auto addName = [&](const std::string& name) {
        const uint32_t at = uint32_t(shstrtab.size());
        shstrtab.insert(shstrtab.end(), name.begin(), name.end());
        shstrtab.push_back(0);
        return at;
    };
    std::vector<uint32_t> names(nsec);
    for (uint32_t i = 0; i < nsec; ++i) names[i] = addName(image.sections[i].name);
    const uint32_t symtab_name = addName(".symtab"), strtab_name = addName(".strtab"),
                   shstrtab_name = addName(".shstrtab");
    while (out.size() % 4) out.push_back(0);
    const uint32_t symtab_off = uint32_t(out.size());
    out.insert(out.end(), symtab.begin(), symtab.end());
    const uint32_t strtab_off = uint32_t(out.size());
    out.insert(out.end(), strtab.begin(), strtab.end());
    const uint32_t shstrtab_off = uint32_t(out.size());
    out.insert(out.end(), shstrtab.begin(), shstrtab.end());
    while (out.size() % 4) out.push_back(0);
    const uint32_t shoff = uint32_t(out.size());
    out.resize(out.size() + 40, 0);  // null section
    for (uint32_t i = 0; i < nsec; ++i) {
        const ElfImage::Section& s = image.sections[i];
        put32(out, names[i]);
        put32(out, s.type);
        put32(out, s.flags);
        put32(out, s.vma);
        put32(out, offsets[i]);
        put32(out, s.size);
        put32(out, 0);
        put32(out, 0);
        put32(out, s.align);
        put32(out, s.entsize);
    }
    const uint32_t symtab_index = nsec + 1, strtab_index = nsec + 2;
    auto header = [&](uint32_t name, uint32_t type, uint32_t off, uint32_t size, uint32_t link, uint32_t info,
                      uint32_t align, uint32_t entsize) {
        put32(out, name);
        put32(out, type);
        put32(out, 0);
        put32(out, 0);
        put32(out, off);
        put32(out, size);
        put32(out, link);
        put32(out, info);
        put32(out, align);
        put32(out, entsize);
    };
    header(symtab_name, 2, symtab_off, uint32_t(symtab.size()), strtab_index, 1, 4, 16);
    header(strtab_name, 3, strtab_off, uint32_t(strtab.size()), 0, 0, 1, 0);
    header(shstrtab_name, 3, shstrtab_off, uint32_t(shstrtab.size()), 0, 0, 1, 0);
    (void)symtab_index;
    // Program headers: one loadable segment per loaded section.
    for (uint32_t k = 0; k < phnum; ++k) {
        const uint32_t i = segments[k];
        const ElfImage::Section& s = image.sections[i];
        const size_t at = phoff + size_t(k) * 32;
        patch32(out, at, 1);
        patch32(out, at + 4, offsets[i]);
        patch32(out, at + 8, s.vma);
        patch32(out, at + 12, s.lma);
        patch32(out, at + 16, s.type == 8 ? 0 : s.size);
        patch32(out, at + 20, s.size);
        patch32(out, at + 24, (s.flags & 4 ? 5u : 6u));
        patch32(out, at + 28, 1);
    }
    const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) out[size_t(i)] = ident[i];
    auto patch16 = [&](size_t at, uint32_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    patch16(16, 2);   // ET_EXEC
    patch16(18, 83);  // EM_AVR
    patch32(out, 20, 1);
    patch32(out, 24, image.entry);
    patch32(out, 28, uint32_t(phoff));
    patch32(out, 32, shoff);
    patch32(out, 36, image.flags);
    patch16(40, 52);
    patch16(42, 32);
    patch16(44, phnum);
    patch16(46, 40);
    patch16(48, nsec + 4);
    patch16(50, nsec + 3);
    std::fwrite(out.data(), 1, out.size(), file);
}
