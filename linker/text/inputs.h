// The input list: the files of the run in reading order (start-up module first, the
// extracted-library file last). Built by the driver, edited by library selection, read by
// the object reader and the map file.
//
// Each entry also holds its file's bytes: every input is read once into memory (one open,
// one read of its size) by the library selection, or by the first pass that needs it, and
// both passes cut their lines out of that copy. The extracted library's entry holds the
// selected modules, made in memory.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

enum InputKind : uint8_t { INPUT_USER = 0, INPUT_LIBRARY = 1, INPUT_STARTUP = 2 };

struct InputFile {
    InputFile* next = nullptr;
    std::string name;
    uint8_t kind = INPUT_USER;
    bool loaded = false;  // bytes holds the file's contents
    std::string bytes;
};

struct InputList {
    std::deque<InputFile> storage;  // owns the entries; they never move
    InputFile* head = nullptr;
    InputFile* tail = nullptr;      // response files can name hundreds of thousands of inputs
    // Files read before the list was made (the driver's look at each input for an ELF
    // link), by path, until an entry of that name takes the bytes.
    std::unordered_map<std::string, std::string> preread;
};
extern InputList input_list;

InputFile* appendInput(const std::string& name, uint8_t kind);
InputFile* prependInput(const std::string& name, uint8_t kind);
// Unlinks the entry after `previous`, or the first entry when previous is null.
void removeInputAfter(InputFile* previous);
// The bytes of the input, read from path (its name, or where the library directory finds
// it) unless they are loaded already; null when the file cannot be opened. A regular file
// is read up to the size it has when opened, anything else to its end.
const std::string* loadInput(InputFile* input, const std::string& path);
// The bytes of the file at path, read before the input list exists (for a look at their
// first bytes) and kept for the input of that path, so that the file is still read once;
// null when it cannot be opened. dropPreread forgets them all.
const std::string* prereadFile(const std::string& path);
// prereadFile for many paths at once (util/file_prefetch.h); those it cannot read are left
// for prereadFile or loadInput to open again.
void prereadFiles(const std::vector<std::string>& paths);
void dropPreread();
