// Library selection seen from inside a link: symbols from the extracted-library file carry
// the library bit, and the extracted file is gone once the run has ended.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "linker/text/inputs.h"
#include "linker/driver/driver.h"
#include "linker/text/link.h"
#include "linker/text/settings.h"
#include "linker/common/diagnostics.h"
#include "linker/text/symbols.h"

namespace {

namespace fs = std::filesystem;

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// on return. Binary mode keeps the newlines as given.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LibraryTest, ExtractedModulesMarkTheirSymbolsAndTheFileIsRemoved) {
    resetLinkState();
    // The process id keeps test processes that run at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("bkw-lib-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // main.o defines main and refers to putc, which the module uart between .start and .end in
    // libt.a defines.
    writeFile(dir / "main.o",
              "XL\nH 1 areas 2 global symbols\nM main\nA text size 2 flags 0\n"
              "S main Def0000\nS putc Ref0000\n");
    writeFile(dir / "libt.a",
              ".start\nXL\nH 1 areas 1 global symbols\nM uart\nA text size 2 flags 0\n"
              "S putc Def0000\n.end\n");

    std::vector<std::string> args = {"bkwlink", "-R", "-fintelhex", "-o", (dir / "out").string(),
                                     (dir / "main.o").string(), (dir / "libt.a").string()};
    // The pointers lead into the strings of args, so args must stay unchanged until linkMain has
    // returned.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());

    testing::internal::CaptureStderr();
    int status = linkMain(int(argv.size()), argv.data());
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << messages;

    std::string extracted;
    for (const InputFile* f = input_list.head; f; f = f->next)
        if (f->kind == INPUT_LIBRARY) extracted = f->name;
    // An empty name would make the next check pass without testing a file, since no file has an
    // empty path.
    ASSERT_FALSE(extracted.empty());
    EXPECT_FALSE(fs::exists(extracted));

    Symbol* putc = lookupSymbol("putc", false);
    Symbol* main_symbol = lookupSymbol("main", false);
    ASSERT_NE(putc, nullptr);
    ASSERT_NE(main_symbol, nullptr);
    EXPECT_EQ(putc->library, 1);
    EXPECT_EQ(main_symbol->library, 0);

    // The reset waits until here because the checks above read the input list and symbols the run
    // left behind.
    resetLinkState();
    fs::remove_all(dir);
}

}  // namespace
