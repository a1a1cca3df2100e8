// The ld mode: bkwlink run as avr-gcc's linker reads GNU ld's command line, with ld's response
// files, option spellings and messages, into the ELF link's request. The own command line
// (options.cpp) is not involved.
#pragma once
#include <string>
#include <vector>

#include "linker/driver/options.h"

// Started as ld, avr-ld or <anything>-ld (argv[0]'s last component), or with --flavor=ld first.
bool ldModeRequested(int argc, char** argv);
// The arguments as ld sees them: --flavor=ld dropped, every @file that can be read replaced by
// its words (whitespace apart, quotes and backslashes as ld's response files have them).
std::vector<std::string> gatherLdArguments(int argc, char** argv);
// Scans GNU ld's command line (args[0] is the program name) into an ELF request in ld mode.
// A bad command line ends the run with ld's messages and status 1; --help and --version end
// it with status 0.
void scanLdOptions(const std::vector<std::string>& args, LinkRequest& request);
