// Which code of an ELF link the Code Compressor leaves exactly as linked: code whose cycles
// may be counted by hand (assembler objects), by the compiler (its delay loops) or by the
// user's say (--no-compress globs).
#include "linker/elf/kept_whole.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>

#include "linker/common/avr_transfer.h"

namespace elf {

bool compiledObject(const Object& obj) {
    for (const Section& s : obj.sections) {
        if (s.name != ".comment" || !s.data) continue;
        const std::string_view text(reinterpret_cast<const char*>(s.data), s.size);
        if (text.find("GCC: ") != std::string_view::npos || text.find("clang version") != std::string_view::npos)
            return true;
    }
    return false;
}

bool toolchainRuntime(const Object& obj) {
    static const char* const archives[] = {"libgcc.a", "libc.a", "libm.a", "libprintf_*.a", "libscanf_*.a", "libat*.a"};
    const std::string& path = obj.archive.empty() ? obj.name : obj.archive;
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (obj.archive.empty()) return fnmatch("crt*.o", base.c_str(), 0) == 0;
    for (const char* pattern : archives)
        if (fnmatch(pattern, base.c_str(), 0) == 0) return true;
    return false;
}

namespace {

bool isDec(uint16_t w) { return (w & 0xFE0F) == 0x940A; }
bool isSbiwOne(uint16_t w) { return (w & 0xFF00) == 0x9700 && ((w & 0x000F) | (w >> 2 & 0x0030)) == 1; }
bool isSubiOne(uint16_t w) { return (w & 0xF000) == 0x5000 && ((w & 0x000F) | (w >> 4 & 0x00F0)) == 1; }
bool isSbciZero(uint16_t w) { return (w & 0xF000) == 0x4000 && ((w & 0x000F) | (w >> 4 & 0x00F0)) == 0; }
bool isBrne(uint16_t w) { return (w & 0xFC07) == 0xF401; }

bool matches(const std::string& glob, const std::string& name) {
    return fnmatch(glob.c_str(), name.c_str(), 0) == 0;
}
bool anyMatches(const std::vector<std::string>& globs, const std::string& name) {
    for (const std::string& glob : globs)
        if (matches(glob, name)) return true;
    return false;
}

// The names an object answers to: its path ("dir/main.o", "dir/libc.a(printf.o)"), the
// last part of it and, for an archive member, the member's own name.
bool objectNamed(const std::vector<std::string>& globs, const Object& obj) {
    const std::string& full = obj.name;
    const size_t slash = full.find_last_of('/', full.find('(') == std::string::npos ? std::string::npos : full.find('('));
    const std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
    std::string member;
    if (!obj.archive.empty() && full.size() > obj.archive.size() + 2 && full.back() == ')')
        member = full.substr(obj.archive.size() + 1, full.size() - obj.archive.size() - 2);
    for (const std::string& glob : globs)
        if (matches(glob, full) || matches(glob, base) || (!member.empty() && matches(glob, member))) return true;
    return false;
}

// A function symbol that covers bytes of its section.
struct FunctionSpan {
    uint32_t start, end;  // section offsets
    uint32_t symbol;
};

// The words of the frame set-up avr-gcc opens a function with, from words[k]: the pushes, the
// frame pointer read from SP and lowered, SP written back with interrupts off (SREG saved), an
// interrupt handler's clearing of r1, and -mcall-prologues' jump to __prologue_saves__.
size_t frameSetUpWords(const uint16_t* words, size_t count, size_t k) {
    const auto io = [](uint16_t w) { return (w >> 5 & 0x30) | (w & 0xF); };
    const auto stack_io = [&](uint16_t w) { return io(w) >= 0x3D && io(w) <= 0x3F; };  // SPL, SPH, SREG
    const size_t first = k;
    while (k < count) {
        const uint16_t w = words[k];
        const bool push = (w & 0xFE0F) == 0x920F;
        const bool in_out = ((w & 0xF800) == 0xB000 || (w & 0xF800) == 0xB800) && stack_io(w);
        const bool frame = (w & 0xFF30) == 0x9720 || (w & 0xF0F0) == 0x50C0 || (w & 0xF0F0) == 0x40D0;  // SBIW/SUBI r28, SBCI r29
        if (push || in_out || frame || w == 0x94F8 /* CLI */ || w == 0x2411 /* CLR r1 */) {
            ++k;
            continue;
        }
        // LDI r26, r27, r30, r31 and the jump to __prologue_saves__.
        static const uint16_t prologue_ldi[4] = {0xE0A0, 0xE0B0, 0xE0E0, 0xE0F0};
        size_t n = 0;
        while (n < 4 && k + n < count && (words[k + n] & 0xF0F0) == prologue_ldi[n]) ++n;
        if (n == 4 && k + 4 < count) {
            const uint16_t jump = words[k + 4];
            if ((jump & 0xF000) == 0xC000) k += 5;
            else if ((jump & 0xFE0E) == 0x940C && k + 5 < count) k += 6;
            else break;
            continue;
        }
        break;
    }
    return k - first;
}

}  // namespace

bool delayIdiomAt(const uint16_t* words, size_t count, size_t k) {
    if (k >= count) return false;
    const uint16_t w = words[k];
    if (w == 0x0000 || w == avr::RJMP) return true;  // NOP, RJMP .+0: one and two cycles
    if (!isBrne(w) || avr::branchOffset(w) >= 0) return false;
    const int64_t top = int64_t(k) + 1 + avr::branchOffset(w);
    if (top < 0) return false;
    const size_t body = k - size_t(top);
    const uint16_t* loop = words + top;
    if (body == 1) return isDec(loop[0]) || isSbiwOne(loop[0]);
    if (body < 2 || body > 4 || !isSubiOne(loop[0])) return false;
    for (size_t i = 1; i < body; ++i)
        if (!isSbciZero(loop[i])) return false;
    return true;
}

std::vector<KeptRange> keptWholeRanges(const LinkContext& link, uint32_t code_start, uint32_t code_end) {
    const ElfLinkRequest& options = link.options;
    const std::vector<uint8_t>& flash = link.contents[OUT_TEXT];
    std::vector<KeptRange> kept;
    const auto keep = [&](uint32_t start, uint32_t end, std::string why) {
        start = std::max(start, code_start);
        end = std::min(end, code_end);
        if (start < end) kept.push_back({start, end, std::move(why)});
    };
    std::vector<uint16_t> words;
    std::vector<FunctionSpan> functions;
    // Each object's symbols by section, made when one of its sections is first looked at.
    std::vector<std::vector<std::vector<uint32_t>>> symbols_of(link.inputs.objects.size());
    for (auto [o, i] : link.layout.outs[OUT_TEXT].inputs) {
        if (i < 0) continue;
        const InputObject& obj = link.inputs.objects[size_t(o)];
        const InputSection& in = obj.sections[size_t(i)];
        if (in.offset < code_start || in.size == 0 || in.offset + in.size > flash.size()) continue;
        const std::string& section_name = obj.elf.sections[size_t(i)].name;
        const auto where = [&](const char* why) { return obj.elf.name + ": " + section_name + ": " + why; };
        const uint32_t in_end = in.offset + in.size;
        if (!options.compress_asm && !compiledObject(obj.elf) && !toolchainRuntime(obj.elf)) {
            keep(in.offset, in_end, where("assembler source"));
            continue;
        }
        if (objectNamed(options.no_compress, obj.elf) || anyMatches(options.no_compress, section_name)) {
            keep(in.offset, in_end, where("--no-compress"));
            continue;
        }
        // The functions of this section; a named one is kept, and so is one with a delay.
        functions.clear();
        std::vector<std::vector<uint32_t>>& by_section = symbols_of[size_t(o)];
        if (by_section.empty()) {
            by_section.resize(obj.elf.sections.size());
            for (uint32_t s = 1; s < obj.elf.symbols.size(); ++s) {
                const Symbol& sym = obj.elf.symbols[s];
                if (sym.shndx < by_section.size() && (sym.type() == STT_FUNC || sym.type() == STT_NOTYPE))
                    by_section[sym.shndx].push_back(s);
            }
        }
        for (const uint32_t s : by_section[size_t(i)]) {
            const Symbol& sym = obj.elf.symbols[s];
            const bool named = anyMatches(options.no_compress, sym.name);
            if (sym.type() == STT_FUNC && sym.size) {
                functions.push_back({sym.value, sym.value + sym.size, s});
                if (named) keep(in.offset + sym.value, in.offset + sym.value + sym.size, where(("--no-compress " + sym.name).c_str()));
            } else if (named) {
                keep(in.offset, in_end, where(("--no-compress " + sym.name).c_str()));  // a label: its whole section
            }
        }
        std::sort(functions.begin(), functions.end(), [](const FunctionSpan& a, const FunctionSpan& b) { return a.start < b.start; });
        words.resize(in.size / 2);
        for (size_t k = 0; k < words.size(); ++k)
            words[k] = uint16_t(flash[in.offset + 2 * k] | flash[in.offset + 2 * k + 1] << 8);
        // With the lines kept, a debugger reads each function's frame from its set-up, which
        // therefore stays as the compiler wrote it.
        if (options.compress_keep_lines)
            for (const FunctionSpan& f : functions) {
                if (f.start % 2 || f.end > in.size) continue;
                const size_t length = frameSetUpWords(words.data(), f.end / 2, f.start / 2);
                if (length) keep(in.offset + f.start, in.offset + f.start + uint32_t(2 * length), where("frame set-up"));
            }
        for (size_t k = 0, next = 0; k < words.size(); k = next) {
            next = k + (avr::isTwoWord(words[k]) ? 2 : 1);
            if (!delayIdiomAt(words.data(), words.size(), k)) continue;
            const uint32_t at = uint32_t(2 * k);
            // The innermost function that holds it (the last one starting at or before it).
            auto f = std::upper_bound(functions.begin(), functions.end(), at,
                                      [](uint32_t a, const FunctionSpan& span) { return a < span.start; });
            while (f != functions.begin() && !(at < (f - 1)->end)) --f;
            if (f == functions.begin()) {
                keep(in.offset, in_end, where("a cycle-exact delay outside any function"));
                break;
            }
            --f;
            keep(in.offset + f->start, in.offset + f->end, where(("a cycle-exact delay in " + obj.elf.symbols[f->symbol].name).c_str()));
            next = std::max<size_t>(next, f->end / 2);  // the rest of this function is kept already
        }
    }
    std::sort(kept.begin(), kept.end(), [](const KeptRange& a, const KeptRange& b) { return a.start < b.start; });
    return kept;
}

}  // namespace elf
