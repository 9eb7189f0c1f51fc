// The master-file-table build on many threads against resolve_frn_path, the one-at-a-time rule
// it must agree with, on a generated volume large enough to spread over every worker.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "src/scan/entry_table.h"
#include "src/scan/scanners.h"

namespace kavo {
namespace {

constexpr uint64_t kRoot = 5;
const std::u16string kRootPath = u"C:\\";

struct Node {
    uint64_t frn;
    uint64_t parentFrn;
    std::u16string name;
    bool isDirectory;
};

using Record = std::tuple<uint64_t, uint64_t, std::u16string, bool>;

// Folders under random earlier folders (depths vary, names repeat, one ends with a backslash),
// a chain deeper than any worker's share, files everywhere, a folder moved by a later entry of
// its frn, a loop, an orphan, and a file whose parent is a file. Entries come children first.
std::vector<Node> generated_volume() {
    std::mt19937_64 random(27);
    const std::u16string names[] = {u"src", u"lib", u"a\\", u"docs", u"x", u"src"};
    std::vector<uint64_t> folders{kRoot};
    std::vector<Node> nodes;
    uint64_t next = 1000;
    for (int i = 0; i < 3000; ++i) {
        const uint64_t parent = folders[random() % folders.size()];
        nodes.push_back({next, parent, names[random() % std::size(names)], true});
        folders.push_back(next++);
    }
    for (int i = 0; i < 400; ++i) {
        nodes.push_back({next, folders.back(), u"deep", true});
        folders.push_back(next++);
    }
    for (int i = 0; i < 30000; ++i)
        nodes.push_back({next++, folders[random() % folders.size()], u"f.txt", false});
    nodes.push_back({folders[10], folders[2000], u"moved", true});  // replaces the first entry
    nodes.push_back({next, next + 1, u"loop-a", true});
    nodes.push_back({next + 1, next, u"loop-b", true});
    nodes.push_back({next + 2, next, u"in-loop.txt", false});
    nodes.push_back({next + 3, 999999999, u"orphan.txt", false});
    nodes.push_back({next + 4, folders[5], u"plain.txt", false});
    nodes.push_back({next + 5, next + 4, u"under-a-file.txt", false});
    std::reverse(nodes.begin(), nodes.end() - 7);
    return nodes;
}

std::multiset<Record> expected_records(const std::vector<Node>& nodes, bool includeFolders) {
    DirectoryMap map;
    for (const Node& node : nodes) map[node.frn] = {node.parentFrn, node.name, node.isDirectory};
    map[kRoot] = {kRoot, u"", true};
    std::multiset<Record> records;
    PathCache cache{{kRoot, kRootPath}};
    for (const auto& [frn, node] : map) {
        if (node.name.empty() || (node.isDirectory && !includeFolders)) continue;
        FrnSet visiting;
        std::u16string path;
        if (resolve_frn_path(frn, kRoot, kRootPath, map, cache, visiting, path) && !path.empty())
            records.emplace(frn, node.parentFrn, path, node.isDirectory);
    }
    return records;
}

TEST(EntryTableBuild, GivesTheRecordsAndFoldersOfResolvingEachEntry) {
    const std::vector<Node> nodes = generated_volume();
    for (const bool includeFolders : {false, true}) {
        SCOPED_TRACE(includeFolders);
        EntryTable table(16, 16);
        for (const Node& node : nodes) {
            std::vector<unsigned char> bytes(2 * node.name.size());
            std::memcpy(bytes.data(), node.name.data(), bytes.size());
            table.add(node.frn, node.parentFrn, bytes.data(), node.name.size(), node.isDirectory);
        }
        table.set_root(kRoot);
        RecordStore records;
        ASSERT_TRUE(
            table.build_records(kRoot, kRootPath, includeFolders, records, [] { return false; }));
        std::multiset<Record> built;
        for (const FileRecord& record : records)
            built.emplace(record.frn, record.parentFrn, std::u16string(record.path),
                          record.isDirectory);
        const std::multiset<Record> expected = expected_records(nodes, includeFolders);
        EXPECT_EQ(built.size(), expected.size());
        EXPECT_TRUE(built == expected);

        std::map<uint64_t, std::pair<uint64_t, std::u16string>> folders{{kRoot, {kRoot, u""}}};
        for (const Node& node : nodes) {
            if (node.isDirectory) {
                folders[node.frn] = {node.parentFrn, node.name};
            } else {
                folders.erase(node.frn);
            }
        }
        const DirectoryMap folderMap = table.folder_map();
        EXPECT_EQ(folderMap.size(), folders.size());
        for (const auto& [frn, node] : folders) {
            const auto found = folderMap.find(frn);
            ASSERT_NE(found, folderMap.end()) << frn;
            EXPECT_EQ(found->second.parentFrn, node.first);
            EXPECT_EQ(found->second.name, node.second);
            EXPECT_TRUE(found->second.isDirectory);
        }
    }
}

TEST(EntryTableBuild, StopsWhenAsked) {
    EntryTable table(16, 16);
    const char16_t name[] = u"a";
    table.add(10, kRoot, reinterpret_cast<const unsigned char*>(name), 1, false);
    table.set_root(kRoot);
    RecordStore records;
    EXPECT_FALSE(table.build_records(kRoot, kRootPath, false, records, [] { return true; }));
}

}  // namespace
}  // namespace kavo
