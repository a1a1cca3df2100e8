// What the driver's option scan asks of either front end beyond its own options: the output
// base name, the Code Compressor, the reports. Each front end's request record derives from it.
#pragma once
#include <string>

struct CommonLinkRequest {
    std::string output_base;         // <base>.hex, <base>.map, ...
    bool print_memory_usage = false;
    bool compress = false;           // -O: the Code Compressor over the linked code
    bool compress_max = false;       // --compress=max: its strong mode (implies compress)
    int diag_level = 0;              // -D, raised once per -D: listings of the compressor's work
    bool time_phases = false;        // --time-phases: each phase's time and share at the end
    std::string report_path;         // --report=<file>.html or .json; empty: none
};
