// The target of an ELF link (see target.h).
#include "linker/elf/target.h"

#include <cstdlib>


namespace elf {

uint32_t textRegionLength(const std::string& arch) {
    if (arch == "avr3" || arch == "avr31" || arch == "avr5" || arch == "avr51") return 128 * 1024;
    if (arch == "avr35") return 64 * 1024;
    if (arch == "avr6" || arch.rfind("avrxmega", 0) == 0) return 1024 * 1024;
    if (arch == "avrtiny") return 4 * 1024;
    return 8 * 1024;
}

// e_flags' architecture number (EF_AVR_MACH) of an architecture name, and its place in the
// order in which the classic cores include each other (avr2 code runs on an avr5).
uint32_t archNumber(const std::string& arch) {
    if (arch.rfind("avrxmega", 0) == 0) return 100 + uint32_t(std::atoi(arch.c_str() + 8));
    if (arch == "avrtiny") return 100;
    return uint32_t(std::atoi(arch.c_str() + 3));
}
std::string archName(uint32_t number) {
    if (number == 100) return "avrtiny";
    if (number > 100) return "avrxmega" + std::to_string(number - 100);
    return "avr" + std::to_string(number);
}
namespace {
int archRank(uint32_t number) {
    static const uint32_t order[] = {1, 2, 25, 3, 31, 35, 4, 5, 51};
    for (int i = 0; i < 9; ++i)
        if (order[i] == number) return i;
    return -1;  // avr6, tiny and xmega go only with themselves
}
}  // namespace

bool archCompatible(uint32_t object, uint32_t output) {
    if (object == output || object == 0) return true;
    const int a = archRank(object), b = archRank(output);
    return a >= 0 && b >= 0 && a <= b;
}

namespace {

// ld's command line says it all: the emulation is the architecture and -Tdata the data start;
// the device (from the start-up object or -l<mcu>) gives only its sizes. Only -L directories
// are searched.
void selectLdTarget(LinkContext& link) {
    auto& target = link.target;
    const ElfLinkRequest& options = link.options;
    if (!options.emulation.empty()) target.arch = options.emulation;
    else if (!target.device) target.arch = "avr2";  // ld's default emulation
    uint32_t data_start = 0;
    bool data_given = false;
    for (const auto& [section, start] : options.section_starts)
        if (section == ".data") {
            data_start = start;
            data_given = true;
        }
    if (target.device) {
        if (target.device != &target.spec_device) target.spec_device = *target.device;
        target.spec_device.arch = target.arch.c_str();
        target.spec_device.data_start_given = data_given;
        if (data_given) target.spec_device.ram_start = data_start & 0xFFFF;
        target.device = &target.spec_device;
    }
    target.data_origin = data_given ? data_start : defaultDataOrigin(target.arch);
    link.stubs.enabled = target.arch == "avr6" || target.arch == "avrxmega6" || target.arch == "avrxmega7";
}

}  // namespace

bool selectDevice(LinkContext& link) {
    auto& target = link.target;
    if (!link.options.mcu.empty()) {
        target.device = findElfDevice(link.options.mcu);
        if (!target.device &&
            elfDeviceFromSpecs(link.options.mcu, target.spec_device, target.spec_name, target.spec_arch)) {
            target.spec_device.name = target.spec_name.c_str();
            target.spec_device.arch = target.spec_arch.c_str();
            target.device = &target.spec_device;
        }
        if (!target.device) {
            error("unknown device '" + link.options.mcu + "' for --mcu (not in the table, and no avr-gcc device-specs file " +
                  "for a core of the default layout); known: " + knownElfDevices());
            return false;
        }
        target.arch = target.device->arch;
        link.stubs.enabled = target.arch == "avr6" || target.arch == "avrxmega6" || target.arch == "avrxmega7";
        target.data_origin =
            target.device->data_start_given ? 0x800000 + target.device->ram_start : defaultDataOrigin(target.arch);
    } else {
        target.arch = "avr2";
        target.data_origin = defaultDataOrigin(target.arch);
    }
    for (const std::string& dir : link.options.library_dirs) target.search_dirs.push_back(dir);
    if (link.options.ld_mode) {
        selectLdTarget(link);
        return true;
    }
    if (target.device)
        for (const std::string& dir : elfLibraryDirectories(elfMultilib(target.device->name, target.arch)))
            target.search_dirs.push_back(dir);
    return true;
}

}  // namespace elf
