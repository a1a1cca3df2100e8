// The link run's settings: option values, the input list and the output streams.
// Filled by the option scan before pass 0; the base definitions may change the flash range.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

enum InputKind : uint8_t { INPUT_USER = 0, INPUT_LIBRARY = 1, INPUT_STARTUP = 2 };

struct InputFile {
    InputFile* next = nullptr;
    std::string name;
    uint8_t kind = INPUT_USER;
};

struct BaseDefinition {
    BaseDefinition* next = nullptr;
    std::string text;  // the whole definition as written
    std::string name;  // the area name it starts with
};

struct GlobalDefinition {
    GlobalDefinition* next = nullptr;
    std::string text;
};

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
    uint32_t wrap_size = 0;
    uint32_t flash_base = 0;
    uint32_t flash_top = 0xFFFF;
    uint32_t image_size = 0;
    BaseDefinition* base_definitions = nullptr;
    GlobalDefinition* global_definitions = nullptr;
    InputFile* inputs = nullptr;
    int pass = 0;
    std::string coff_file_name;
    FILE* hex_stream = nullptr;
    FILE* coff_stream = nullptr;
};
extern LinkSettings settings;

// The input list owns its entries; these keep the list and its order.
InputFile* appendInput(const std::string& name, uint8_t kind);
InputFile* prependInput(const std::string& name, uint8_t kind);

// Runs the whole link for an argument vector; returns the exit status.
int linkMain(int argc, char** argv);
// Back to the state of a process that has not linked yet (for in-process drivers and tests).
void resetLinkState();
