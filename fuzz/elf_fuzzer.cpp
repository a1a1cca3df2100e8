// The ELF link: reader, archive pulling, resolution, layout, relocation and the outputs.
// Input: one option byte (bits: --gc-sections, --elf, first part is an archive,
// --print-memory-usage, -O, --compress=max, an ATmega2560 without start-up files and default
// libraries (linker stubs), ld's --section-start, --wrap, --defsym and --relax), then ELF objects (or an ar archive first) separated by "\n%%\n"
// lines; only the given files take part. With the last bit, a first part that starts with "--"
// gives those ld options instead of the fixed ones, one a line (at most eight; other lines are
// left out), so that their values are fuzzed too.
#include <algorithm>

#include "fuzz/harness.h"

namespace {

std::vector<std::string> ldOptions(std::string_view text) {
    std::vector<std::string> options;
    while (!text.empty() && options.size() < 8) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        for (std::string_view kind : {"--section-start=", "--defsym=", "--wrap=", "--relax"})
            if (line.substr(0, kind.size()) == kind) options.emplace_back(line);
    }
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    std::vector<std::string_view> parts = fuzz::splitParts(data + 1, size - 1);
    if (parts.size() > 8) return 0;

    fuzz::Sandbox sandbox;
    std::vector<std::string> args{"-o", "out"};
    if (options & 0x01) args.push_back("--gc-sections");
    if (options & 0x02) args.push_back("--elf");
    if (options & 0x08) args.push_back("--print-memory-usage");
    if (options & 0x10) args.push_back("-O");
    if (options & 0x20) args.push_back("--compress=max");
    if (options & 0x40) {
        args.push_back("--mcu=atmega2560");
        args.push_back("--no-startfiles");
        args.push_back("--no-default-libs");
    }
    if ((options & 0x80) && parts.size() > 1 && parts[0].substr(0, 2) == "--") {
        for (std::string& option : ldOptions(parts[0])) args.push_back(std::move(option));
        parts.erase(parts.begin());
    } else if (options & 0x80) {
        // ld's options: a moved .text, an orphan at an address, a wrapped and a defined symbol,
        // relaxation.
        args.push_back("--relax");
        args.push_back("--section-start=.text=0x100");
        args.push_back("--section-start=.mysec=0x2000");
        args.push_back("--wrap=putchar");
        args.push_back("--defsym=entry=main+2");
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string name = (i == 0 && (options & 0x04)) ? "lib0.a" : "m" + std::to_string(i) + ".o";
        fuzz::writeFile(name, parts[i]);
        args.push_back(name);
    }
    // An archive is searched where it stands: put it last so the objects' references reach it.
    if (options & 0x04) {
        args.push_back(args[args.size() - parts.size()]);
        args.erase(args.end() - long(parts.size()) - 1);
    }
    if (fuzz::link(args) == 0) {
        fuzz::checkHexFile("out.hex");
        fuzz::checkHexFile("out.eep", false);
    }
    return 0;
}
