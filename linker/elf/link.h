// The ELF link: avr-gcc/avr-as objects and archives linked as GNU ld links them with its
// default script for the device's architecture, written as Intel HEX (flash and EEPROM), a map
// and, on request, an ELF executable. One entry point, called by the driver.
#pragma once
#include "linker/elf/request.h"

// Runs the whole link; returns the exit status (0 or 1). Errors are reported through
// reportError; a stop uses exitLink.
int runElfLink(const ElfLinkRequest& request);
