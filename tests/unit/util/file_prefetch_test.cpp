// prefetchFilesWith: many files on threads, each read whole and by its index, the callback
// run once for each file read; a missing path, a directory, a pipe (never opened: that would
// wait for a writer) and a file past the size limit are left out for the caller.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/file_prefetch.h"

TEST(FilePrefetch, ReadsRegularFilesAndLeavesTheRest) {
    char dir_template[] = "/tmp/prefetch_testXXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    std::vector<std::string> paths;
    std::vector<std::string> expected;
    for (int k = 0; k < 100; ++k) {  // enough for the helper threads
        const std::string path = dir + "/f" + std::to_string(k);
        const std::string bytes = std::string(size_t(k) * 37, char('a' + k % 26)) + std::to_string(k);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        paths.push_back(path);
        expected.push_back(bytes);
    }
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const size_t first_other = paths.size();
    paths.push_back(dir + "/missing");
    paths.push_back(dir);
    paths.push_back(fifo);
    paths.push_back(paths[99]);  // 3700 bytes and more: past the limit below

    std::vector<std::atomic<int>> calls(paths.size());
    const std::vector<PrefetchedFile> files =
        prefetchFilesWith(paths, 3000, [&](size_t k, PrefetchedFile&) { ++calls[k]; }, 3);
    ASSERT_EQ(files.size(), paths.size());
    for (size_t k = 0; k < paths.size(); ++k) EXPECT_EQ(calls[k].load(), files[k].read ? 1 : 0) << k;
    for (size_t k = 0; k < first_other; ++k) {
        if (expected[k].size() > 3000) {
            EXPECT_FALSE(files[k].read) << k;
            continue;
        }
        EXPECT_TRUE(files[k].read) << k;
        EXPECT_EQ(files[k].bytes, expected[k]) << k;
    }
    for (size_t k = first_other; k < paths.size(); ++k) {
        EXPECT_FALSE(files[k].read) << paths[k];
        EXPECT_TRUE(files[k].bytes.empty()) << paths[k];
    }
    for (const std::string& path : paths) unlink(path.c_str());
    rmdir(dir.c_str());
}
