// prefetchFiles (see file_prefetch.h): the threads take the next path from a shared counter,
// so each file is read once and the results do not depend on the order they finish in.
#include "util/file_prefetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <system_error>
#include <thread>

namespace {

constexpr size_t kFilesPerThread = 128;  // fewer per thread: starting it costs more than it saves

// Helper threads pay only where they find idle processors: on a machine already busy they
// wait for one, and the caller waits for them at the end.
size_t idleProcessors() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    double load[1] = {0};
    if (online <= 1 || getloadavg(load, 1) != 1) return 0;
    return load[0] + 1 < double(online) ? size_t(double(online) - load[0] - 1) : 0;
}

void readOne(const std::string& path, size_t max_size, PrefetchedFile& out) {
    struct stat st;
    // Looked at before it is opened: opening a pipe or a device may wait or have effects.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > max_size) {
        close(fd);
        return;
    }
    out.bytes.resize(size_t(st.st_size));
    size_t have = 0;
    while (have < out.bytes.size()) {
        const ssize_t n = read(fd, out.bytes.data() + have, out.bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += size_t(n);
    }
    close(fd);
    if (have != out.bytes.size()) {  // shorter than it said: left to the caller's own read
        out.bytes = std::string();
        return;
    }
    out.read = true;
}

}  // namespace

std::vector<PrefetchedFile> prefetchFiles(const std::vector<std::string>& paths, size_t max_size,
                                          const std::function<void(size_t, PrefetchedFile&)>& then, unsigned threads) {
    size_t wanted = std::min<size_t>(threads, paths.size() / kFilesPerThread);
    if (wanted) wanted = std::min(wanted, idleProcessors());
    if (wanted == 0) return std::vector<PrefetchedFile>(paths.size());  // alone, the caller's own reads are as fast
    return prefetchFilesWith(paths, max_size, then, unsigned(wanted));
}

std::vector<PrefetchedFile> prefetchFilesWith(const std::vector<std::string>& paths, size_t max_size,
                                              const std::function<void(size_t, PrefetchedFile&)>& then,
                                              unsigned helpers) {
    std::vector<PrefetchedFile> files(paths.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < paths.size();) {
            readOne(paths[k], max_size, files[k]);
            if (then && files[k].read) then(k, files[k]);
        }
    };
    std::vector<std::thread> started;
    for (unsigned t = 0; t < helpers; ++t) {
        try {
            started.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the caller's thread reads them all
        }
    }
    work();
    for (std::thread& t : started) t.join();
    return files;
}
