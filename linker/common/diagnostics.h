// Diagnostics and file services: counted errors with their input context, the internal
// consistency stop, the out-of-memory stop, opening files by name and extension, temporary
// files, and the one exit path every run-ending step goes through.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Diagnostics {
    int error_count = 0;
    int line_count = 0;           // line of the input being read, for "!E file(line)"
    bool has_context = false;
    std::string context;          // input file name, "<library>", "(command input", ...
    std::string program_name = "bkwlink";
    // Printed by the internal consistency stop and the compressor's warnings.
    std::string support_contact = "\"bkwlink project\" support@bkwlink.example";
    std::vector<std::string> temporary_files;  // deleted at exit, whatever the status
    // The image outputs (flash HEX, EEPROM HEX, COFF) this run opened: a failed run removes
    // them, so that no empty or partial image is taken for a fresh one.
    std::vector<std::string> image_outputs;
    // Run first when the run ends, whatever the status (a hosted plugin's cleanup, which
    // removes the plugin's own temporaries).
    std::vector<std::function<void()>> finish_hooks;
};
extern Diagnostics diag;

struct FileCloser {
    void operator()(FILE* stream) const { std::fclose(stream); }
};
// A stream that closes itself when its record is re-created or destroyed.
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Thrown by exitLink; main() (or an in-process driver such as a fuzzer) catches it.
struct LinkExit {
    int status;
};

// Report an error that makes the run fail; the caller decides whether to go on.
void reportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setMessageContext(const char* context);  // nullptr clears it
// Stop the run: the named consistency condition failed.
[[noreturn]] void internalCheck(const char* condition, const char* file, int line);
// Zero-filled memory; stops the run with the out-of-memory message when none is left.
void* xalloc(size_t size);
[[noreturn]] void outOfMemory();
void reportOutOfMemory();  // the message alone, for a stop that is already unwinding
// Opens base[.ext] with the mode; a failure is reported and ends the run. A writing mode
// makes the file anew (createOutputFile).
FILE* openOutput(const std::string& base, const char* extension, const char* mode);
// Opens base.ext (base without an extension) as an image output of the run (removed again
// when the run fails).
FILE* openImageOutput(const std::string& base, const char* extension, const char* mode);
// Closes an output; a write or the close that failed is reported ("cannot write") and
// counted. Returns false then.
bool closeOutput(FileHandle& stream, const std::string& name);
// A new regular file at name for writing ("w" or "wb"), or null: whatever had the name
// (a file, a symbolic or hard link) is removed first, never what a link points to.
FILE* createOutputFile(const char* name, const char* mode);
// Name with its last extension replaced; the buffer is shared by all calls. Only the last
// path component has an extension: a dot in a directory name is part of the directory.
const char* changeExtension(const std::string& name, const char* extension);
// The path without the extension of its last component: from the first dot of that
// component (first_dot) or from its last one.
std::string stripExtension(const std::string& path, bool first_dot);
// ASCII upper case to lower case, for comparisons of file names that ignore case.
std::string foldCase(std::string_view text);
// Reserves a fresh temporary file name, deleted at exit.
std::string makeTemporaryName();
void deleteAtExit(const std::string& path);
// The one way a run ends: streams flushed, temporary files removed, status returned.
[[noreturn]] void exitLink(int status);
// Called by the entry point after catching LinkExit (or at a normal end).
int finishLink(int status);
