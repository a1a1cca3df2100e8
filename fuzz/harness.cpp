// Shared plumbing of the fuzz targets: the working directory, the in-process link run and
// the output checks.
#include "fuzz/harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "linker/driver/driver.h"
#include "linker/text/link.h"

#ifndef BKW_SOURCE_DIR
#error "BKW_SOURCE_DIR must name the repository"
#endif

namespace fuzz {
namespace {

// Empty until the first Sandbox is built, which is how the constructor and removeSandbox tell
// whether a directory exists.
std::string sandbox;
std::string start_directory;

// Runs at normal exit through atexit. It leaves the directory before deleting the entries, and
// rmdir then succeeds only if nothing remains inside.
void removeSandbox() {
    if (sandbox.empty()) return;
    if (chdir(start_directory.empty() ? "/tmp" : start_directory.c_str()) != 0) return;
    if (DIR* dir = opendir(sandbox.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
                std::remove((sandbox + "/" + entry->d_name).c_str());
        closedir(dir);
    }
    rmdir(sandbox.c_str());
}

// Aborts instead of returning an error, so the fuzzer sees a crash and keeps the input. abort
// skips atexit handlers, so the sandbox and its files stay on disk for inspection.
[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz check failed: %s: %s\n", what, detail.c_str());
    std::abort();
}

// The caller must ensure that at + 1 is inside the line. Only upper-case digits count: "3A" gives
// 3 << 4 | 10 = 58, while "3a" gives -1.
int hexValue(const std::string& line, size_t at) {
    unsigned value = 0;
    for (size_t i = at; i < at + 2; ++i) {
        char c = line[i];
        value <<= 4;
        if (c >= '0' && c <= '9') value |= unsigned(c - '0');
        else if (c >= 'A' && c <= 'F') value |= unsigned(c - 'A' + 10);
        else return -1;
    }
    return int(value);
}

// The lowest free descriptor: equal before and after a run unless the run leaked one.
int lowestFreeDescriptor() {
    // dup returns the lowest unused number, so closing it at once leaves the table as it was.
    int fd = dup(0);
    if (fd >= 0) close(fd);
    return fd;
}

}  // namespace

// The parts are views into data and live only as long as it does. There is always at least one
// part, since empty input gives one empty part; "a\n%%\nb" gives "a\n" and "b".
std::vector<std::string_view> splitParts(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    constexpr std::string_view separator = "\n%%\n";
    for (;;) {
        size_t at = all.find(separator);
        if (at == std::string_view::npos) break;
        parts.push_back(all.substr(0, at + 1));  // the part keeps its last newline
        all.remove_prefix(at + separator.size());
    }
    parts.push_back(all);
    return parts;
}

Sandbox::Sandbox() {
    // The directory is made once per process; later constructions only enter and empty it.
    if (sandbox.empty()) {
        char here[4096];
        if (!getcwd(here, sizeof here)) fail("sandbox", "getcwd");
        start_directory = here;
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/bkwfuzzXXXXXX";
        // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) fail("sandbox", pattern);
        sandbox = name.data();
        // Temporary files of the link land here too, so a crash leaves nothing elsewhere.
        setenv("TMPDIR", sandbox.c_str(), 1);
        unsetenv("BKW_LIB");
        unsetenv("BKWAVR_LINKER_OPTS");
        std::atexit(removeSandbox);
    }
    if (chdir(sandbox.c_str()) != 0) fail("sandbox", sandbox);
    DIR* dir = opendir(".");
    if (!dir) fail("sandbox", sandbox);
    // Names are collected first, so that the directory does not change while readdir walks it.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
            names.emplace_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names) std::remove(name.c_str());
}

// The files stay until the next constructor clears them or the process exits.
Sandbox::~Sandbox() {
    if (chdir(start_directory.c_str()) != 0) fail("sandbox", start_directory);
}

void writeFile(const std::string& name, std::string_view content) {
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) fail("cannot write", name);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

std::string repositoryFile(const std::string& path) {
    // Targets ask for the same fixtures on every input, so each path is read from disk once per
    // process.
    static std::map<std::string, std::string> cache;
    auto found = cache.find(path);
    if (found != cache.end()) return found->second;
    std::ifstream in(std::string(BKW_SOURCE_DIR) + "/" + path, std::ios::binary);
    if (!in) fail("missing fixture", path);
    std::ostringstream text;
    text << in.rdbuf();
    return cache[path] = text.str();
}

int link(const std::vector<std::string>& args) {
    static FILE* quiet = std::fopen("/dev/null", "w");
    static const bool verbose = std::getenv("BKW_FUZZ_VERBOSE") != nullptr;
    std::vector<std::string> storage{"bkwlink"};
    storage.insert(storage.end(), args.begin(), args.end());
    // These pointers refer to the strings in storage, which must not grow or change until linkMain
    // returns.
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int descriptor = lowestFreeDescriptor();
    // The linker's messages would drown the fuzzer's own output; sanitizer reports go to
    // the descriptor, not to these streams, and stay visible.
    FILE* saved_out = stdout;
    FILE* saved_err = stderr;
    if (!verbose) stdout = stderr = quiet;
    const int status = linkMain(int(storage.size()), argv.data());
    // Flushed before the streams are swapped back, so buffered messages go where this run was
    // sending them.
    std::fflush(stdout);
    stdout = saved_out;
    stderr = saved_err;
    // Many links share one process, so this runs after every link, before the status is judged.
    resetLinkState();
    if (status != 0 && status != 1) fail("exit status", std::to_string(status));
    if (lowestFreeDescriptor() != descriptor) fail("file descriptor leaked", std::to_string(descriptor));
    return status;
}

// A file that does not exist passes, which lets a caller name an optional output. With ascending
// false, data records may come in any order.
void checkHexFile(const std::string& name, bool ascending) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return;
    std::string line;
    bool ended = false;
    uint32_t segment = 0;
    int64_t last_address = -1;
    while (std::getline(in, line)) {
        if (ended) fail("record after the end record", name);
        // The shortest record is the colon and five bytes, 11 characters; whole bytes after the
        // colon always make the length odd.
        if (line.size() < 11 || line[0] != ':' || line.size() % 2 == 0) fail("malformed record", line);
        std::vector<int> bytes;
        for (size_t i = 1; i < line.size(); i += 2) {
            int value = hexValue(line, i);
            if (value < 0) fail("not a hex digit", line);
            bytes.push_back(value);
        }
        // The five bytes beyond the data are the count, two of address, the type and the checksum.
        if (size_t(bytes[0]) + 5 != bytes.size()) fail("record length", line);
        int sum = 0;
        for (int b : bytes) sum += b;
        // The checksum brings the sum to a multiple of 256: for ":00000001FF", 1 + 255 = 256.
        if (sum & 0xFF) fail("checksum", line);
        const int type = bytes[3];
        const uint32_t offset = uint32_t(bytes[1] << 8 | bytes[2]);
        if (type == 0) {
            const int64_t address = int64_t(segment) + offset;
            if (ascending && address <= last_address) fail("addresses not ascending", line);
            // Holds the last byte's address, so overlaps fail too: 16 bytes at 0x100 end at 0x10F,
            // and the next record must start at 0x110 or later.
            last_address = address + bytes[0] - 1;
        } else if (type == 1) {
            ended = true;
        } else if (type == 2) {
            if (bytes[0] != 2) fail("segment record length", line);
            // Segment values count 16-byte units, so 0x1000 means base 0x10000; type 4 instead
            // gives the upper 16 bits, where 0x0001 means the same base.
            segment = uint32_t(bytes[4] << 8 | bytes[5]) << 4;
        } else if (type == 4) {
            if (bytes[0] != 2) fail("linear address record length", line);
            segment = uint32_t(bytes[4] << 8 | bytes[5]) << 16;
        } else if (type == 3 || type == 5) {
            if (bytes[0] != 4) fail("start address record length", line);
        } else {
            fail("unexpected record type", line);
        }
    }
    if (!ended) fail("no end record", name);
}

// Covers text that becomes file names or arguments: a slash could lead to another directory, and a
// NUL would end a C string early.
bool leavesSandbox(std::string_view text) {
    return text.find('/') != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

}  // namespace fuzz
