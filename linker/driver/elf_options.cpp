// Option scan of the ELF link (see elfdriver.h). The long options are the extension
// namespace; -o, -l, -L and -m mean what they mean in a text-module link.
#include "linker/driver/elf_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "linker/elf/link.h"
#include "linker/text/inputs.h"
#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"

namespace {

// Input kinds by their first bytes: ELF ("\x7fELF") or GNU ar ("!<arch>\n").
// The file is read whole and its bytes kept for the text link (lkinput), which would read
// it anyway: so each input is still read once.
bool looksLikeElfInput(const std::string& path) {
    const std::string* bytes = prereadFile(path);
    if (!bytes) return false;
    const size_t got = std::min<size_t>(bytes->size(), 8);
    const char* head = bytes->data();
    if (got >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) return true;
    return got == 8 && std::memcmp(head, "!<arch>\n", 8) == 0;
}

// The base name for outputs: the extension is cut only inside the last path component.
std::string outputBase(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) return path;
    return path.substr(0, dot);
}

// ld reads a section start as hexadecimal, with or without "0x".
bool parseHexAddress(const std::string& text, uint32_t& address) {
    size_t pos = text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0 ? 2 : 0;
    if (pos == text.size()) return false;
    uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        value = value * 16 + uint64_t(digit);
        if (value > 0xFFFFFFFFu) return false;
    }
    address = uint32_t(value);
    return true;
}

}  // namespace

bool runElfLinkIfWanted(const std::vector<std::string>& args, int& status) {
    bool wanted = false;
    for (size_t i = 1; i < args.size() && !wanted; ++i) wanted = args[i].rfind("--mcu=", 0) == 0;
    for (size_t i = 1; i < args.size() && !wanted; ++i) {
        const std::string& arg = args[i];
        wanted = !arg.empty() && arg[0] != '-' && looksLikeElfInput(arg);
    }
    if (!wanted) return false;
    dropPreread();  // the ELF link reads its inputs its own way

    ElfLinkRequest request;
    status = 1;
    bool bad = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](size_t prefix) -> std::string {
            if (arg.size() > prefix) return arg.substr(prefix);
            if (i + 1 < args.size()) return args[++i];
            reportError("option %s needs a value", arg.c_str());
            bad = true;
            return {};
        };
        if (arg.rfind("--mcu=", 0) == 0) request.mcu = arg.substr(6);
        else if (arg == "--gc-sections") request.gc_sections = true;
        else if (arg.rfind("--undefined=", 0) == 0) request.undefined.push_back(arg.substr(12));
        else if (arg.rfind("--wrap=", 0) == 0 && arg.size() > 7) request.wraps.push_back(arg.substr(7));
        else if (arg.rfind("--section-start=", 0) == 0 || arg.rfind("--Ttext=", 0) == 0 ||
                 arg.rfind("--Tdata=", 0) == 0 || arg.rfind("--Tbss=", 0) == 0) {
            std::string section, address_text;
            if (arg[2] == 's') {
                const std::string text = arg.substr(16);
                const size_t eq = text.rfind('=');
                if (eq != std::string::npos && eq > 0) {
                    section = text.substr(0, eq);
                    address_text = text.substr(eq + 1);
                }
            } else {
                const size_t eq = arg.find('=');
                section = "." + arg.substr(3, eq - 3);
                address_text = arg.substr(eq + 1);
            }
            uint32_t address = 0;
            if (section.empty() || !parseHexAddress(address_text, address)) {
                reportError("%s needs a section and a hexadecimal address, as in --section-start=.text=0x7000",
                            arg.c_str());
                bad = true;
            } else {
                request.section_starts.emplace_back(section, address);
            }
        }
        else if (arg.rfind("--defsym=", 0) == 0) {
            const std::string text = arg.substr(9);
            const size_t eq = text.find('=');
            if (eq == 0 || eq == std::string::npos || eq + 1 == text.size()) {
                reportError("--defsym needs <symbol>=<expression>, not '%s'", text.c_str());
                bad = true;
            } else {
                request.defsyms.emplace_back(text.substr(0, eq), text.substr(eq + 1));
            }
        }
        else if (arg == "--no-startfiles") request.no_startfiles = true;
        else if (arg == "--no-default-libs") request.no_default_libs = true;
        else if (arg == "--elf") request.write_elf = true;
        else if (arg == "--print-memory-usage") request.print_memory_usage = true;
        else if (arg == "--time-phases") settings.time_phases = true;  // printed by the driver at the end
        else if (arg == "-O") request.compress = true;
        else if (arg == "--compress=max") request.compress = request.compress_max = true;
        else if (arg == "-m") continue;  // the map is always written
        else if (arg.rfind("-o", 0) == 0) {
            const std::string name = value(2);
            request.output_base = outputBase(name);
            // "-o app.elf" asks for the executable by its name.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".elf") == 0 && request.output_base + ".elf" == name)
                request.write_elf = true;
        }
        else if (arg.rfind("-L", 0) == 0) request.library_dirs.push_back(value(2));
        else if (arg.rfind("-l", 0) == 0 && arg.size() > 2) {
            ElfLinkInput library;
            library.kind = ElfLinkInput::LIBRARY;
            library.name.assign(arg, 2);
            request.inputs.push_back(std::move(library));
        }
        else if (!arg.empty() && arg[0] != '-') {
            request.inputs.push_back({ElfLinkInput::FILE_NAME, arg});
            if (request.output_base.empty()) request.output_base = outputBase(arg);
        } else {
            reportError("option '%s' is not available in an ELF link (--mcu or ELF input)", arg.c_str());
            bad = true;
        }
    }
    if (bad) return true;
    if (request.output_base.empty()) request.output_base.assign(1, 'a');  // as ld's a.out
    if (request.mcu.empty()) {
        // ELF input without a device: only what the command line names.
        request.no_startfiles = true;
        request.no_default_libs = true;
    }
    status = runElfLink(request);
    return true;
}
