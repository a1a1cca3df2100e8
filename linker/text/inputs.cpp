// The input list: entries stay where they were made, the links keep the reading order.
#include "linker/text/inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/file_prefetch.h"

// Holds the one input list of the run and brings file contents into memory. Bytes reach an entry
// by two ways: taken from the preread map, which is filled by path before entries need it, or read
// from disk by loadInput. Either way the entry is then marked loaded, and later calls return the
// same string whatever path they pass.
InputList input_list;

namespace {
InputFile& newInput(const std::string& name, uint8_t kind) {
    InputFile& entry = input_list.storage.emplace_back();
    entry.name = name;
    entry.kind = kind;
    return entry;
}
}  // namespace

InputFile* appendInput(const std::string& name, uint8_t kind) {
    InputFile& entry = newInput(name, kind);
    (input_list.tail ? input_list.tail->next : input_list.head) = &entry;
    input_list.tail = &entry;
    return &entry;
}

InputFile* prependInput(const std::string& name, uint8_t kind) {
    InputFile& entry = newInput(name, kind);
    entry.next = input_list.head;
    input_list.head = &entry;
    if (!input_list.tail) input_list.tail = &entry;
    return &entry;
}

void removeInputAfter(InputFile* previous) {
    // A reference to the pointer that leads to the entry, so unlinking the first entry and a later
    // one is the same assignment.
    InputFile*& link = previous ? previous->next : input_list.head;
    InputFile* gone = link;
    if (!gone) return;
    link = gone->next;
    // With a null previous the list is now empty, and the null tail makes the next append set head
    // again.
    if (input_list.tail == gone) input_list.tail = previous;
}

namespace {
// One open, one fstat, one read of the file's size (a regular file), one close. A read
// error ends the bytes there, as the end of a stream would.
bool readWhole(const std::string& path, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // A reported size of 0 counts as unknown, so such a file is read until read returns 0, in a
    // buffer growing from 16384 to 32768 and on.
    const bool sized = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    bytes.resize(sized ? size_t(st.st_size) : 16384);
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (sized) break;  // no read of the end: the size says where it is
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += size_t(n);
    }
    close(fd);
    bytes.resize(have);
    return true;
}
}  // namespace

const std::string* loadInput(InputFile* input, const std::string& path) {
    if (!input->loaded) {
        auto early = input_list.preread.find(path);
        if (early != input_list.preread.end()) {
            // The map gives its copy away, so a second entry with the same path reads the file
            // again.
            input->bytes = std::move(early->second);
            input_list.preread.erase(early);
        } else if (!readWhole(path, input->bytes)) {
            // The entry stays unloaded, which lets openArchive retry it with the library
            // directory's path.
            return nullptr;
        }
        input->loaded = true;
    }
    return &input->bytes;
}

const std::string* prereadFile(const std::string& path) {
    auto found = input_list.preread.find(path);
    if (found != input_list.preread.end()) return &found->second;
    std::string bytes;
    if (!readWhole(path, bytes)) return nullptr;
    return &input_list.preread.emplace(path, std::move(bytes)).first->second;
}

void prereadFiles(const std::vector<std::string>& paths) {
    std::vector<PrefetchedFile> files = prefetchFiles(paths, SIZE_MAX);
    // A path already in the map keeps its bytes, so pointers returned by prereadFile stay valid.
    for (size_t k = 0; k < paths.size(); ++k)
        if (files[k].read) input_list.preread.try_emplace(paths[k], std::move(files[k].bytes));
}

void dropPreread() { input_list.preread.clear(); }
