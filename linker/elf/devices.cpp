// Device table and avr-gcc's directory layout for the ELF link (see elfdevices.h).
#include "linker/elf/devices.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>

namespace {

// Sizes from the device headers of avr-libc; the data start from gcc-avr's device specs.
const ElfDevice devices[] = {
    {"atmega328p", "avr5", 32768, 0x100, 2048, 1024, true},
    {"atmega328", "avr5", 32768, 0x100, 2048, 1024, true},
    {"atmega168p", "avr5", 16384, 0x100, 1024, 512, true},
    {"atmega168", "avr5", 16384, 0x100, 1024, 512, true},
    {"atmega88p", "avr4", 8192, 0x100, 1024, 512, true},
    {"atmega88", "avr4", 8192, 0x100, 1024, 512, true},
    {"atmega48p", "avr4", 4096, 0x100, 512, 256, true},
    {"atmega48", "avr4", 4096, 0x100, 512, 256, true},
    {"atmega8", "avr4", 8192, 0x60, 1024, 512, false},
    {"atmega8a", "avr4", 8192, 0x60, 1024, 512, false},
    {"atmega16", "avr5", 16384, 0x60, 1024, 512, false},
    {"atmega32", "avr5", 32768, 0x60, 2048, 1024, false},
    {"atmega64", "avr5", 65536, 0x100, 4096, 2048, true},
    {"atmega644p", "avr5", 65536, 0x100, 4096, 2048, true},
    {"atmega32u4", "avr5", 32768, 0x100, 2560, 1024, true},
    {"atmega16u2", "avr35", 16384, 0x100, 512, 512, true},
    {"atmega128", "avr51", 131072, 0x100, 4096, 4096, true},
    {"atmega1284p", "avr51", 131072, 0x100, 16384, 4096, true},
    {"atmega2560", "avr6", 262144, 0x200, 8192, 4096, true},
    {"atmega2561", "avr6", 262144, 0x200, 8192, 4096, true},
    {"attiny85", "avr25", 8192, 0x60, 512, 512, false},
    {"attiny45", "avr25", 4096, 0x60, 256, 256, false},
    {"attiny2313", "avr25", 2048, 0x60, 128, 128, false},
    // The reduced tiny core (avrtiny.x): RAM from 0x40, no EEPROM.
    {"attiny4", "avrtiny", 512, 0x40, 32, 0, false},
    {"attiny5", "avrtiny", 512, 0x40, 32, 0, false},
    {"attiny9", "avrtiny", 1024, 0x40, 32, 0, false},
    {"attiny10", "avrtiny", 1024, 0x40, 32, 0, false},
    {"attiny20", "avrtiny", 2048, 0x40, 128, 0, false},
    {"attiny40", "avrtiny", 4096, 0x40, 256, 0, false},
};

std::string lower(std::string text) {
    // The cast matters: tolower is undefined for a negative char other than EOF.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// The highest-versioned directory under /usr/lib/gcc/avr (versions compared numerically).
std::string gccDirectory() {
    // The override is returned as it stands, without a look at the disk; an empty variable counts
    // as unset.
    if (const char* dir = std::getenv("BKW_AVR_GCC_DIR"); dir && *dir) return dir;
    const std::string root = "/usr/lib/gcc/avr";
    DIR* d = opendir(root.c_str());
    if (!d) return root + "/5.4.0";
    std::string best;
    std::vector<long> best_key;
    while (dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        // Passes over ".", ".." and whatever else does not start with a digit.
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        std::vector<long> key;
        const char* p = name.c_str();
        while (*p) {
            char* end;
            // Each number is read up to the first other character, which is then skipped: "5.4.0"
            // gives 5, 4, 0. Where no digit follows, strtol yields 0 without advancing, and the
            // skip still moves on, so the loop ends.
            key.push_back(std::strtol(p, &end, 10));
            p = *end ? end + 1 : end;
        }
        // Vectors compare number by number, so 10.2.0 beats 9.3.0, which would win as text. Of
        // equal keys the first one read stays.
        if (best.empty() || key > best_key) {
            best = name;
            best_key = key;
        }
    }
    closedir(d);
    return best.empty() ? root + "/5.4.0" : root + "/" + best;
}

namespace {

// The text of avr-gcc's device-specs file for a device, empty when there is none.
std::string readSpec(const std::string& name) {
    // The name becomes part of a file path, so a slash or dot in it counts as having no specs
    // file.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};  // no paths
    FILE* file = std::fopen((gccDirectory() + "/device-specs/specs-" + name).c_str(), "r");
    if (!file) return {};
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    return text;
}

// "*key:\n\tvalue" of a device-specs text.
std::string specValue(const std::string& text, const std::string& key) {
    // The leading newline ties the key to the start of a line, so a key on the very first line of
    // the text is not found.
    size_t at = text.find("\n" + key + ":\n");
    if (at == std::string::npos) return {};
    // The 3 covers the two newlines and the colon around the key; the value then runs to the end
    // of its line, its leading tab included.
    at += key.size() + 3;
    size_t end = text.find('\n', at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

// The pointer is into the static table, so it stays valid for the whole run and is not the
// caller's to free.
const ElfDevice* findElfDevice(const std::string& name) {
    const std::string wanted = lower(name);
    for (const ElfDevice& device : devices)
        if (wanted == device.name) return &device;
    return nullptr;
}

bool elfDeviceFromSpecs(const std::string& wanted, ElfDevice& device, std::string& name, std::string& arch) {
    // Set before any check, so the caller's name is overwritten even when the result is false.
    name = lower(wanted);
    const std::string text = readSpec(name);
    if (text.empty()) return false;
    // "*asm_arch:\n\t-mmcu=avr5" and "*link_data_start:\n\t-Tdata 0x800100" (or nothing).
    auto valueAfter = [&](const std::string& key) { return specValue(text, key); };
    const std::string asm_arch = valueAfter("*asm_arch");
    const size_t mmcu = asm_arch.find("-mmcu=");
    if (mmcu == std::string::npos) return false;
    // Takes all after the 6 characters of "-mmcu=" to the line's end. Only trailing space is
    // trimmed, so any further option there would make the comparison with the cores fail.
    arch = asm_arch.substr(mmcu + 6);
    while (!arch.empty() && std::isspace(static_cast<unsigned char>(arch.back()))) arch.pop_back();
    // The cores whose layout bkwlink knows (all but avrxmega3).
    static const char* const cores[] = {"avr2",      "avr25",     "avr3",      "avr31",     "avr35",
                                        "avr4",      "avr5",      "avr51",     "avr6",      "avrxmega2",
                                        "avrxmega4", "avrxmega5", "avrxmega6", "avrxmega7", "avrtiny"};
    bool known = false;
    for (const char* core : cores) known = known || arch == core;
    if (!known) return false;
    const std::string data_start = valueAfter("*link_data_start");
    const size_t tdata = data_start.find("-Tdata");
    // The device points into the caller's name and arch strings: both must outlive it and stay
    // unchanged. Without -Tdata the RAM start stays 0 and the flag is false.
    device = ElfDevice{name.c_str(), arch.c_str(), 0, 0, 0, 0, tdata != std::string::npos};
    // Base 0 lets strtoul accept the 0x prefix after skipping the blank. The mask drops the offset
    // that ld addresses give the data space: 0x800100 becomes 0x100, the form the table uses.
    if (tdata != std::string::npos) device.ram_start = uint32_t(std::strtoul(data_start.c_str() + tdata + 6, nullptr, 0)) & 0xFFFF;
    return true;
}

std::string knownElfDevices() {
    std::string text;
    for (const ElfDevice& device : devices) {
        if (!text.empty()) text += ", ";
        text += device.name;
    }
    return text;
}

std::string elfMultilib(const std::string& device, const std::string& arch) {
    // "%<msp8" takes the option away; "-msp8" adds it.
    const bool tiny_stack = specValue(readSpec(lower(device)), "*self_spec").find("-msp8") != std::string::npos;
    // A device without a specs file yields an empty text, so it lands here too and gets the plain
    // architecture directory.
    if (!tiny_stack) return arch;
    // avr2 has no directory of its own, so nothing goes before its tiny-stack; avr25 gives
    // "avr25/tiny-stack".
    return arch == "avr2" ? "tiny-stack" : arch + "/tiny-stack";
}

std::vector<std::string> elfLibraryDirectories(const std::string& arch) {
    const std::string gcc = gccDirectory();
    std::string libc = "/usr/lib/avr/lib";
    if (const char* dir = std::getenv("BKW_AVR_LIBC_DIR"); dir && *dir) libc = dir;
    // avr2 is the default multilib: its files live in the roots themselves.
    if (arch == "avr2") return {gcc, libc};
    // The specific directories come before the roots, so a multilib's own file is found ahead of
    // the default one. "tiny-stack" of avr2 takes this path as well.
    return {gcc + "/" + arch, libc + "/" + arch, gcc, libc};
}

uint32_t defaultDataOrigin(const std::string& arch) {
    if (arch == "avr6") return 0x800200;
    if (arch == "avr51") return 0x800100;
    if (arch == "avrtiny") return 0x800040;
    // rfind with position 0 can only match at the start, which makes this a prefix test covering
    // each avrxmega core.
    if (arch.rfind("avrxmega", 0) == 0) return 0x802000;
    // avr5 ends here too, although the atmega328p's RAM starts at 0x100; its table row has
    // data_start_given set for that reason.
    return 0x800060;
}
