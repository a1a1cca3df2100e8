// The input list: the files of the run in reading order (start-up module first, the
// extracted-library file last). Built by the driver, edited by library selection, read by
// the object reader and the map file.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

enum InputKind : uint8_t { INPUT_USER = 0, INPUT_LIBRARY = 1, INPUT_STARTUP = 2 };

struct InputFile {
    InputFile* next = nullptr;
    std::string name;
    uint8_t kind = INPUT_USER;
};

struct InputList {
    std::deque<InputFile> storage;  // owns the entries; they never move
    InputFile* head = nullptr;
    InputFile* tail = nullptr;      // response files can name hundreds of thousands of inputs
};
extern InputList input_list;

InputFile* appendInput(const std::string& name, uint8_t kind);
InputFile* prependInput(const std::string& name, uint8_t kind);
// Unlinks the entry after `previous`, or the first entry when previous is null.
void removeInputAfter(InputFile* previous);
