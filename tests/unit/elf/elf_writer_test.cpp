// The ELF writer's string table: bfd's sharing of suffixes and its order, which the peer test
// only meets in the names that happen to end others.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "linker/elf/elf_writer.h"

namespace {

std::string at(const ElfStringTable& table, uint32_t number) {
    return reinterpret_cast<const char*>(table.bytes().data() + table.offset(number));
}

TEST(ElfStringTable, SharesSuffixesInTheLongestAndKeepsTheOrderOfTheRest) {
    ElfStringTable table;
    // "d" and "bcd" end "abcd": both point into it, not "d" into the old "bcd"; "xbcd" stays.
    const std::vector<std::string> texts = {"bcd", "d", "main", "abcd", "xbcd", "main", "_exit", "exit", ""};
    std::vector<uint32_t> numbers;
    for (const std::string& t : texts) numbers.push_back(table.add(t));
    table.finish();
    EXPECT_EQ(numbers[2], numbers[5]);
    EXPECT_EQ(numbers[8], 0u);
    for (size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(at(table, numbers[k]), texts[k]) << texts[k];
    // Laid out in the order first added, shared ones left out: main, abcd, xbcd, _exit.
    const std::string expected = std::string("\0main\0abcd\0xbcd\0_exit\0", 22);
    EXPECT_EQ(std::string(table.bytes().begin(), table.bytes().end()), expected);
    EXPECT_EQ(table.offset(numbers[0]), 7u);   // "bcd" in "abcd"
    EXPECT_EQ(table.offset(numbers[1]), 9u);   // "d" in "abcd"
    EXPECT_EQ(table.offset(numbers[7]), 17u);  // "exit" in "_exit"
}

}  // namespace
