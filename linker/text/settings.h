// The link settings: the option values of one run, taken from the driver's request before pass 0.
// Only the base definitions change them afterwards (the flash range and the image size).
// Run state (streams, the input list, the pass) belongs to the records that use it.
#pragma once
#include <cstdint>
#include <string>

struct LinkSettings {
    bool write_hex = true;
    bool write_coff = true;
    std::string library_dir;
    std::string startup_name = "crtAVR.o";
    int no_default_files = 0;
    std::string output_base;
    int32_t fill_value = 0xFF;
    bool fill_given = false;
    int coff_version = 0;
    int debug_level = 0;
    int diag_level = 0;
    bool compress = false;
    bool compress_max = false;  // --compress=max: the strong mode (implies compress)
    uint32_t wrap_size = 0;
    uint32_t flash_base = 0;
    uint32_t flash_top = 0xFFFF;
    uint32_t image_size = 0;
    // Extensions, set by long options only.
    bool print_memory_usage = false;
    bool time_phases = false;  // --time-phases: each phase's time and share to stderr
};
extern LinkSettings settings;
