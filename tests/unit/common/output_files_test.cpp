// Output files are made anew: what has the name is removed, never what a link points to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "linker/common/diagnostics.h"

namespace {

// Each test works in a fresh directory that TempDir makes and its destructor deletes. Tests set
// the scene with put or link calls, replace a.hex through write_new, which goes through
// createOutputFile, and then read back both that name and whatever it was linked to. The setup
// helper put opens files directly, so it does not exercise the code under test.
struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/bkw-outputs-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const char* name) const { return path + "/" + name; }
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const std::string& path, const char* text) { std::ofstream(path, std::ios::binary) << text; }

void write_new(const std::string& path, const char* text) {
    FILE* f = createOutputFile(path.c_str(), "w");
    // A failed ASSERT leaves only this helper, so the calling test goes on to its own checks.
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
}

bool is_regular_file(const std::string& path) {
    struct stat st;
    // lstat looks at the name itself; stat would follow a link and report a regular file behind
    // it.
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(OutputFile, ANewFile) {
    TempDir d;
    write_new(d / "a.hex", "new\n");
    EXPECT_EQ(contents(d / "a.hex"), "new\n");
}

TEST(OutputFile, AnExistingFileIsReplaced) {
    TempDir d;
    // The old text is longer than the new, so an overwrite without truncation would leave a
    // visible tail.
    put(d / "a.hex", "old contents, longer\n");
    write_new(d / "a.hex", "new\n");
    EXPECT_EQ(contents(d / "a.hex"), "new\n");
}

TEST(OutputFile, ASymbolicLinkIsReplacedNotFollowed) {
    TempDir d;
    put(d / "victim", "keep\n");
    ASSERT_EQ(symlink((d / "victim").c_str(), (d / "a.hex").c_str()), 0);
    write_new(d / "a.hex", "new\n");
    EXPECT_TRUE(is_regular_file(d / "a.hex"));
    EXPECT_EQ(contents(d / "a.hex"), "new\n");
    EXPECT_EQ(contents(d / "victim"), "keep\n");
}

TEST(OutputFile, ADanglingSymbolicLinkCreatesNothingElsewhere) {
    TempDir d;
    ASSERT_EQ(symlink((d / "elsewhere").c_str(), (d / "a.hex").c_str()), 0);
    write_new(d / "a.hex", "new\n");
    EXPECT_TRUE(is_regular_file(d / "a.hex"));
    // Opening the dangling link for writing would have created its target.
    EXPECT_NE(access((d / "elsewhere").c_str(), F_OK), 0);
}

TEST(OutputFile, AHardLinkGetsAFileOfItsOwn) {
    TempDir d;
    put(d / "other", "keep\n");
    // Both names share one file, so truncating a.hex in place would also change other.
    ASSERT_EQ(link((d / "other").c_str(), (d / "a.hex").c_str()), 0);
    write_new(d / "a.hex", "new\n");
    EXPECT_EQ(contents(d / "a.hex"), "new\n");
    EXPECT_EQ(contents(d / "other"), "keep\n");
}

TEST(OutputFile, ADirectoryAtTheNameCannotBeCreated) {
    TempDir d;
    ASSERT_EQ(mkdir((d / "a.hex").c_str(), 0755), 0);
    // A directory, even an empty one, is not cleared away; the caller gets a null pointer.
    EXPECT_EQ(createOutputFile((d / "a.hex").c_str(), "w"), nullptr);
}

TEST(OutputFile, AFileInADirectoryThatForbidsRemovalIsRewritten) {
    if (geteuid() == 0) GTEST_SKIP() << "root may remove anything";
    TempDir d;
    ASSERT_EQ(mkdir((d / "ro").c_str(), 0755), 0);
    put(d / "ro/a.hex", "old contents\n");
    // Without write permission on the directory the name cannot be removed, but the file itself is
    // still writable, so its contents are replaced in place.
    ASSERT_EQ(chmod((d / "ro").c_str(), 0555), 0);
    write_new(d / "ro/a.hex", "new\n");
    EXPECT_EQ(contents(d / "ro/a.hex"), "new\n");
    // The permission must come back before TempDir's destructor runs, or it could not delete the
    // file inside.
    chmod((d / "ro").c_str(), 0755);
}

}  // namespace
