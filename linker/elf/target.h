// The target of an ELF link: the device (--mcu) with its architecture, data start and
// library directories, and what the architectures' numbers say about each other.
#pragma once
#include <cstdint>
#include <string>

#include "linker/elf/context.h"

namespace elf {

// The text region's length in ld's script for the architecture.
uint32_t textRegionLength(const std::string& arch);
// e_flags' architecture number (EF_AVR_MACH) of an architecture name, and back.
uint32_t archNumber(const std::string& arch);
std::string archName(uint32_t number);
// Whether an object of one architecture number may go into an output of another: the classic
// cores include each other in order (avr2 code runs on an avr5).
bool archCompatible(uint32_t object, uint32_t output);

// --mcu: the device from the table or from avr-gcc's device-specs file, and with it the
// architecture, the data start and the library directories. False (reported) for an unknown one.
bool selectDevice(LinkContext& link);

}  // namespace elf
