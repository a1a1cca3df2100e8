// The devices an ELF link knows by name (--mcu=): core architecture, memory sizes and the
// data start that avr-gcc's device specs pass to ld, and the directories where avr-gcc keeps
// the start-up objects and libraries for an architecture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ElfDevice {
    const char* name;
    const char* arch;        // "avr5": the multilib directory and the ldscript's name
    uint32_t flash_size;     // bytes
    uint32_t ram_start;      // data address of the first SRAM byte (0x60, 0x100, 0x200)
    uint32_t ram_size;       // bytes of SRAM
    uint32_t eeprom_size;    // bytes
    bool data_start_given;   // the device-specs file passes -Tdata (else the script's default)
};

// The device named (case-insensitive), or null.
const ElfDevice* findElfDevice(const std::string& name);
// A device not in the table, from avr-gcc's device-specs file (<gcc>/device-specs/specs-<name>):
// its architecture and data start. The sizes stay 0: the link takes them from the start-up
// object's region symbols. The name and architecture texts live in `name` and `arch`.
// False when there is no device-specs file or its core is not one the layout knows (the classic
// cores and the reduced tiny core).
bool elfDeviceFromSpecs(const std::string& wanted, ElfDevice& device, std::string& name, std::string& arch);
// All known devices, for messages.
std::string knownElfDevices();

// avr-gcc's library directories for a multilib directory (elfMultilib), in its search order:
// <gcc>/<arch>, <avr-libc>/<arch>, <gcc>, <avr-libc>. <gcc> is /usr/lib/gcc/avr/<version>
// (the highest version present), <avr-libc> is /usr/lib/avr/lib. BKW_AVR_GCC_DIR and
// BKW_AVR_LIBC_DIR replace the two roots.
std::vector<std::string> elfLibraryDirectories(const std::string& arch);
// <gcc> above: where avr-gcc keeps its libgcc, device specs and LTO plugin.
std::string gccDirectory();
// avr-gcc's multilib directory for a device: its architecture, or <arch>/tiny-stack
// ("tiny-stack" for avr2) when the device-specs file adds -msp8 (8-bit stack pointer devices).
std::string elfMultilib(const std::string& device, const std::string& arch);

// The script's default data origin for an architecture (0x800060 on the classic cores).
uint32_t defaultDataOrigin(const std::string& arch);
