// Batches of journal changes applied to a small installed index.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "include/kavo_engine.h"
#include "search_fixture.h"
#include "src/core/state.h"
#include "src/index/index_store.h"
#include "src/indexing/usn_changes.h"

namespace kavo {
namespace {

constexpr uint32_t kCreate = 0x100, kDelete = 0x200, kOldName = 0x1000, kNewName = 0x2000;
constexpr uint64_t kRoot = 5, kDocs = 10, kDeep = 11, kA = 20, kB = 21, kTop = 22;

using Paths = std::vector<std::u16string>;

// Searches for `query` on their worker threads, and a reader under the shared lock that counts
// the records whose path `whole` refuses, run beside a writer until broken_paths().
class ReadersBeside {
public:
    ReadersBeside(int searches, const char* query, std::function<bool(std::u16string_view)> whole)
        : whole_(std::move(whole)) {
        for (int i = 0; i < searches; ++i)
            threads_.emplace_back([this, query] {
                while (!stop_.load()) {
                    char* answer = kavo_search_files_json(query, nullptr, 0, UINT64_MAX, INT64_MIN,
                                                          INT64_MAX, 20);
                    if (answer != nullptr) kavo_free_string(answer);
                }
            });
        threads_.emplace_back([this] {
            while (!stop_.load()) {
                std::shared_lock lock(index_lock);
                for (const FileRecord& record : index_records)
                    if (!whole_(record.path)) broken_.fetch_add(1);
            }
        });
    }
    ~ReadersBeside() { broken_paths(); }
    ReadersBeside(const ReadersBeside&) = delete;
    ReadersBeside& operator=(const ReadersBeside&) = delete;

