// The driver's hook for the ELF link: decides from the gathered arguments whether this run
// links avr-gcc ELF objects (--mcu=<device> given, or an input file is ELF or a GNU ar
// archive), and if so parses the ELF link's options and runs it.
#pragma once
#include <string>
#include <vector>

// True when the run is an ELF link; then `status` holds its exit status.
bool runElfLinkIfWanted(const std::vector<std::string>& args, int& status);
