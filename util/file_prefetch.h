// Reading many small input files at once: a link of hundreds of objects spends much of its
// time in the system's open, fstat, read and close, which overlap when a few threads share
// the list. Only regular files are read (a pipe or a device is left to the caller's own
// read, in its order); what cannot be read is left out, for the caller to open again and
// report as it always does.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct PrefetchedFile {
    bool read = false;  // a regular file, read whole (up to the size it had when opened)
    std::string bytes;
};

// The files at `paths`, by index; files larger than max_size are left out. Up to `threads`
// threads besides the caller's, one per 128 files, where processors are idle; with none
// (a short list, a busy machine) nothing is read, as the caller's own reads are as fast. `then`, if given, is called for each
// file read, on the thread that read it, with its index (work that depends on the file
// alone, such as parsing it; it must not touch what another file's call touches).
std::vector<PrefetchedFile> prefetchFiles(const std::vector<std::string>& paths, size_t max_size,
                                          const std::function<void(size_t, PrefetchedFile&)>& then = {},
                                          unsigned threads = 3);
// The reading itself, on exactly `helpers` threads besides the caller's (0: the caller's alone).
std::vector<PrefetchedFile> prefetchFilesWith(const std::vector<std::string>& paths, size_t max_size,
                                              const std::function<void(size_t, PrefetchedFile&)>& then,
                                              unsigned helpers);
