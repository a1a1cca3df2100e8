// NameIndex: against std::map on many names (growth, names of every length, the empty name,
// names that differ only past the first eight bytes), and the stored names outliving the
// strings they were given from.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "util/name_index.h"

TEST(NameIndex, AgreesWithAMapThroughGrowth) {
    NameIndex index(4);
    std::map<std::string, int> expected;
    std::mt19937 random(7);
    for (int k = 0; k < 20000; ++k) {
        std::string name;
        const int length = int(random() % 40);
        for (int c = 0; c < length; ++c) name += char('a' + random() % 3);  // many shared prefixes
        const auto [entry, fresh] = index.emplace(name, k);
        const auto [it, added] = expected.emplace(name, k);
        ASSERT_EQ(fresh, added) << name;
        ASSERT_EQ(entry->second, it->second) << name;
        ASSERT_EQ(entry->first, name);
    }
    EXPECT_EQ(index.size(), expected.size());
    for (const auto& [name, value] : expected) {
        const auto* entry = index.find(name);
        ASSERT_NE(entry, index.end()) << name;
        EXPECT_EQ(entry->second, value);
    }
    EXPECT_EQ(index.find("not-a-name"), index.end());
    EXPECT_EQ(index.find("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), index.end());  // longer than any
}

TEST(NameIndex, KeepsItsOwnCopyOfEachName) {
    NameIndex index;
    {
        std::string longName(5000, 'x');  // past a quarter of a chunk: a block of its own
        std::string shortName = "__do_copy_data_plus_more";
        index.emplace(longName, 1);
        index.emplace(shortName, 2);
        longName.assign(5000, 'y');
        shortName.assign("overwritten-name-of-same-size");
    }
    ASSERT_NE(index.find(std::string(5000, 'x')), index.end());
    EXPECT_EQ(index.find(std::string(5000, 'x'))->second, 1);
    EXPECT_EQ(index.find("__do_copy_data_plus_more")->second, 2);
}
