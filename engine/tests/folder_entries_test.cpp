// A folder's entries as the inotify monitor keeps them, against a map doing the same steps.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "os/host/folder_entries.h"

namespace kavo::os::host {
namespace {

std::map<std::string, FolderEntry> contents(const FolderEntries& entries) {
    std::map<std::string, FolderEntry> seen;
    entries.for_each([&](std::string_view name, const FolderEntry& entry) {
        EXPECT_TRUE(seen.emplace(std::string(name), entry).second) << "twice: " << name;
    });
    return seen;
}

// Sets, replacements, erasures and erased names set again, in numbers that cross the bounds at
// which the unsorted tail is merged in and the erased slots are dropped.
TEST(FolderEntries, LookUpWhatWasSetAndNothingErased) {
    std::mt19937 random(7);
    for (const size_t names : {5, 40, 300, 3000}) {
        SCOPED_TRACE(names);
        FolderEntries entries;
        std::map<std::string, FolderEntry> model;
        for (size_t step = 0; step < 8 * names; ++step) {
            const std::string name = "n" + std::to_string(random() % names) +
                                     std::string(random() % 3, 'x');  // lengths, and prefixes
            const FolderEntry entry{random(), random() % 2 == 0};
            if (random() % 3 == 0) {
                const auto erased = entries.erase(name);
                const auto held = model.find(name);
                ASSERT_EQ(erased.has_value(), held != model.end()) << name;
                if (erased) {
                    EXPECT_EQ(*erased, held->second);
                }
                if (held != model.end()) model.erase(held);
            } else {
                entries.set(name, entry);
                model[name] = entry;
            }
            const auto found = entries.find(name);
            const auto held = model.find(name);
            ASSERT_EQ(found.has_value(), held != model.end()) << name;
            if (found) {
                EXPECT_EQ(*found, held->second);
            }
        }
        EXPECT_EQ(entries.size(), model.size());
        EXPECT_EQ(contents(entries), model);
        for (const auto& [name, entry] : model) EXPECT_EQ(entries.find(name), entry) << name;
        EXPECT_FALSE(entries.find("n")) << "a prefix of every name";
        EXPECT_FALSE(entries.find("n0xxx"));
    }
}

// A listing added over sorted entries and a tail: the last of each name counts, and erased
// ones stay gone unless listed again.
TEST(FolderEntries, ListingKeepsTheLastOfEachName) {
    FolderEntries entries;
    for (const char* name : {"b", "d", "f", "h"}) entries.set(name, {1, false});
    entries.settle();
    entries.erase("d");
    entries.erase("h");
    entries.set("a", {2, false});  // in the tail when the listing comes
    for (const auto& [name, frn] : std::map<std::string, uint64_t>{{"b", 10}, {"c", 11}, {"h", 12}})
        entries.add(name, {frn, false});
    entries.add("c", {13, true});
    entries.add("a", {14, false});
    entries.settle();
    EXPECT_EQ(contents(entries), (std::map<std::string, FolderEntry>{{"a", {14, false}},
                                                                     {"b", {10, false}},
                                                                     {"c", {13, true}},
                                                                     {"f", {1, false}},
                                                                     {"h", {12, false}}}));
    EXPECT_FALSE(entries.find("d"));
    EXPECT_EQ(entries.find("c"), (FolderEntry{13, true}));
    // References above 32 bits keep their high half.
    entries.set("c", {uint64_t{1} << 40 | 5, false});
    EXPECT_EQ(entries.find("c"), (FolderEntry{uint64_t{1} << 40 | 5, false}));
}

}  // namespace
}  // namespace kavo::os::host