    // Stops the readers and answers how many paths they found broken.
    uint64_t broken_paths() {
        stop_.store(true);
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
        return broken_.load();
    }

private:
    std::function<bool(std::u16string_view)> whole_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> broken_{0};
    std::vector<std::thread> threads_;
};

// T:\docs (10), T:\docs\deep (11), T:\docs\a.txt (20), T:\docs\deep\b.txt (21), T:\top.txt (22)
void install_fixture() {
    VolumeScan scan;
    scan.rootFrn = kRoot;
    scan.rootPath = u"T:\\";
    scan.dirMap[kRoot] = {kRoot, u"", true};
    scan.dirMap[kDocs] = {kRoot, u"docs", true};
    scan.dirMap[kDeep] = {kDocs, u"deep", true};
    scan.records = {{kDocs, kRoot, u"T:\\docs", true},
                    {kDeep, kDocs, u"T:\\docs\\deep", true},
                    {kA, kDocs, u"T:\\docs\\a.txt", false},
                    {kB, kDeep, u"T:\\docs\\deep\\b.txt", false},
                    {kTop, kRoot, u"T:\\top.txt", false}};
    install_volume_scan(std::move(scan));
}

Paths paths() {
    Paths out;
    for (const FileRecord& record : index_records) out.emplace_back(record.path);
    return out;
}

struct Case {
    const char* what;
    bool includeFolders;
    std::vector<UsnChange> batch;
    Paths want;
    std::vector<uint64_t> nodesGone = {};
    std::vector<uint64_t> nodesKept = {};
};

TEST(LiveApplyChanges, Batches) {
    const Case cases[] = {
        {"a new file in a known folder is appended",
         true,
         {{30, kDocs, u"new.txt", false, kCreate}},
         {u"T:\\docs", u"T:\\docs\\deep", u"T:\\docs\\a.txt", u"T:\\docs\\deep\\b.txt",
          u"T:\\top.txt", u"T:\\docs\\new.txt"}},
        {"a file in a folder created in the same batch gets the folder's path",
         true,
         {{40, kRoot, u"fresh", true, kCreate}, {41, 40, u"f.txt", false, kCreate}},
         {u"T:\\docs", u"T:\\docs\\deep", u"T:\\docs\\a.txt", u"T:\\docs\\deep\\b.txt",
          u"T:\\top.txt", u"T:\\fresh", u"T:\\fresh\\f.txt"}},
        {"without folders a created folder gets a node but no record",
         false,
         {{40, kRoot, u"fresh", true, kCreate}, {41, 40, u"f.txt", false, kCreate}},
         {u"T:\\docs", u"T:\\docs\\deep", u"T:\\docs\\a.txt", u"T:\\docs\\deep\\b.txt",
          u"T:\\top.txt", u"T:\\fresh\\f.txt"},
         {},
         {40}},
        {"a renamed file keeps its position and the old name alone is ignored",
         true,
         {{kA, kDocs, u"a.txt", false, kOldName}, {kA, kDocs, u"z.txt", false, kNewName}},
         {u"T:\\docs", u"T:\\docs\\deep", u"T:\\docs\\z.txt", u"T:\\docs\\deep\\b.txt",
          u"T:\\top.txt"}},
        {"a deleted file's position is taken by the last record",
         true,
         {{kB, kDeep, u"b.txt", false, kDelete}},
         {u"T:\\docs", u"T:\\docs\\deep", u"T:\\docs\\a.txt", u"T:\\top.txt"}},
        {"deleting a known folder removes everything beneath it and its sub-folders' nodes",
         true,
         {{kDocs, kRoot, u"docs", true, kDelete}},
         {u"T:\\top.txt"},
         {kDocs, kDeep}},
        {"renaming a known folder rewrites the paths beneath it",
         true,
         {{kDocs, kRoot, u"docs", true, kOldName}, {kDocs, kRoot, u"papers", true, kNewName}},
         {u"T:\\papers", u"T:\\papers\\deep", u"T:\\papers\\a.txt", u"T:\\papers\\deep\\b.txt",
          u"T:\\top.txt"}},
        {"moving a known folder rewrites the paths beneath it",
         true,
         {{kDeep, kRoot, u"deep", true, kNewName}},
         {u"T:\\docs", u"T:\\deep", u"T:\\docs\\a.txt", u"T:\\deep\\b.txt", u"T:\\top.txt"}},
        {"a case-only rename of a folder leaves the paths beneath it as they were",
         true,
         {{kDocs, kRoot, u"Docs", true, kNewName}},
         {u"T:\\Docs", u"T:\\docs\\deep", u"T:\\docs\\a.txt", u"T:\\docs\\deep\\b.txt",
          u"T:\\top.txt"}},
        {"a change whose parent chain does not reach the root removes its record",
         true,
         {{kTop, 999, u"top.txt", false, kNewName}},
         {u"T:\\docs", u"T:\\docs\\deep", u"T:\\docs\\a.txt", u"T:\\docs\\deep\\b.txt"}},
        {"a folder's number that now names a file drops the folder's content",
         true,
         {{kDeep, kDocs, u"deep", false, kCreate}},
         {u"T:\\docs", u"T:\\docs\\a.txt", u"T:\\top.txt", u"T:\\docs\\deep"},
         {kDeep}},
        {"records without a number or a name are skipped",
         true,
         {{0, kDocs, u"zero.txt", false, kCreate}, {31, kDocs, u"", false, kCreate}},
         {u"T:\\docs", u"T:\\docs\\deep", u"T:\\docs\\a.txt", u"T:\\docs\\deep\\b.txt",
          u"T:\\top.txt"}},
    };
    std::unique_lock lock(index_lock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install_fixture();
        index_include_folders.store(c.includeFolders);
        apply_usn_changes(c.batch);
        EXPECT_EQ(paths(), c.want);
        EXPECT_EQ(indexed_count.load(), c.want.size());
        for (const uint64_t frn : c.nodesGone) EXPECT_FALSE(dir_map.contains(frn)) << frn;
        for (const uint64_t frn : c.nodesKept) EXPECT_TRUE(dir_map.contains(frn)) << frn;
        for (size_t i = 0; i < index_records.size(); ++i)
            EXPECT_EQ(frn_index.at(index_records[i].frn), i);
    }
    install_volume_scan(VolumeScan{});
    index_include_folders.store(false);
}

TEST(LiveApplyChanges, AMovedFolderRecordTakesItsNewParent) {
    std::unique_lock lock(index_lock);
    install_fixture();
    index_include_folders.store(true);
    apply_usn_changes({{kDeep, kRoot, u"deep", true, kNewName}});
    EXPECT_EQ(index_records[frn_index.at(kDeep)].parentFrn, kRoot);
    EXPECT_EQ(dir_map.at(kDeep).parentFrn, kRoot);
    install_volume_scan(VolumeScan{});
    index_include_folders.store(false);
}

// A batch applied with no time to spare, as a slow machine would: the rename of a folder of
// 5,000 files is cut short again and again (by the clock, and for the room its text wants),
// searches between the calls see part of it done, and the changes after it wait until it is
// whole, so they meet the paths it made.
TEST(LiveApplyChanges, ARenameCutShortGoesOnBeforeTheNextChange) {
    constexpr uint64_t kFiles = 5000;
    const auto file = [](uint64_t i) { return u"f" + utf8_to_wide(std::to_string(i)) + u".txt"; };
    IndexWriters writers(index_lock);
    std::unique_lock<IndexLock::Searches> out(writers.searches());
    VolumeScan scan;
    scan.rootFrn = kRoot;
    scan.rootPath = u"T:\\";
    scan.dirMap[kRoot] = {kRoot, u"", true};
    scan.dirMap[kDocs] = {kRoot, u"docs", true};
    for (uint64_t i = 0; i < kFiles; ++i)
        scan.records.push_back({100 + i, kDocs, u"T:\\docs\\" + file(i), false});
    scan.records.push_back({kTop, kRoot, u"T:\\top.txt", false});
    install_volume_scan(std::move(scan));
    const std::vector<UsnChange> batch = {
        {kDocs, kRoot, u"papers", true, kNewName},
        {30, kDocs, u"new.txt", false, kCreate},
        {kDocs, kRoot, u"archive", true, kNewName},
        {100, kDocs, file(0), false, kDelete},  // the last record moves into its place
    };
    const auto past = std::chrono::steady_clock::time_point::min();
    size_t calls = 0, halfway = 0;
    // As the live-update thread goes: the room the rename's text wants is made between calls.
    for (size_t next = 0; (next < batch.size() || rename_unfinished()) && calls < 100; ++calls) {
        next = apply_usn_changes(batch, next, past);
        out.unlock();
        make_room_for_rename(writers);
        out.lock();
        size_t papers = 0, docs = 0;
        for (const FileRecord& record : index_records) {
            papers += record.path.starts_with(u"T:\\papers\\");
            docs += record.path.starts_with(u"T:\\docs\\");
        }
        if (papers != 0 && docs != 0) ++halfway;
    }
    EXPECT_GT(halfway, 0u);
    EXPECT_FALSE(rename_unfinished());
    std::map<uint64_t, std::u16string> want{{kTop, u"T:\\top.txt"}, {30, u"T:\\archive\\new.txt"}};
    for (uint64_t i = 1; i < kFiles; ++i) want[100 + i] = u"T:\\archive\\" + file(i);
    ASSERT_EQ(index_records.size(), want.size());
    for (size_t i = 0; i < index_records.size(); ++i) {
        EXPECT_EQ(index_records[i].path, want.at(index_records[i].frn));
        EXPECT_EQ(frn_index.at(index_records[i].frn), i);
    }
    EXPECT_EQ(indexed_count.load(), want.size());
    install_volume_scan(VolumeScan{});
}

TEST(LiveApplyChanges, AnIndexWithoutARootIsNotTouched) {
    std::unique_lock lock(index_lock);
    install_volume_scan(VolumeScan{});
    upsert_record(1, 0, u"C:\\walked.txt", false);
    apply_usn_changes({{1, 0, u"walked.txt", false, kDelete}});
    EXPECT_EQ(paths(), Paths{u"C:\\walked.txt"});
    install_volume_scan(VolumeScan{});
}

// Searches (the cheap pass on its worker threads) and readers under the shared lock while live
// batches rename a folder of 300 files back and forth, which leaves most of the text store
// unused and so compacts it again and again. Under ThreadSanitizer this shows the text store is
// rewritten only under the exclusive lock; every path a reader sees is whole.
TEST(LiveApplyChanges, SearchesReadWhileLiveBatchesCompact) {
    {
        std::unique_lock lock(index_lock);
        VolumeScan scan;
        scan.rootFrn = kRoot;
        scan.rootPath = u"T:\\";
        scan.dirMap[kRoot] = {kRoot, u"", true};
        scan.dirMap[kDocs] = {kRoot, u"docs", true};
        scan.records.push_back({kDocs, kRoot, u"T:\\docs", true});
        for (uint64_t i = 0; i < 300; ++i)
            scan.records.push_back({100 + i, kDocs,
                                    u"T:\\docs\\f" + std::u16string(1, u'a' + i % 26) + u".txt",
                                    false});
        install_volume_scan(std::move(scan));
        index_include_folders.store(true);
    }
    const auto whole = [](std::u16string_view path) {
        for (const std::u16string_view folder : {u"T:\\docs", u"T:\\papers"})
            if (path == folder || (path.starts_with(folder) && path.ends_with(u".txt") &&
                                   path.size() == folder.size() + 7))
                return true;
        return false;
    };
    ReadersBeside readers(2, "fb", whole);
    for (int round = 0; round < 60; ++round) {
        const std::u16string name = round % 2 == 0 ? u"papers" : u"docs";
        std::unique_lock lock(index_lock);
        apply_usn_changes({{kDocs, kRoot, name, true, kNewName},
                           {900, kDocs, u"fz.txt", false, kCreate},
                           {900, kDocs, u"fz.txt", false, kDelete}});
    }
    EXPECT_EQ(readers.broken_paths(), 0u);
    std::unique_lock lock(index_lock);
    EXPECT_EQ(index_records.size(), 301u);
    for (const FileRecord& record : index_records) EXPECT_TRUE(whole(record.path));
    install_volume_scan(VolumeScan{});
    index_include_folders.store(false);
}

// Searches beside live batches that delete a folder of 300 files and create it again, and rename
// another one back and forth: each search sees one state of the index, so it finds all of a
// folder's matching files or none. Run under ThreadSanitizer as well.
TEST(LiveApplyChanges, SearchesBesideFolderDeletesAndRenames) {
    constexpr uint64_t kOther = 12;
    constexpr int kFiles = 300;
    test::TempDrive drive(u'W');
    const auto file_name = [](int i) { return u"f" + utf8_to_wide(std::to_string(i)) + u".txt"; };
    std::vector<UsnChange> recreate = {{kDocs, kRoot, u"docs", true, kCreate}};
    std::vector<std::string> docs_hits, other_hits;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        drive.write("docs/" + name, "");
        drive.write("other/" + name, "");
        recreate.push_back({100 + static_cast<uint64_t>(i), kDocs, file_name(i), false, kCreate});
        if (name.starts_with("f1")) {
            docs_hits.push_back("W:\\docs\\" + name);
            other_hits.push_back("W:\\other\\" + name);
        }
    }
    {
        std::unique_lock lock(index_lock);
        VolumeScan scan;
        scan.rootFrn = kRoot;
        scan.rootPath = u"W:\\";
        scan.dirMap[kRoot] = {kRoot, u"", true};
        scan.dirMap[kDocs] = {kRoot, u"docs", true};
        scan.dirMap[kOther] = {kRoot, u"other", true};
        for (int i = 0; i < kFiles; ++i)
            scan.records.push_back(
                {100 + static_cast<uint64_t>(i), kDocs, u"W:\\docs\\" + file_name(i), false});
        for (int i = 0; i < kFiles; ++i)
            scan.records.push_back(
                {400 + static_cast<uint64_t>(i), kOther, u"W:\\other\\" + file_name(i), false});
        install_volume_scan(std::move(scan));
    }
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> torn{0};
    std::vector<std::thread> searchers;
    for (const auto& [query, hits] :
         {std::pair{"docs\\f1", &docs_hits}, std::pair{"other\\f1", &other_hits}})
        searchers.emplace_back([&, query, hits] {
            while (!stop.load()) {
                const std::vector<std::string> got = test::paths_of(test::search_json(query));
                if (!got.empty() && got != *hits) torn.fetch_add(1);
            }
        });
    for (int round = 0; round < 40; ++round) {
        std::unique_lock lock(index_lock);
        if (round % 2 == 0)
            apply_usn_changes({{kDocs, kRoot, u"docs", true, kDelete},
                               {kOther, kRoot, u"other2", true, kNewName}});
        else
            apply_usn_changes(recreate);
        if (round % 2 == 1) apply_usn_changes({{kOther, kRoot, u"other", true, kNewName}});
    }
    stop.store(true);
    for (std::thread& searcher : searchers) searcher.join();
    EXPECT_EQ(torn.load(), 0u);
    EXPECT_EQ(test::paths_of(test::search_json("docs\\f1")), docs_hits);
    EXPECT_EQ(test::paths_of(test::search_json("other\\f1")), other_hits);
    std::unique_lock lock(index_lock);
    install_volume_scan(VolumeScan{});
}

// A large index settles a folder delete and rewrites its sparse path text beside the searches:
// readers under the shared lock and searches on their worker threads go on meanwhile and meet
// only whole paths, and the tidied index keeps exactly the other records, in order, with frn
// entries and folder lists that follow them (a rename afterwards reaches them all). Run under
// ThreadSanitizer as well.
TEST(LiveApplyChanges, ALargeIndexSettlesBesideTheSearches) {
    constexpr uint64_t kOther = 12;
    constexpr uint64_t kFiles = 40000;  // in each of two folders: too many to settle at once
    const auto path_of = [](std::u16string_view folder, uint64_t i) {
        return u"T:\\" + std::u16string(folder) + u"\\f" + utf8_to_wide(std::to_string(i)) +
               u".txt";
    };
    {
        std::unique_lock lock(index_lock);
        VolumeScan scan;
        scan.rootFrn = kRoot;
        scan.rootPath = u"T:\\";
        scan.dirMap[kRoot] = {kRoot, u"", true};
        scan.dirMap[kDocs] = {kRoot, u"docs", true};
        scan.dirMap[kOther] = {kRoot, u"other", true};
        for (uint64_t i = 0; i < kFiles; ++i) {
            scan.records.push_back({100 + 2 * i, kDocs, path_of(u"docs", i), false});
            scan.records.push_back({101 + 2 * i, kOther, path_of(u"other", i), false});
        }
        install_volume_scan(std::move(scan));
        // The renamed folder's old paths leave a third of the text unused, and the delete's
        // records stay until they settle.
        apply_usn_changes({{kOther, kRoot, u"renamed", true, kNewName}});
        apply_usn_changes({{kDocs, kRoot, u"docs", true, kDelete}});
        ASSERT_TRUE(tidying_due());
        ASSERT_EQ(index_records.size(), 2 * kFiles);
    }
    const auto whole = [](std::u16string_view path) {
        for (const std::u16string_view folder :
             {u"T:\\docs\\f", u"T:\\other\\f", u"T:\\renamed\\f"})
            if (path.starts_with(folder) && path.ends_with(u".txt")) return true;
        return false;
    };
    ReadersBeside readers(1, "f1", whole);
    {
        IndexWriters writers(index_lock);
        tidy_beside_searches(writers);
    }
    EXPECT_EQ(readers.broken_paths(), 0u);
    std::unique_lock lock(index_lock);
    EXPECT_EQ(index_records.unused_units(), 0u);
    apply_usn_changes({{kOther, kRoot, u"again", true, kNewName}});
    ASSERT_EQ(index_records.size(), kFiles);
    for (uint64_t i = 0; i < kFiles; ++i) {
        EXPECT_EQ(index_records[i].path, path_of(u"again", i));
        EXPECT_EQ(frn_index.find(101 + 2 * i), i);
    }
    install_volume_scan(VolumeScan{});
}

}  // namespace
}  // namespace kavo
