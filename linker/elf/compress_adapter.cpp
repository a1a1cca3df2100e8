// The Code Compressor over the ELF link's code: the facts it needs come from the relocations,
// it runs on a copy of the code, and after a pass that saved words every relocation into the
// moved code is applied again, with the symbols, sections and stubs moved along.
#include "linker/elf/compress_adapter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "linker/common/avr_transfer.h"
#include "linker/compress/compression_facts.h"
#include "linker/compress/compressor.h"
#include "linker/elf/debug_sections.h"
#include "linker/elf/kept_whole.h"
#include "linker/elf/relocate.h"
#include "linker/elf/symbols.h"

namespace elf {

namespace {

// True when a global names a place in flash: defined in a section of .text, or a script
// symbol of .text (its statements) or of the .data initialisers' load address.
bool flashGlobal(const Global& g, const std::vector<Statement>& text_statements,
                 const std::deque<InputObject>& objects) {
    if (g.state == SCRIPT) {
        if (g.name == "__data_load_start" || g.name == "__data_load_end") return true;
        for (const Statement& st : text_statements)
            if ((st.kind == Statement::SYMBOL || st.kind == Statement::PROVIDE) && g.name == st.symbol) return true;
        return false;
    }
    if (g.state != DEFINED || g.shndx == SHN_ABS || g.shndx >= SHN_LORESERVE) return false;
    const InputObject& owner = objects[size_t(g.object)];
    return g.shndx < owner.sections.size() && owner.sections[g.shndx].out == OUT_TEXT;
}

// True when the relocation's symbol names a place in flash: a section of .text, or a global
// in flash (flashGlobal).
bool flashSymbol(const LinkContext& link, const InputObject& obj, uint32_t index) {
    const elf::Symbol& s = obj.elf.symbols[index];
    if (index < obj.elf.first_global || obj.globals[index] < 0) {
        if (s.shndx == SHN_UNDEF || s.shndx >= SHN_LORESERVE || s.shndx >= obj.sections.size()) return false;
        return obj.sections[s.shndx].out == OUT_TEXT;
    }
    return flashGlobal(link.symbols.globals[size_t(obj.globals[index])], link.layout.script[OUT_TEXT].statements,
                       link.inputs.objects);
}

bool transferType(uint32_t type) { return type == R_AVR_CALL || type == R_AVR_13_PCREL || type == R_AVR_7_PCREL; }
bool codePointerType(uint32_t type) {
    switch (type) {
    case R_AVR_16_PM: case R_AVR_LO8_LDI_PM: case R_AVR_HI8_LDI_PM: case R_AVR_HH8_LDI_PM:
    case R_AVR_LO8_LDI_PM_NEG: case R_AVR_HI8_LDI_PM_NEG: case R_AVR_HH8_LDI_PM_NEG:
    case R_AVR_LO8_LDI_GS: case R_AVR_HI8_LDI_GS:
        return true;
    default:
        return false;
    }
}
bool diffType(uint32_t type) { return type == R_AVR_DIFF8 || type == R_AVR_DIFF16 || type == R_AVR_DIFF32; }

uint16_t codeWord(const std::vector<uint8_t>& bytes, uint32_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

}  // namespace

// The text is the code after the vectors, tables and .lowtext: the input sections placed from
// .init0 on, through .fini0. Every place holding a code address is known from the relocations,
// so the compressor gets them as facts and, after the pass, each relocation into the moved code
// is applied again to its new target. Anything the relocations do not explain leaves the code
// as linked, with a note; a failed self-check is an error.
void compressCode(LinkContext& link, CompressionFacts* facts_out) {
    std::vector<std::vector<uint8_t>>& contents = link.contents;
    const auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "Code Compressor not run: %s.\n", why.c_str());
    };
    // Sections placed after the code by its size would all have to move with it.
    if (link.target.arch == "avrtiny") return refuse("the reduced tiny core's .rodata follows the code");
    // One that --section-start places stays where it is, out of the way of code that shrinks.
    const auto placed = [&](const std::string& name) {
        for (const auto& [section, address] : link.options.section_starts)
            if (section == name) return true;
        return false;
    };
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        if (out.orphan && out.size && (out.region == REGION_TEXT || out.lma_region == REGION_TEXT) && !placed(out.name))
            return refuse("section " + out.name + " follows the code in flash (an orphan section)");
    }
    OutputSection& text_out = link.layout.outs[OUT_TEXT];
    const auto& statements = link.layout.script[OUT_TEXT].statements;
    size_t first_code = statements.size();
    for (size_t k = 0; k < statements.size() && first_code == statements.size(); ++k)
        if (statements[k].kind == Statement::WILD && std::strcmp(statements[k].patterns[0], ".init0") == 0)
            first_code = k;
    uint32_t rs = text_out.size;
    for (auto [o, i] : text_out.inputs) {
        const InputSection& in = link.inputs.objects[size_t(o)].sections[size_t(i)];
        if (size_t(in.statement) >= first_code) rs = std::min(rs, in.offset);
    }
    const uint32_t re = text_out.size;
    if (rs >= re) return refuse("no code to compress");
    // rs and re index .text; code_start and code_end are their flash addresses (.text may
    // start elsewhere than 0, as a boot loader's).
    const uint32_t base = text_out.vma, code_start = base + rs, code_end = base + re;
    if (code_start % 2 || code_end % 2) return refuse("the code does not start and end on a word");
    // Above 128 KB a gs() address is its linker stub's, which follows the code like the rest;
    // without stubs no such address can be made.
    // Laid out provisionally, the code may lie there until it shrinks: the final relocation decides.
    if (code_end > 0x20000 && !link.stubs.enabled && !link.provisional.active) return refuse("code beyond 128 KB");

    struct Pending {
        int object, section;
        const Rela* rel;
        uint32_t place;  // address of the field in its output section (flash for .text)
        uint32_t value;
    };
    struct Transfer {
        uint32_t place, value;
    };
    std::vector<Pending> pending;
    std::vector<Transfer> transfers;
    CompressorInput facts;
    facts.linked = true;
    const auto in_code = [&](int64_t a) { return a >= int64_t(code_start) && a < int64_t(code_end); };
    for (size_t o = 0; o < link.inputs.objects.size(); ++o) {
        InputObject& obj = link.inputs.objects[o];
        for (size_t i = 1; i < obj.sections.size(); ++i) {
            const InputSection& in = obj.sections[i];
            if (in.out < 0 || !in.live || in.discarded || in.merged) continue;
            const OutputSection& out = link.layout.outs[size_t(in.out)];
            // Where the code's symbols begin (a section's start too): the compressor keeps
            // what it adds out of their shares.
            if (in.out == OUT_TEXT && in_code(base + in.offset)) {
                facts.symbol_starts.push_back((base + in.offset) / 2);
                for (const elf::Symbol& sym : obj.elf.symbols)
                    if (sym.shndx == i && sym.type() != STT_SECTION && sym.type() != STT_FILE &&
                        in_code(int64_t(base) + in.offset + sym.value) && sym.value % 2 == 0)
                        facts.symbol_starts.push_back((base + in.offset + sym.value) / 2);
            }
            for (const Rela& rel : obj.elf.relocations[i]) {
                uint32_t value;
                bool weak;
                if (rel.type == R_AVR_NONE || !symbolAddress(link, obj, rel.symbol, rel.addend, value, weak)) continue;
                const uint32_t place = out.vma + in.offset + rel.offset;
                const bool site_in_code = in.out == OUT_TEXT && in_code(place);
                const bool flash = flashSymbol(link, obj, rel.symbol);
                const auto where = [&] {
                    return obj.elf.name + ": section " + obj.elf.sections[i].name + ": " + reloc_names[rel.type];
                };
                if (transferType(rel.type) || codePointerType(rel.type)) {
                    // A code address that no symbol of the code explains is not guessed at.
                    if (!flash && value >= code_start && value < code_end + link.layout.outs[OUT_DATA].size)
                        return refuse(where() + " to an absolute address in the code");
                } else if (flash && in_code(value)) {
                    return refuse(where() + " to a byte inside the code (data among the code?)");
                }
                if (site_in_code && (rel.type == R_AVR_16_PM || rel.type == R_AVR_32))
                    return refuse(where() + ": data among the code");
                if (!flash || value < code_start) continue;
                if (diffType(rel.type)) return refuse(where() + ": a difference of code addresses");
                if (site_in_code && transferType(rel.type)) {
                    if (value >= code_end) return refuse(where() + " past the code");
                    transfers.push_back({place, value});
                    continue;
                }
                if (site_in_code) {
                    if (relocWidth(rel.type) != 2 || place % 2) return refuse(where() + ": a field the compressor cannot keep");
                    facts.relocated.push_back(place / 2);
                }
                if (in_code(value)) facts.entries.push_back(value / 2);
                pending.push_back({int(o), int(i), &rel, place, value});
            }
        }
    }
    // The linker stubs jump into the code: their targets are entries and their jumps follow.
    for (uint32_t target : link.stubs.destinations)
        if (in_code(target)) facts.entries.push_back(target / 2);
    // Each source line's code stays apart from the next line's: the debugger stops where the
    // code as linked would, with what the lines before did done.
    if (link.options.compress_keep_lines)
        for (uint32_t address : lineStarts(link))
            if (in_code(address) && address % 2 == 0) facts.entries.push_back(address / 2);
    const std::vector<uint8_t>& old_text = contents[OUT_TEXT];
    // A JMP as the first vector (its address bits masked: on avr6 the code may lie above 128 KB).
    facts.call_size = old_text.size() >= 2 && ((old_text[1] << 8 | old_text[0]) & 0xFE0E) == 0x940C ? 2 : 1;
    // Relaxed, such a vector is an RJMP and a NOP.
    if (link.options.relax && old_text.size() >= 4 && (old_text[1] & 0xF0) == 0xC0 && !old_text[2] && !old_text[3])
        facts.call_size = 2;
    // Without CALL, on a flash of a power of two of at most 8 KB that holds the code, the
    // program counter wraps at the flash: an RJMP/RCALL reaches every word (as ld lets it).
    const uint32_t flash = link.target.device ? link.target.device->flash_size : 0;
    if (facts.call_size == 1 && flash >= 2 && flash <= 0x2000 && (flash & (flash - 1)) == 0 && code_end <= flash)
        facts.wrap_words = flash / 2;
    // The compressor decodes transfers itself: each must reach what its relocation says (a
    // wrapped RJMP does only where the program counter wraps).
    for (const Transfer& t : transfers) {
        const bool has_next = t.place + 4 <= code_end;
        const uint16_t next = has_next ? codeWord(old_text, t.place - base + 2) : 0;
        if (avr::transferTarget(codeWord(old_text, t.place - base), next, t.place / 2, facts.wrap_words, has_next) !=
            int64_t(t.value / 2))
            return refuse("a transfer that reaches its target by wrapping around the flash");
    }
    // Mini procedures go after the code, and RCALL is all such a device has to reach them.
    if (facts.call_size == 1 && facts.wrap_words == 0 && re - rs > 2 * 2048)
        return refuse("code longer than an RCALL reaches (2K words) on a device without CALL");
    // The second words of two-word instructions: no code address may point there.
    std::vector<bool> second((re - rs) / 2);
    for (uint32_t a = rs; a + 1 < re;) {
        const uint16_t w = codeWord(old_text, a);
        // Without CALL/JMP such a word in the code is not an instruction the compressor knows.
        if (avr::isLongTransfer(w) && facts.call_size == 1) return refuse("a CALL or JMP word on a device without them");
        const bool two = avr::isTwoWord(w);
        if (two && a + 2 < re) second[(a + 2 - rs) / 2] = true;
        a += two ? 4 : 2;
    }
    for (const std::vector<uint32_t>* words : {&facts.entries, &facts.relocated})
        for (uint32_t w : *words)
            if (second[w - code_start / 2]) return refuse("a code address inside an instruction");

    // Code whose cycles may be counted stays as linked, byte for byte and cycle for cycle.
    for (const KeptRange& kept : keptWholeRanges(link, rs, re)) {
        facts.kept_whole.emplace_back((base + kept.start) / 2, (base + kept.end + 1) / 2);
        if (facts_out) facts_out->kept.push_back({base + kept.start, base + kept.end, kept.why});
        if (link.options.diag_level >= 1)
            std::fprintf(stderr, "Kept as linked: 0x%x-0x%x %s\n", base + kept.start, base + kept.end, kept.why.c_str());
    }

    // The pass works on a copy: the code stays as linked unless it succeeds.
    std::vector<uint8_t> words(old_text.begin() + rs, old_text.begin() + re);
    facts.text = CodeWords{words.data(), code_start / 2, (re - rs) / 2};
    facts.mode = link.options.compress_max ? CompressMode::MAX : CompressMode::PLAIN;
    facts.repeat = link.options.compress_max;
    facts.diag_level = link.options.diag_level;
    facts.listing_base = link.options.output_base;
    try {
        const CompressorResult result = run_compressor(facts);
        if (facts_out) {
            facts_out->mode = link.options.compress_max ? "max" : "plain";
            if (result.compressed && result.words_saved >= 1) describeCompression(result, *facts_out);
            else {
                facts_out->ran = true;
                facts_out->code_start = code_start;
                facts_out->code_end = code_end;
            }
        }
        if (!result.compressed || result.words_saved < 1) return;
        const CodeRegion& text = *result.text;
        const CodeRegion& compressed = *result.compressed_text;
        // The reduction of the whole code, shortened transfers included (the text-module
        // link's figure counts the abstraction alone).
        std::fprintf(stderr, "%d words before Code Compression, %d after. %d%% reduction.\n", int(text.size),
                     int(compressed.size), int((text.size - compressed.size) * 100u / text.size));
        const uint32_t new_re = rs + 2 * compressed.size;
        const uint32_t shrink = re - new_re;
        // Where each word of the code went (flash addresses), kept for the symbol table.
        CodeMove move;
        move.start = code_start;
        move.end = code_end;
        move.main_end = code_start + 2 * result.main_words;
        move.shrink = shrink;
        move.word_address.reserve((code_end - code_start) / 2 + 1);
        move.extent_address.reserve(result.extent.size());
        for (uint32_t e : result.extent) move.extent_address.push_back(code_start + 2 * e);
        // Where calls go for what the link enters (the relocations' and stubs' targets); any
        // other word, as a symbol nothing calls, is where its share of the code begins.
        std::vector<bool> entered(move.extent_address.size());
        for (uint32_t w : facts.entries) entered[w - code_start / 2] = true;
        for (uint32_t a = code_start, k = 0; a <= code_end; a += 2, ++k)
            move.word_address.push_back(a == code_end || entered[k] ? result.translate(a) : move.extent_address[k]);
        if (facts_out) {
            facts_out->entry_address = move.word_address;
            facts_out->extent_address = move.extent_address;
        }
        move.code_address.reserve(text.size);
        for (uint32_t o = 0; o < text.size; ++o) move.code_address.push_back(code_start + 2 * text.new_positions[o]);
        CompressionFacts described;
        if (!facts_out) describeCompression(result, described);
        for (const ReportProcedure& p : (facts_out ? *facts_out : described).procedures)
            if (!p.in_code && p.size) move.procedures.push_back({p.address, p.address + p.size});
        const auto moved = [&](uint32_t a) { return movedAddress(move, a); };
        std::vector<uint8_t> new_text(new_re);
        std::memcpy(new_text.data(), old_text.data(), rs);
        for (uint32_t k = 0; k < compressed.size; ++k) {
            const uint16_t w = compressed.word(k);
            new_text[rs + 2 * k] = uint8_t(w);
            new_text[rs + 2 * k + 1] = uint8_t(w >> 8);
        }
        // The stubs jump to the moved code; a gs() address that stays beyond 128 KB takes the
        // stub of its moved target.
        if (link.stubs.object >= 0) {
            const uint32_t stubs_offset = link.inputs.objects[size_t(link.stubs.object)].sections[1].offset;
            link.stubs.for_destination.clear();
            for (uint32_t slot = 0; slot < link.stubs.destinations.size(); ++slot) {
                link.stubs.destinations[slot] = moved(link.stubs.destinations[slot]);
                encodeStubJump(link.stubs.destinations[slot], &new_text[stubs_offset + 4 * slot]);
                link.stubs.for_destination.emplace(link.stubs.destinations[slot], base + stubs_offset + 4 * slot);
            }
        }
        // Every relocation into the moved code again, at its field's new place; in a provisional
        // layout one that still does not fit waits for the regions' check (provisional.h).
        if (link.provisional.active) {
            std::unordered_set<const Rela*> again;
            for (const Pending& p : pending) again.insert(p.rel);
            std::erase_if(link.provisional.deferred, [&](const DeferredRelocation& d) { return again.count(d.rel) != 0; });
            link.provisional.moved_from = link.provisional.deferred.size();
            link.provisional.relocating = true;
        }
        for (const Pending& p : pending) {
            InputObject& obj = link.inputs.objects[size_t(p.object)];
            const InputSection& in = obj.sections[size_t(p.section)];
            const elf::Section& s = obj.elf.sections[size_t(p.section)];
            const uint32_t width = relocWidth(p.rel->type);
            uint32_t place = p.place;
            uint8_t* field;
            if (in.out == OUT_TEXT && in_code(p.place)) {
                const uint32_t o = p.place / 2 - text.start_pc;
                if (!(text.records[o].flags3 & WI_RELOCATED) || (text.records[o].flags1 & WI_DELETED)) {
                    std::fputs("Internal Error - a relocated word left its place.\n", stderr);
                    throw CompressorAbort{};
                }
                place = code_start + 2 * text.new_positions[o];
                field = new_text.data() + (place - base);
            } else if (in.out == OUT_TEXT) {
                field = new_text.data() + (p.place - base);
            } else {
                field = contents[size_t(in.out)].data() + in.offset + p.rel->offset;
            }
            std::memcpy(field, s.data + p.rel->offset, width);
            applyRelocation(link, obj, p.section, *p.rel, field, place, moved(p.value));
        }
        link.provisional.relocating = false;
        if (anyErrors(link)) throw CompressorAbort{};
        // Symbols, input sections and the load address of .data follow the code.
        for (Global& g : link.symbols.globals) {
            if (!flashGlobal(g, statements, link.inputs.objects)) continue;
            const uint32_t address = moved(g.address);
            g.size = movedSize(move, g.address, g.size);
            g.address = address;
            if (g.state == SCRIPT) {
                g.value = address;
                link.symbols.script_symbols[g.name] = address;
            }
        }
        for (auto [o, i] : text_out.inputs) {
            InputSection& in = link.inputs.objects[size_t(o)].sections[size_t(i)];
            in.linked_offset = in.offset;
            if (in.offset < rs) continue;
            // A section's share of the new code, as a symbol's (movedSize); the one that ends
            // the code holds the mini procedures too.
            const auto share = [&](uint32_t a) {
                return a < code_end ? move.extent_address[(a - code_start) / 2] : moved(a);
            };
            const uint32_t start = share(base + in.offset) - base;
            in.size = share(base + in.offset + in.size) - base - start;
            in.offset = start;
        }
        text_out.size = new_re;
        link.layout.outs[OUT_DATA].lma -= shrink;
        link.layout.outs[OUT_DATA].full_lma -= shrink;
        contents[OUT_TEXT] = std::move(new_text);
        link.code_move = std::move(move);
    } catch (const CompressorAbort&) {
        link.provisional.relocating = false;
        error("Code Compressor optimizer not run");
    }
}

uint32_t movedAddress(const CodeMove& move, uint32_t address) {
    if (move.word_address.empty() || address < move.start) return address;
    if (address <= move.end) return move.word_address[(address - move.start) / 2];
    return address - move.shrink;
}

// A symbol's new extent is its old range's share of the new code (the old order is kept, so
// the shares tile the code), from where it is entered now to the share's end. A symbol
// entered in shared code (another copy's identical tail, or a mini procedure of a later pass)
// has size 0: no code of its own begins where it is entered.
uint32_t movedSize(const CodeMove& move, uint32_t address, uint32_t size) {
    if (size == 0 || move.word_address.empty() || address < move.start || address >= move.end) return size;
    const uint32_t end = address + size;
    const uint32_t entry = movedAddress(move, address);
    const uint32_t first = move.extent_address[(address - move.start) / 2];
    const uint32_t last = end <= move.end ? move.extent_address[(end - move.start) / 2] : end - move.shrink;
    return entry >= first && entry < last ? last - entry : 0;
}

}  // namespace elf
