// Relocation in the ELF link (see relocate.h).
#include "linker/elf/relocate.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "linker/elf/diagnostics.h"
#include "linker/elf/script_link.h"
#include "linker/elf/symbols.h"

namespace elf {

// An explicit option wins. Otherwise 8192 is assumed only with relaxation on, ld_mode off and a
// known target device of exactly 8192 bytes of flash; with no device the result is 0. The
// R_AVR_13_PCREL case uses the result minus one as a bit mask, so any value other than 0 has to be
// a power of two.
uint32_t pmemWrapAround(const LinkContext& link) {
    if (link.options.pmem_wrap_around) return link.options.pmem_wrap_around;
    const bool own_relax = link.options.relax && !link.options.ld_mode;
    return own_relax && link.target.device && link.target.device->flash_size == 8192 ? 8192 : 0;
}


// Indexed directly by relocation type, so the order has to follow RelocType. A type added there
// needs its name at the same position here; a short list would still compile and leave null
// pointers at the end.
const char* const reloc_names[R_AVR_MAX] = {
    "R_AVR_NONE", "R_AVR_32", "R_AVR_7_PCREL", "R_AVR_13_PCREL", "R_AVR_16", "R_AVR_16_PM",
    "R_AVR_LO8_LDI", "R_AVR_HI8_LDI", "R_AVR_HH8_LDI", "R_AVR_LO8_LDI_NEG", "R_AVR_HI8_LDI_NEG",
    "R_AVR_HH8_LDI_NEG", "R_AVR_LO8_LDI_PM", "R_AVR_HI8_LDI_PM", "R_AVR_HH8_LDI_PM",
    "R_AVR_LO8_LDI_PM_NEG", "R_AVR_HI8_LDI_PM_NEG", "R_AVR_HH8_LDI_PM_NEG", "R_AVR_CALL",
    "R_AVR_LDI", "R_AVR_6", "R_AVR_6_ADIW", "R_AVR_MS8_LDI", "R_AVR_MS8_LDI_NEG",
    "R_AVR_LO8_LDI_GS", "R_AVR_HI8_LDI_GS", "R_AVR_8", "R_AVR_8_LO8", "R_AVR_8_HI8",
    "R_AVR_8_HLO8", "R_AVR_DIFF8", "R_AVR_DIFF16", "R_AVR_DIFF32", "R_AVR_LDS_STS_16",
    "R_AVR_PORT6", "R_AVR_PORT5", "R_AVR_32_PCREL",
};

// relocateSection checks this width against the section's end before anything is patched. A CALL
// counts 4 bytes because its address spans both instruction words. The default also answers 2 for
// unknown types, which the caller has to refuse itself.
uint32_t relocWidth(uint32_t type) {
    switch (type) {
    case R_AVR_NONE: return 0;
    case R_AVR_32: case R_AVR_CALL: case R_AVR_DIFF32: case R_AVR_32_PCREL: return 4;
    case R_AVR_8: case R_AVR_8_LO8: case R_AVR_8_HI8: case R_AVR_8_HLO8: case R_AVR_DIFF8: return 1;
    default: return 2;
    }
}

// The caller guarantees that relocWidth(type) bytes are available at p. Each case first checks the
// value, then merges it into the bits already there, so a reported or deferred relocation leaves
// its field as it was.
void applyRelocation(const LinkContext& link, const InputObject& obj, int section_index, const Rela& rel, uint8_t* p,
                     uint32_t place, uint32_t value) {
    auto& stubs = link.stubs;
    const uint32_t type = rel.type;
    // Values from 0x80000000 up count as negative. Holding them in 64 bits lets the cases below
    // negate or subtract without overflow.
    const int64_t v = int32_t(value);  // relocation + addend, as ld's signed vma on a 32-bit value
    int64_t srel = int64_t(int32_t(value));
    auto get16 = [&](const uint8_t* q) { return uint32_t(q[0] | q[1] << 8); };
    auto put16 = [&](uint8_t* q, uint32_t x) {
        q[0] = uint8_t(x);
        q[1] = uint8_t(x >> 8);
    };
    auto describe = [&]() {
        char where[512];
        std::snprintf(where, sizeof where, "%s: section %s+0x%x: relocation %s against `%s' (target 0x%x)",
                      obj.elf.name.c_str(), obj.elf.sections[size_t(section_index)].name.c_str(), rel.offset,
                      type < R_AVR_MAX ? reloc_names[type] : "?", symbolName(link, obj, rel.symbol).c_str(),
                      unsigned(value));
        return std::string(where);
    };
    // A flash address past the device's flash in a provisional layout waits for the final one
    // (a distance is no matter of where the flash ends).
    auto deferred = [&] {
        const ProvisionalLayout& pl = link.provisional;
        // Only values from flash_end up to just below 0x800000 can wait; anything from 0x800000 on
        // is a data-space address, which no flash layout changes.
        if (!pl.relocating || value < pl.flash_end || value >= 0x800000) return false;
        if (type == R_AVR_7_PCREL || type == R_AVR_13_PCREL || type == R_AVR_32_PCREL) return false;
        // The record holds pointers to the object and the relocation, so both must stay in place
        // until the deferred list has been dealt with.
        pl.deferred.push_back({&obj, uint32_t(section_index), &rel, place, value});
        return true;
    };
    // The field cannot hold the value (ld: truncated), or cannot be written at all (ld: out of range).
    auto overflow = [&](const char* what) {
        if (deferred()) return;
        relocationProblem(link, obj, uint32_t(section_index), rel, reloc_names[type], RelocProblem::TRUNCATED,
                          describe() + ": " + what);
    };
    auto out_of_range = [&](const char* what) {
        if (deferred()) return;
        relocationProblem(link, obj, uint32_t(section_index), rel, reloc_names[type], RelocProblem::OUT_OF_RANGE,
                          describe() + ": " + what);
    };
    // LDI-type instructions hold their immediate in bits 0-3 and 8-11, and the mask 0xf0f0 keeps
    // opcode and register. 0xAB put into 0xE080 gives 0xEA8B. Only the low 8 bits of x are used,
    // so callers may pass a wider value.
    auto ldi = [&](int64_t x) {
        uint32_t w = get16(p);
        w = (w & 0xf0f0) | (uint32_t(x) & 0xf) | ((uint32_t(x) << 4) & 0xf00);
        put16(p, w);
    };
    // ld lets rjmp/rcall wrap around for objects of the cores of 8 KB devices (by the
    // object's own architecture, as ld asks the input file); the others must reach.
    const uint32_t mach = obj.elf.flags & 0x7F;
    const bool wrap_ok = mach == 2 || mach == 25 || mach == 4;
    switch (type) {
    case R_AVR_NONE: break;
    case R_AVR_7_PCREL: {
        // Branches count from the address after the instruction, hence the 2. From place 0x100 to
        // target 0x110 the distance is 14 bytes, which is stored as 7 words.
        srel = v - int64_t(place) - 2;
        if (srel & 1) { out_of_range("odd branch target"); break; }
        if (srel > 127 || srel < -128) { overflow("relocation truncated to fit (branch out of range +-64 words)"); break; }
        // The word distance goes to bits 3-9; 0xfc07 keeps the opcode and the status bit number in
        // the low three bits.
        uint32_t w = get16(p);
        w = (w & 0xfc07) | (uint32_t((srel >> 1) << 3) & 0x3f8);
        put16(p, w);
        break;
    }
    case R_AVR_13_PCREL: {
        srel = v - int64_t(place) - 2;
        if (srel & 1) { out_of_range("odd branch target"); break; }
        // --pmem-wrap-around: the distance the short way round a flash of that size.
        if (const uint32_t wrap = pmemWrapAround(link)) {
            // With a wrap of 8192, a distance of -6000 becomes 2192 forward, and 5000 becomes
            // -3192 after the subtraction below. Both then fit the field, though the plain
            // distances do not.
            srel &= wrap - 1;
            if (srel > int64_t(wrap >> 1)) srel -= wrap;
        }
        srel >>= 1;
        // For the wrap_ok cores a distance out of reach is simply cut to 12 bits, that is, taken
        // modulo 4096 words. +3000 words becomes -1096, which is the same place in a flash of 8
        // KB.
        if ((srel < -2048 || srel > 2047) && !wrap_ok) {
            overflow("relocation truncated to fit (rjmp/rcall out of range +-2K words)");
            break;
        }
        uint32_t w = get16(p);
        w = (w & 0xf000) | (uint32_t(srel) & 0xfff);
        put16(p, w);
        break;
    }
    // No range check here or in the other byte-picking LDI types: each takes one byte of the
    // value, and the rest is left to its partner relocations.
    case R_AVR_LO8_LDI: ldi(srel); break;
    case R_AVR_LDI:
        // Accepts 0 to 255 and -1 to -128. Only the low 16 bits are compared, so a RAM address
        // such as 0x800060 passes as 0x60.
        if ((srel > 0 && (srel & 0xffff) > 255) || (srel < 0 && ((-srel) & 0xffff) > 128)) {
            overflow("relocation truncated to fit (8-bit immediate)");
            break;
        }
        ldi(srel);
        break;
    case R_AVR_6:
        if ((srel & 0xffff) > 63 || srel < 0) { overflow("relocation truncated to fit (6-bit displacement)"); break; }
        {
            uint32_t w = get16(p);
            // The displacement of LDD and STD is scattered: bits 0-2 stay, bits 3-4 move to 10-11
            // and bit 5 to 13. 0x2A becomes 0x2402.
            w = (w & 0xd3f8) | ((uint32_t(srel) & 7) | ((uint32_t(srel) & (3 << 3)) << 7) | ((uint32_t(srel) & (1 << 5)) << 8));
            put16(p, w);
        }
        break;
    case R_AVR_6_ADIW:
        if ((srel & 0xffff) > 63 || srel < 0) { overflow("relocation truncated to fit (6-bit immediate)"); break; }
        {
            uint32_t w = get16(p);
            // ADIW and SBIW keep bits 0-3 in place and move bits 4-5 to 6-7, so 0x35 becomes 0xC5.
            w = (w & 0xff30) | (uint32_t(srel) & 0xf) | ((uint32_t(srel) & 0x30) << 2);
            put16(p, w);
        }
        break;
    case R_AVR_HI8_LDI: ldi((srel >> 8) & 0xff); break;
    case R_AVR_HH8_LDI: ldi((srel >> 16) & 0xff); break;
    case R_AVR_MS8_LDI: ldi((srel >> 24) & 0xff); break;
    // The whole value is negated before a byte is picked, so the borrow carries between the bytes
    // of a SUBI/SBCI chain. 0x0123 negates to 0xFEDD, giving 0xDD and 0xFE; negating the high byte
    // alone would give 0xFF.
    case R_AVR_LO8_LDI_NEG: ldi(-srel); break;
    case R_AVR_HI8_LDI_NEG: ldi(((-srel) >> 8) & 0xff); break;
    case R_AVR_HH8_LDI_NEG: ldi(((-srel) >> 16) & 0xff); break;
    case R_AVR_MS8_LDI_NEG: ldi(((-srel) >> 24) & 0xff); break;
    case R_AVR_LO8_LDI_GS:
    case R_AVR_HI8_LDI_GS:
    case R_AVR_16_PM:
        if (stubs.enabled) {
            // Beyond 128 KB of the text's start the address is the stub's.
            const uint32_t text = link.layout.outs[OUT_TEXT].vma;
            // A 16-bit word address spans 0x20000 bytes. With the text at 0, target 0x2A000 is
            // word 0x15000, which does not fit, so a stub must stand in. The subtraction is
            // unsigned, so an address below the text wraps to a large number and needs a stub too.
            if (uint32_t(srel) - text >= 0x20000) {
                auto stub = stubs.for_destination.find(uint32_t(srel));
                if (stub == stubs.for_destination.end()) {
                    overflow("code address beyond 128 KB without a linker stub");
                    break;
                }
                if (stub->second - text >= 0x20000) {
                    overflow("relocation truncated to fit (its linker stub lies beyond 128 KB)");
                    break;
                }
                // The stub's byte address replaces the target, and the shared code below checks
                // and halves it like any other.
                srel = stub->second;
            }
        } else if (srel >= 0x20000) {
            overflow("code address beyond 128 KB needs a linker stub (not supported)");
            break;
        }
        [[fallthrough]];
    case R_AVR_LO8_LDI_PM:
    case R_AVR_HI8_LDI_PM:
    case R_AVR_HH8_LDI_PM:
        // Code is addressed in words, so an odd byte address has no encoding. 0x1234 becomes word
        // 0x091A, with low byte 0x1A and high byte 0x09.
        if (srel & 1) { out_of_range("odd code address"); break; }
        if (type == R_AVR_16_PM) {
            put16(p, uint32_t(srel >> 1) & 0xffff);
        } else if (type == R_AVR_LO8_LDI_PM || type == R_AVR_LO8_LDI_GS) {
            ldi(srel >> 1);
        } else if (type == R_AVR_HH8_LDI_PM) {
            ldi(((srel >> 1) >> 16) & 0xff);
        } else {
            ldi(((srel >> 1) >> 8) & 0xff);
        }
        break;
    case R_AVR_LO8_LDI_PM_NEG:
    case R_AVR_HI8_LDI_PM_NEG:
    case R_AVR_HH8_LDI_PM_NEG:
        // Negation comes before halving, and an even address makes the halving exact. 0x0200
        // becomes -0x100, whose low, high and third bytes are 0x00, 0xFF and 0xFF.
        srel = -srel;
        if (srel & 1) { out_of_range("odd code address"); break; }
        srel >>= 1;
        if (type == R_AVR_LO8_LDI_PM_NEG) ldi(srel);
        else if (type == R_AVR_HI8_LDI_PM_NEG) ldi((srel >> 8) & 0xff);
        else ldi((srel >> 16) & 0xff);
        break;
    case R_AVR_CALL: {
        if (srel & 1) { out_of_range("odd code address"); break; }
        // 8 MB is 4M words, the reach of the 22-bit address in CALL and JMP.
        if (srel < 0 || srel >= (int64_t(1) << 23)) { overflow("relocation truncated to fit (call/jmp beyond 8 MB)"); break; }
        srel >>= 1;
        uint32_t w = get16(p);
        // Word address bit 16 goes to bit 0 of the first word and bits 17-21 to bits 4-8; the low
        // 16 bits fill the second word. Word 0x32340 sets 0x11 in the first word and stores 0x2340
        // in the second. The bits are ORed in, so the address bits of the input instruction must
        // be zero.
        w |= ((uint32_t(srel) & 0x10000) | ((uint32_t(srel) << 3) & 0x1f00000)) >> 16;
        put16(p, w);
        put16(p + 2, uint32_t(srel) & 0xffff);
        break;
    }
    case R_AVR_DIFF8:
    case R_AVR_DIFF16:
    case R_AVR_DIFF32:
        break;  // the contents already hold the difference
    case R_AVR_LDS_STS_16: {
        // The one-word LDS and STS encode 7 address bits. Within 0x40 to 0xBF bit 7 is the inverse
        // of bit 6, so dropping it below loses nothing.
        if ((srel & 0xFFFF) < 0x40 || (srel & 0xFFFF) > 0xbf) { out_of_range("relocation truncated to fit (LDS/STS address 0x40..0xBF)"); break; }
        const uint32_t x = uint32_t(srel) & 0x7f;
        // Bits 0-3 stay, bits 4-5 move to 9-10 and bit 6 to 8: 0x65 sets 0x505. This is an OR as
        // well, so the field must start out zero.
        put16(p, get16(p) | (x & 0x0f) | ((x & 0x30) << 5) | ((x & 0x40) << 2));
        break;
    }
    case R_AVR_PORT6:
        if ((srel & 0xffff) > 0x3f) { out_of_range("relocation truncated to fit (I/O address 0..63)"); break; }
        // IN and OUT take address bits 4-5 in bits 9-10, and the mask 0xf9f0 keeps opcode and
        // register.
        put16(p, (get16(p) & 0xf9f0) | ((uint32_t(srel) & 0x30) << 5) | (uint32_t(srel) & 0x0f));
        break;
    case R_AVR_PORT5:
        if ((srel & 0xffff) > 0x1f) { out_of_range("relocation truncated to fit (I/O address 0..31)"); break; }
        // The I/O address of SBI, CBI, SBIC and SBIS sits in bits 3-7, above the bit number that
        // the mask keeps. 0x1B becomes 0xD8.
        put16(p, (get16(p) & 0xff07) | ((uint32_t(srel) & 0x1f) << 3));
        break;
    case R_AVR_16:
        // The upper half is dropped without a check, which turns RAM address 0x800100 into the
        // 0x0100 that the instructions use.
        put16(p, uint32_t(srel) & 0xffff);
        break;
    case R_AVR_32: {
        const uint32_t x = uint32_t(srel);
        p[0] = uint8_t(x); p[1] = uint8_t(x >> 8); p[2] = uint8_t(x >> 16); p[3] = uint8_t(x >> 24);
        break;
    }
    case R_AVR_32_PCREL: {
        // Measured from the field itself, without the 2 bytes the branch types subtract.
        const uint32_t x = uint32_t(srel - int64_t(place));
        p[0] = uint8_t(x); p[1] = uint8_t(x >> 8); p[2] = uint8_t(x >> 16); p[3] = uint8_t(x >> 24);
        break;
    }
    case R_AVR_8: {
        // complain_overflow_bitfield on 8 bits: the value or its negation fits. ld first masks
        // the value to the object's address width (16 bits, 22 on the cores above 64 KB), which
        // drops the memory-space offset of a RAM (or, at 16 bits, EEPROM) address: `.byte var`
        // of a variable below 0x100 links. A masked rest that wraps (0xff80) would be a cut
        // address, so it stays refused although ld takes it.
        const int64_t x = srel;
        const bool wide = mach == 3 || mach == 31 || mach == 5 || mach == 51 || mach == 6;
        const bool narrow = mach == 1 || mach == 2 || mach == 25 || mach == 35 || mach == 4 || mach == 100;
        const uint32_t addr_mask = wide ? 0x3fffff : 0xffff;
        const uint32_t space = uint32_t(x) & ~addr_mask;
        // On a narrow core 0x800060 splits into space 0x800000 and rest 0x60, and 0x60 is stored.
        // On a wide core the 22-bit mask leaves 0x10000 of an EEPROM address in the rest, so that
        // address fails the limit of 0xff. An architecture in neither list gets no such allowance.
        const bool space_offset = (wide || narrow) && (space == 0x800000 || space == 0x810000) &&
                                  (uint32_t(x) & addr_mask) <= 0xff;
        if (!space_offset && (x > 0xff || x < -0x100)) { overflow("relocation truncated to fit (8 bits)"); break; }
        p[0] = uint8_t(x);
        break;
    }
    case R_AVR_8_LO8: p[0] = uint8_t(srel); break;
    case R_AVR_8_HI8: p[0] = uint8_t(srel >> 8); break;
    case R_AVR_8_HLO8: p[0] = uint8_t(srel >> 16); break;
    default: error(describe() + ": unsupported relocation type " + std::to_string(type)); break;
    }
}

namespace {

// Patches one input section inside the output bytes that relocatedContents has already copied. A
// bad relocation is reported and skipped, so the section's remaining ones are still handled.
void relocateSection(LinkContext& link, InputObject& obj, size_t i, std::vector<std::vector<uint8_t>>& contents) {
    const InputSection& in = obj.sections[i];
    // Sections without a place in the output have no bytes to patch, and merged ones had their
    // final bytes copied from merged_data.
    if (in.out < 0 || !in.live || in.discarded || in.merged) return;
    const elf::Section& s = obj.elf.sections[i];
    if (s.type == SHT_NOBITS && !obj.elf.relocations[i].empty()) {
        error(obj.elf.name + ": relocations against the NOBITS section " + s.name);
        return;
    }
    OutputSection& out = link.layout.outs[size_t(in.out)];
    // A section with contents that went into an output section without any (.bss, .noinit)
    // has no bytes to patch.
    if (!obj.elf.relocations[i].empty() && contents[size_t(in.out)].size() < size_t(in.offset) + in.size) {
        error(obj.elf.name + ": relocations in section " + s.name + ", which lies in the NOBITS output section " +
              out.name);
        return;
    }
    for (const Rela& rel : obj.elf.relocations[i]) {
        const uint32_t width = relocWidth(rel.type);
        if (rel.type >= R_AVR_MAX) {
            error(obj.elf.name + ": section " + s.name + ": unknown relocation type " + std::to_string(rel.type));
            continue;
        }
        // Compared by subtraction because offset plus width could wrap in 32 bits. In a section of
        // 10 bytes, offset 8 leaves 2, too few for a width of 4.
        if (rel.offset > s.size || s.size - rel.offset < width) {
            char at[16];
            std::snprintf(at, sizeof at, "0x%x", rel.offset);
            error(obj.elf.name + ": section " + s.name + ": relocation at " + at + " extends past the section's end");
            continue;
        }
        uint8_t* field = contents[size_t(in.out)].data() + in.offset + rel.offset;
        uint32_t value;
        bool weak;
        if (!symbolAddress(link, obj, rel.symbol, rel.addend, value, weak)) {
            const elf::Symbol& sym = obj.elf.symbols[rel.symbol];
            // Symbols below first_global are local. One that names a section yet has no address is
            // zeroed; whatever else fails to resolve is reported as undefined.
            if (rel.symbol < obj.elf.first_global && sym.shndx != SHN_UNDEF) {
                std::memset(field, 0, width);  // against a discarded section: ld zeroes the field
                continue;
            }
            undefinedReference(link, obj, uint32_t(i), rel.offset, obj.globals[rel.symbol],
                               symbolName(link, obj, rel.symbol));
            continue;
        }
        // The place is built from the same two offsets as the field pointer, on the output
        // section's address instead of its buffer. The two must stay in step, or PC-relative
        // distances come out wrong.
        applyRelocation(link, obj, int(i), rel, field, out.vma + in.offset + rel.offset, value);
    }
}

}  // namespace

// Works in two passes: all bytes are laid down first, then every object's relocations patch them.
// The order matters because most fields are merged into instruction bits that must already be
// there. The result is indexed like layout.outs.
std::vector<std::vector<uint8_t>> relocatedContents(LinkContext& link) {
    auto& outs = link.layout.outs;
    std::vector<std::vector<uint8_t>> contents(outs.size());
    for (size_t os = 0; os < outs.size(); ++os) {
        OutputSection& out = outs[os];
        // The entry stays an empty vector, which is how relocateSection recognises relocations
        // that have nothing to patch.
        if (out.type == SHT_NOBITS) continue;
        // Gaps between input sections keep this zero fill unless script bytes cover them.
        contents[os].assign(out.size, 0);
        // Done before the copies below, so an input section's bytes win wherever both write.
        if (scriptedLink(link)) writeScriptBytes(link, os, contents[os]);
        for (auto [o, i] : out.inputs) {
            // A negative index names no input section and must not reach the lookup below.
            if (i < 0) continue;
            const InputObject& obj = link.inputs.objects[size_t(o)];
            const InputSection& in = obj.sections[size_t(i)];
            const elf::Section& s = obj.elf.sections[size_t(i)];
            if (s.type == SHT_NOBITS) continue;
            if (in.merged) {
                // A merged section's size and bytes differ from the object file's, so both come
                // from the merge result.
                if (in.size) std::memcpy(contents[os].data() + in.offset, in.merged_data.data(), in.size);
            } else if (s.size) {
                std::memcpy(contents[os].data() + in.offset, s.data, s.size);
            }
        }
    }
    // Section 0 is the reserved null entry of an ELF section table, so the inner loop starts at 1.
    for (InputObject& obj : link.inputs.objects)
        for (size_t i = 1; i < obj.sections.size(); ++i) relocateSection(link, obj, i, contents);
    return contents;
}

}  // namespace elf
