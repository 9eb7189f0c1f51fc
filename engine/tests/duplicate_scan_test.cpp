/*
 * Tests the duplicate scan through its public calls: the JSON answer of a scan, the status JSON
 * polled while it runs, and the cancel request, all over in-memory files read through
 * ContentAccess. Scans run on a helper thread while the test thread polls status or cancels.
 * Partial-hash functions that block until dup_cancel is set, and until the test raises a release
 * flag, freeze the workers at a known point. SetUp starts every test from MemoryFilesTest's reset
 * with the hold counters cleared, so the global counters begin at zero. The JSON writers are also
 * checked on their own for escaping and for how the percent is rounded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "duplicate_memory_files.h"
#include "include/kavo_engine.h"
#include "src/duplicates/duplicate_json.h"
#include "src/duplicates/duplicate_scan.h"
#include "src/duplicates/scan_gate.h"
#include "src/duplicates/worker_threads.h"

namespace kavo {
namespace {

using test::content;
using test::kMemoryAccess;

// Polls `condition` until it holds or a generous deadline passes.
template <typename Condition>
bool eventually(Condition condition) {
    // The deadline turns a hung wait into a failed assertion instead of a test that never ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Copies the engine's string and then frees it with kavo_free_string; a null answer becomes
// "<null>" so a comparison fails readably.
std::string take(char* text) {
    if (text == nullptr) return "<null>";
    std::string copy = text;
    kavo_free_string(text);
    return copy;
}

std::string status() { return take(kavo_duplicate_scan_status_json()); }

// A partial hash that holds the scan until it is cancelled and the test lets it go.
std::atomic<int> hash_entered{0};
std::atomic<bool> hash_released{false};

// Counts its entry, then waits for both the cancel and the release. It returns false, so each_file
// leaves the file's succeeded flag unset. If the 20-second deadline passes first, it returns
// anyway.
bool holding_hash(const DuplicateFileRecord&, uint64_t&) {
    hash_entered.fetch_add(1);
    eventually([] { return dup_cancel.load() && hash_released.load(); });
    return false;
}

// Only the partial hash is swapped; metadata, full hash and comparison stay those of the memory
// files.
constexpr ContentAccess kHoldingAccess{test::memory_metadata, test::each_file<holding_hash>,
                                       test::each_file<test::memory_full_hash>,
                                       test::memory_files_equal};

class DuplicateScanTest : public test::MemoryFilesTest {
protected:
    // The base reset runs first, so the index and counters are cleared before the hold flags are.
    void SetUp() override {
        MemoryFilesTest::SetUp();
        hash_entered.store(0);
        hash_released.store(false);
    }

    // Runs a scan and answers its JSON, or "<null>: " and the last error.
    static std::string scan(uint64_t minSize, uint32_t maxGroups, uint32_t maxFiles,
                            const ContentAccess& access = kMemoryAccess) {
        // A null answer means the scan was refused or cancelled; the reason is then read from
        // kavo_last_error.
        char* text = find_duplicates_json(minSize, maxGroups, maxFiles, access);
        if (text == nullptr) return std::string("<null>: ") + kavo_last_error();
        return take(text);
    }

    static size_t count_of(const std::string& text, const std::string& part) {
        size_t count = 0;
        // The search resumes one character after each match, so overlapping matches are counted
        // too.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

TEST_F(DuplicateScanTest, RefusesWhileTheIndexIsNotReady) {
    const std::string same = content(100, 1);
    add_files({{u"C:\\a", same}, {u"C:\\b", same}});
    // add_files marks the index ready, so it is cleared again here. dup_total is preset to 7 to
    // show that the refused scan leaves the status counters untouched.
    index_ready.store(false);
    dup_total.store(7);

    EXPECT_EQ(scan(1, 10, 10), "<null>: Index is not ready yet. Wait for indexing to finish.");
    EXPECT_EQ(status(),
              "{\"running\":false,\"cancelRequested\":false,\"scannedFiles\":0,\"totalFiles\":7,"
              "\"groupsFound\":0,\"progressPercent\":0.00}");
}

TEST_F(DuplicateScanTest, SecondScanIsRefusedAndCancelEndsTheFirst) {
    // The larger pair is hashed first and held there; the smaller pair is never reached.
    const std::string large = content(100, 2);
    const std::string small = content(50, 3);
    add_files({{u"C:\\a", large}, {u"C:\\b", large}, {u"C:\\c", small}, {u"C:\\d", small}});

    std::string first;
    std::thread scanner([&] { first = scan(1, 10, 10, kHoldingAccess); });
    // The first bucket holds two files, so this is how many workers hash it and how many calls
    // will block.
    const int hashers = static_cast<int>(worker_count(2));
    // Waits until each of those workers sits inside holding_hash.
    ASSERT_TRUE(eventually([&] { return hash_entered.load() == hashers; }));

    // The status then shows 4 metadata reads done out of 9: 4 records, the scan's end and 4
    // partial hashes, and 4/9 is 44.44 percent.
    EXPECT_EQ(scan(1, 10, 10), "<null>: Duplicate scan is already running.");
    // The records, the scan's end and every partial hash.
    EXPECT_EQ(status(),
              "{\"running\":true,\"cancelRequested\":false,\"scannedFiles\":4,\"totalFiles\":9,"
              "\"groupsFound\":0,\"progressPercent\":44.44}");

    // A cancel asked of a running scan answers true and shows as cancelRequested until the scan
    // ends.
    EXPECT_TRUE(kavo_cancel_duplicate_scan());
    EXPECT_NE(status().find("\"running\":true,\"cancelRequested\":true"), std::string::npos);
    // The release comes only after the cancel, so the held hashes return into a scan that is
    // already stopping.
    hash_released.store(true);
    scanner.join();

    EXPECT_EQ(first, "<null>: Duplicate scan cancelled.");
    // Each held hash still counts as done. With two hashers that gives 6 of 9 (66.67), with one it
    // gives 5 of 9 (55.56), and never 100.
    const std::string scanned = std::to_string(4 + hashers);
    // Where it stopped, short of complete even when every file it had reached was hashed.
    EXPECT_EQ(status(), "{\"running\":false,\"cancelRequested\":false,\"scannedFiles\":" + scanned +
                            ",\"totalFiles\":9,\"groupsFound\":0,\"progressPercent\":" +
                            (hashers == 2 ? "66.67" : "55.56") + "}");
}

// Partial hashes of files below 1000 bytes hold their worker until the scan is cancelled and
// the test lets them go; those that start after the cancel are counted.
std::atomic<int> late_hashes{0};

// The size is read from the first file alone, because every file of a batch comes from one
// same-size bucket. late_hashes counts batches that start after the cancel, which the test expects
// never to happen.
void held_small_hashes(const DuplicateFileRecord* const* files, size_t count, uint64_t* hashes,
                       uint8_t* succeeded) {
    if (dup_cancel.load()) late_hashes.fetch_add(1);
    if (files[0]->size < 1000) {
        hash_entered.fetch_add(1);
        eventually([] { return dup_cancel.load() && hash_released.load(); });
    }
    test::each_file<test::memory_partial_hash>(files, count, hashes, succeeded);
}

TEST_F(DuplicateScanTest, CancelDuringReadAheadIsSeenByEveryWorker) {
    // A pair of different large files first, then 100 small buckets that the workers take
    // together, ahead of the scan.
    std::vector<std::pair<std::u16string, std::string>> files = {{u"C:\\x", content(2000, 1)},
                                                                 {u"C:\\y", content(2000, 2)}};
    // Sizes 100 to 199, each an identical pair: 200 small files after the two 2000-byte ones, 202
    // records in all.
    for (uint32_t size = 100; size < 200; ++size)
        for (const char* copy : {"a", "b"})
            files.push_back(
                {test::w("C:\\s\\") + test::w(std::to_string(size).c_str()) + test::w(copy),
                 content(size, size)});
    add_files(files);
    late_hashes.store(0);
    const ContentAccess access{test::memory_metadata, held_small_hashes,
                               test::each_file<test::memory_full_hash>, test::memory_files_equal};

    std::string answer;
    std::thread scanner([&] { answer = scan(1, 1000, 10, access); });
    // With 202 items, each worker ends up blocked in a small bucket, since the large pair is
    // hashed without a hold.
    const int workers = static_cast<int>(worker_count(files.size()));
    // The expected total is 2 × 202 + 1 = 405: the records, the scan's end and every partial hash.
    ASSERT_TRUE(eventually([&] { return hash_entered.load() == workers; }));
    // The records, the scan's end and every partial hash, known before any of them is done.
    EXPECT_NE(status().find("\"totalFiles\":" + std::to_string(2 * files.size() + 1) + ","),
              std::string::npos)
        << status();

    EXPECT_TRUE(kavo_cancel_duplicate_scan());
    hash_released.store(true);
    scanner.join();

    EXPECT_EQ(answer, "<null>: Duplicate scan cancelled.");
    // No batch starts after the cancel, and only the first blocked batch of each worker ever
    // entered the hold.
    EXPECT_EQ(late_hashes.load(), 0);
    EXPECT_EQ(hash_entered.load(), workers);
    EXPECT_NE(status().find("{\"running\":false,\"cancelRequested\":false,"), std::string::npos);
}

// A partial hash slow enough for the polls to meet the workers mid-scan; with hold_smallest,
// files below 200 bytes (the last buckets) wait for a cancel, so that it comes before the end.
std::atomic<bool> hold_smallest{false};

// The 200-microsecond sleep stretches the scan so the poller meets it mid-way. With hold_smallest,
// files under 200 bytes wait for the cancel, so that round cannot finish before it.
void slow_hashes(const DuplicateFileRecord* const* files, size_t count, uint64_t* hashes,
                 uint8_t* succeeded) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (hold_smallest.load() && files[0]->size < 200) eventually([] { return dup_cancel.load(); });
    test::each_file<test::memory_partial_hash>(files, count, hashes, succeeded);
}

// Also the sanitizer stage's check that the workers, the scan and the status share their state
// safely.
TEST_F(DuplicateScanTest, StatusPollsAndCancelRaceTheScan) {
    // Sizes 100 to 399: sizes divisible by 3 get identical pairs, giving 100 groups (102 to 399).
    // The other sizes give the b copy a different seed.
    std::vector<std::pair<std::u16string, std::string>> files;
    for (uint32_t size = 100; size < 400; ++size)
        for (const char* copy : {"a", "b"})
            files.push_back(
                {test::w("C:\\p\\") + test::w(std::to_string(size).c_str()) + test::w(copy),
                 content(size, size % 3 == 0 ? size : size + (copy[0] == 'b'))});
    add_files(files);
    const ContentAccess access{test::memory_metadata, slow_hashes,
                               test::each_file<test::memory_full_hash>, test::memory_files_equal};

    // The first round runs to the end; the second is cancelled once part of the partial hashing is
    // done.
    for (const bool cancel : {false, true}) {
        hold_smallest.store(cancel);
        std::atomic<bool> done{false};
        std::atomic<bool> cancelled{false};
        std::vector<std::string> polls;
        std::thread poller([&] {
            while (!done.load()) {
                polls.push_back(status());
                // The cancel is asked once more than the 600 metadata reads plus a quarter of that
                // have been scanned. Storing its result records whether it reached a running scan.
                if (cancel && !cancelled.load() &&
                    dup_scanned.load() > files.size() + files.size() / 4)
                    cancelled.store(kavo_cancel_duplicate_scan());
            }
        });
        const std::string answer = scan(1, 1000, 10, access);
        done.store(true);
        poller.join();

        EXPECT_EQ(cancelled.load(), cancel);
        if (cancel) {
            EXPECT_EQ(answer, "<null>: Duplicate scan cancelled.");
        } else {
            EXPECT_EQ(count_of(answer, "\"groupId\""), 100u);
        }
        // The size runs come one after another, each adding work, yet a running scan never
        // reads as complete: the total always holds what is still to do.
        for (const std::string& poll : polls) {
            // stoull stops at the comma after the digits, so the number is read straight out of
            // the JSON text.
            const auto number = [&](const char* key) {
                return std::stoull(poll.substr(poll.find(key) + std::strlen(key)));
            };
            // Finished polls may read complete; only running ones must stay short of the total.
            if (poll.find("\"running\":true") == std::string::npos) continue;
            // (Nothing counted yet before the index is copied.)
            const uint64_t total = number("\"totalFiles\":");
            // A zero total means the poll came before anything was counted.
            if (total != 0) {
                EXPECT_LT(number("\"scannedFiles\":"), total) << poll;
            }
            EXPECT_EQ(poll.find("\"progressPercent\":100.00"), std::string::npos) << poll;
        }
    }
    // Leaves the flag clear for tests that run afterwards.
    hold_smallest.store(false);
}

TEST_F(DuplicateScanTest, CancelBelongsToTheScanItWasAskedOf) {
    // With no scan running, a cancel is refused and leaves dup_cancel unset.
    EXPECT_FALSE(kavo_cancel_duplicate_scan());
    EXPECT_FALSE(dup_cancel.load());

    // Drives the scan gate directly: only one begin succeeds until the scan is finished.
    ASSERT_TRUE(begin_duplicate_scan());
    EXPECT_FALSE(begin_duplicate_scan());
    EXPECT_TRUE(request_duplicate_cancel());
    EXPECT_TRUE(finish_duplicate_scan(true));
    EXPECT_FALSE(request_duplicate_cancel());  // after the end, nothing is left to cancel

    const std::string same = content(100, 4);
    add_files({{u"C:\\a", same}, {u"C:\\b", same}});
    // The cancel asked of the earlier scan does not reach this one, which finds its group.
    EXPECT_EQ(count_of(scan(1, 10, 10), "\"groupId\""), 1u);
}

TEST_F(DuplicateScanTest, CancelsRacingScansAreNeverCarriedOver) {
    const std::string same = content(100, 5);
    add_files({{u"C:\\a", same}, {u"C:\\b", same}});
    std::atomic<bool> stop{false};
    // Cancels arrive before, during and between the scans; those landing between scans must not
    // carry over to the next one.
    std::thread canceller([&] {
        while (!stop.load()) kavo_cancel_duplicate_scan();
    });
    // The answers are ignored, because each scan may or may not have been cancelled.
    for (int i = 0; i < 200; ++i) scan(1, 10, 10);
    stop.store(true);
    canceller.join();

    // With the canceller gone, a scan runs to its end.
    EXPECT_EQ(count_of(scan(1, 10, 10), "\"groupId\""), 1u);
    EXPECT_FALSE(dup_cancel.load());
}

TEST_F(DuplicateScanTest, LimitsAreClamped) {
    std::vector<std::pair<std::u16string, std::string>> files;
    // 401 identical 3000-byte files form the largest group; three pairs of 100 to 102 bytes add
    // three more.
    for (int i = 0; i < 401; ++i)
        files.push_back({u"C:\\big\\" + test::w(std::to_string(i).c_str()), content(3000, 6)});
    for (int set = 0; set < 3; ++set)
        for (int copy = 0; copy < 2; ++copy)
            files.push_back({u"C:\\pair\\" + test::w(std::to_string(set * 2 + copy).c_str()),
                             content(100 + set, 10 + set)});
    add_files(files);

    struct Case {
        uint32_t maxGroups, maxFiles;
        size_t groups, filesInLargest;
    };
    // A maxGroups of 0 yields one group. A maxFiles of 0 or 1 still lists 2 files, and 1000 lists
    // at most 400, while fileCount keeps 401.
    const Case cases[] = {
        {0, 10, 1, 10}, {2, 10, 2, 10}, {5000, 0, 4, 2}, {5000, 1, 4, 2}, {5000, 1000, 4, 400}};
    for (const Case& c : cases) {
        const std::string json = scan(1, c.maxGroups, c.maxFiles);
        EXPECT_EQ(count_of(json, "\"groupId\""), c.groups) << c.maxGroups << "/" << c.maxFiles;
        // Searching from position 3 skips the first groupId, which sits at position 2 after "[{".
        // The slice before it holds the largest group's files, which come first.
        const size_t second_group = json.find("\"groupId\"", 3);
        EXPECT_EQ(count_of(json.substr(0, second_group), "\"name\""), c.filesInLargest)
            << c.maxGroups << "/" << c.maxFiles;
        EXPECT_NE(json.find("\"fileCount\":401"), std::string::npos);
    }
}

TEST_F(DuplicateScanTest, AtMostAThousandGroups) {
    std::vector<std::pair<std::u16string, std::string>> files;
    for (int set = 0; set < 1001; ++set)
        for (int copy = 0; copy < 2; ++copy)
            files.push_back(
                {test::w(("C:\\p\\" + std::to_string(set) + "_" + std::to_string(copy)).c_str()),
                 content(10 + set, set)});
    add_files(files);
    // 1001 pairs, sizes 10 to 1010; the maxGroups of 5000 still yields no more than 1000 groups.
    EXPECT_EQ(count_of(scan(1, 5000, 2), "\"groupId\""), 1000u);
}

TEST_F(DuplicateScanTest, MinimumSize) {
    constexpr size_t MiB = 1024 * 1024;
    const std::string at_mib = content(MiB, 7);
    const std::string under_mib = content(MiB - 1, 8);
    const std::string one_byte = "x";
    add_files({{u"C:\\m1", at_mib},
               {u"C:\\m2", at_mib},
               {u"C:\\u1", under_mib},
               {u"C:\\u2", under_mib},
               {u"C:\\o1", one_byte},
               {u"C:\\o2", one_byte},
               {u"C:\\e1", ""},
               {u"C:\\e2", ""}});

    struct Case {
        uint64_t minSize;
        std::vector<uint64_t> sizes;
    };
    // A minimum of 0 keeps only the 1 MiB pair. A minimum of 1 adds the MiB−1 and one-byte pairs
    // but never the empty files, and 2 drops the one-byte pair. The bound is inclusive.
    const Case cases[] = {{0, {MiB}}, {1, {MiB, MiB - 1, 1}}, {2, {MiB, MiB - 1}}};
    for (const Case& c : cases) {
        const std::string json = scan(c.minSize, 10, 10);
        EXPECT_EQ(count_of(json, "\"groupId\""), c.sizes.size()) << c.minSize;
        for (const uint64_t size : c.sizes)
            EXPECT_NE(json.find("\"totalBytes\":" + std::to_string(2 * size) + ","),
                      std::string::npos)
                << c.minSize << ": " << size;
    }
}

TEST_F(DuplicateScanTest, NothingFoundAnswersAnEmptyArrayAndFullProgress) {
    add_files({{u"C:\\a", content(100, 9)}, {u"C:\\b", content(100, 10)}});
    EXPECT_EQ(scan(1, 10, 10), "[]");
    // 2 records, the end and 2 partial hashes make 5, all done, so a finished scan reads 100.00.
    EXPECT_EQ(status(),
              "{\"running\":false,\"cancelRequested\":false,\"scannedFiles\":5,\"totalFiles\":5,"
              "\"groupsFound\":0,\"progressPercent\":100.00}");

    test::install_ready_index({});
    // An empty index counts nothing, and 0 of 0 reads as 0.00.
    EXPECT_EQ(scan(1, 10, 10), "[]");
    EXPECT_NE(status().find("\"scannedFiles\":0,\"totalFiles\":0,\"groupsFound\":0,"
                            "\"progressPercent\":0.00}"),
              std::string::npos);
}

TEST(DuplicateJson, GroupsAreWrittenCompactWithEscapedTexts) {
    DuplicateGroupRecord group;
    group.groupId = "0000000000000003-0000000000000abc-00000000";
    group.size = 3;
    group.totalBytes = 6;
    group.fileCount = 2;
    // Fields in order: name, path, size, createdUnix, modifiedUnix; a negative creation time is
    // written as it stands.
    group.files.push_back({u"a\"b", u"C:\\q\\a\"b", 3, -5, 7});
    group.files.push_back({u"\u00e9\u001f", u"C:\\\u00e9\u001f", 3, 0, 0});

    EXPECT_EQ(write_duplicate_groups_json({}), "[]");
    // "[g]" has length n and "[g,g]" has length 2(n−2)+3 = 2n−1, so groups are joined by a lone
    // comma with no whitespace.
    EXPECT_EQ(write_duplicate_groups_json({group, group}).size(),
              2 * write_duplicate_groups_json({group}).size() - 1);
    EXPECT_EQ(write_duplicate_groups_json({group}),
              "[{\"groupId\":\"0000000000000003-0000000000000abc-00000000\",\"size\":3,"
              "\"totalBytes\":6,\"fileCount\":2,\"files\":["
              "{\"name\":\"a\\\"b\",\"path\":\"C:\\\\q\\\\a\\\"b\",\"size\":3,\"createdUnix\":-5,"
              "\"modifiedUnix\":7},"
              "{\"name\":\"\xc3\xa9\\u001f\",\"path\":\"C:\\\\\xc3\xa9\\u001f\",\"size\":3,"
              "\"createdUnix\":0,\"modifiedUnix\":0}]}]");
}

TEST(DuplicateJson, StatusPercentHasTwoDecimalsAndNeverExceedsAHundred) {
    struct Case {
        uint64_t scanned, total;
        const char* percent;
    };
    // A zero total reads 0.00 whatever is scanned, and scanned above the total is capped at
    // 100.00. 99999 of 100000 is 99.999 yet shows 99.99, while 2 of 3 rounds up to 66.67.
    const Case cases[] = {{0, 0, "0.00"},
                          {5, 0, "0.00"},
                          {3, 8, "37.50"},
                          {1, 3, "33.33"},
                          {2, 3, "66.67"},
                          {10, 3, "100.00"},
                          {UINT64_MAX, 1, "100.00"},
                          {1, 100000, "0.00"},
                          // Short of the total, two decimals never round up to complete.
                          {99999, 100000, "99.99"},
                          {199999, 200000, "99.99"},
                          {3, 3, "100.00"}};
    for (const Case& c : cases) {
        dup_scanned.store(c.scanned);
        dup_total.store(c.total);
        const std::string text = write_duplicate_status_json();
        EXPECT_NE(text.find(std::string("\"progressPercent\":") + c.percent + "}"),
                  std::string::npos)
            << text;
    }
    // Puts the global counters back to zero for the tests that follow.
    dup_scanned.store(0);
    dup_total.store(0);
}

}  // namespace
}  // namespace kavo
