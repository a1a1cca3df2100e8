// Shared plumbing of the fuzz targets: a private working directory per process, whole link
// runs in-process through linkMain, and the checks every run must pass (no descriptor leaks,
// well-formed HEX files after a successful link).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Splits the input into parts at each separator line "\n%%\n".
std::vector<std::string_view> splitParts(const uint8_t* data, size_t size);

// The process's private directory, made at first use: entered and emptied by the
// constructor; the destructor returns to the directory the fuzzer started in, where
// libFuzzer reads its corpus by relative paths.
struct Sandbox {
    Sandbox();
    ~Sandbox();
};
void writeFile(const std::string& name, std::string_view content);
// A file of the repository (fixtures shipped with the targets), read once.
std::string repositoryFile(const std::string& path);

// One link: runs linkMain with the arguments (the program name is added), then returns the
// process to a fresh state. Aborts when the run leaked a file descriptor.
int link(const std::vector<std::string>& args);

// Aborts unless the file, when it exists, is a well-formed Intel HEX file: records with
// valid checksums, one end record last, and with ascending, addresses that only grow (the
// flash file is written in address order; EEPROM records follow the text records).
void checkHexFile(const std::string& name, bool ascending = true);

// True when the text names a path outside the working directory (or a device): such
// inputs are skipped, a fuzzer must not write or delete files elsewhere.
bool leavesSandbox(std::string_view text);

}  // namespace fuzz
