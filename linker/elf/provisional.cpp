// The provisional layout of a program too large for its flash until compressed (see provisional.h).
#include "linker/elf/provisional.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "linker/elf/outputs.h"
#include "linker/elf/relocate.h"
#include "linker/elf/symbols.h"

namespace elf {

namespace {

// The flash the image must fit in: the text region, and on bkwlink's own line the device's flash.
uint32_t flashEnd(LinkContext& link) {
    uint32_t end = scriptValue(link, "__TEXT_REGION_LENGTH__");
    const uint32_t device = link.target.device ? link.target.device->flash_size : 0;
    if (!link.options.ld_mode && device && (!end || device < end)) end = device;
    return end;
}

// The end of what the flash holds: the sections in the text region and the load images there.
uint64_t flashUsed(const LinkContext& link) {
    uint64_t used = 0;
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        if (!out.size) continue;
        if (out.region == REGION_TEXT) used = std::max(used, out.full_vma + out.size);
        if (out.lma_region == REGION_TEXT && out.type == SHT_PROGBITS) used = std::max(used, out.full_lma + out.size);
    }
    return used;
}

}  // namespace

bool beginProvisionalLayout(LinkContext& link) {
    if (!link.options.compress) return false;
    const uint32_t end = flashEnd(link);
    if (!end || flashUsed(link) <= end) return false;
    link.provisional.active = true;
    link.provisional.flash_end = end;
    // Where anything else does not fit either the link fails as it would without the compressor.
    if (!checkRegions(link, false)) link.provisional.active = false;
    return link.provisional.active;
}

bool finishProvisionalLayout(LinkContext& link) {
    ProvisionalLayout& pl = link.provisional;
    pl.active = false;
    checkRegions(link);
    const uint64_t used = flashUsed(link);
    // bkwlink's own line says it in reportMemory's words, after how far it is off; the
    // relocations that do not fit only because of that are not listed (ld lists them).
    if (!link.options.ld_mode && used > pl.flash_end) {
        std::fprintf(stderr, "The program overflows the flash by %llu bytes even after the Code Compressor.\n",
                     static_cast<unsigned long long>(used - pl.flash_end));
        reportMemory(link);
        if (anyErrors(link)) return false;
    }
    const CodeMove& move = link.code_move;
    for (size_t k = 0; k < pl.deferred.size(); ++k) {
        const DeferredRelocation& d = pl.deferred[k];
        const InputSection& in = d.object->sections[d.section];
        const OutputSection& out = link.layout.outs[size_t(in.out)];
        // Before the compressor moved the code only a field outside it keeps its place (the
        // compressor applies those inside again itself).
        if (k < pl.moved_from && !move.word_address.empty() && in.out == OUT_TEXT && d.place >= move.start &&
            d.place < move.end) {
            error("Internal Error - a relocation set aside lies in the moved code");
            continue;
        }
        uint8_t* field = link.contents[size_t(in.out)].data() + (d.place - out.vma);
        std::memcpy(field, d.object->elf.sections[d.section].data + d.rel->offset, relocWidth(d.rel->type));
        applyRelocation(link, *d.object, int(d.section), *d.rel, field, d.place, d.value);
    }
    pl.deferred.clear();
    return !anyErrors(link);
}

}  // namespace elf
