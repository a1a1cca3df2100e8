// The text-module link: the entry the driver calls with its request, and the reset for
// in-process drivers. The link's phases keep the option values in the link settings
// (settings.h), filled from the request; each other concern keeps its own record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "linker/common/link_request.h"

// The text link's own options; the driver's scan fills them.
struct TextLinkOptions {
    std::vector<std::string> inputs;  // in command-line order, -l<f> as lib<f>.a
    std::vector<std::string> base_definitions;    // -b<name>: expression
    std::vector<std::string> global_definitions;  // -d symbol = expression
    bool write_hex = true;
    bool write_coff = true;
    std::string library_dir;  // -L (the last one), else BKW_LIB
    std::string startup_name = "crtAVR.o";
    int no_default_files = 0;
    int32_t fill_value = 0xFF;
    bool fill_given = false;
    int coff_version = 0;
    int debug_level = 0;
    uint32_t wrap_size = 0;
};

struct TextLinkRequest : CommonLinkRequest, TextLinkOptions {};

// Runs the link from the inputs to the outputs; returns the exit status. A stop uses exitLink,
// which the driver catches.
int runTextLink(const TextLinkRequest& request);
// Back to the state of a process that has not linked yet (for in-process drivers and tests).
void resetLinkState();
