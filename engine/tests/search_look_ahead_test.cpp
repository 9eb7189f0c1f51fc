// Disk tests decided ahead on worker threads: answers in index order, the limit, supersession,
// and searches running beside index installs and live batches.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <thread>

#include "search_fixture.h"
#include "src/indexing/usn_changes.h"
#include "src/search/look_ahead.h"

namespace kavo {
namespace {

using Paths = std::vector<std::string>;
using test::paths_of;
using test::search_json;
using test::TempDrive;

RecordStore blank_records(size_t count) {
    RecordStore records;
    for (size_t i = 0; i < count; ++i) records.push_back({});
    return records;
}

// Verdicts that finish out of order: a worker may take longer for an early candidate than others
// for later ones.
TEST(LookAhead, TakesVerdictsInIndexOrderWhateverOrderTheyFinishIn) {
    const RecordStore records = blank_records(500);
    const CheapTests every_record;
    for (const size_t window : {1, 3, 64}) {
        CheapPass pass(records, every_record, 0);
        std::atomic<int> decisions{0};
        LookAhead ahead(
            pass,
            [&](size_t at, SearchHit& hit, const std::atomic<bool>&) {
                std::this_thread::sleep_for(std::chrono::microseconds((at * 7919) % 200));
                ++decisions;
                hit.size = at;
                return at % 3 == 0 ? Verdict::Hit : Verdict::Skip;
            },
            window, 8, 0);
        size_t expected = 0, position = 0;
        Verdict verdict = Verdict::Skip;
        SearchHit hit;
        while (ahead.next(position, verdict, hit)) {
            ASSERT_EQ(position, expected) << "window " << window;
            EXPECT_EQ(verdict, position % 3 == 0 ? Verdict::Hit : Verdict::Skip);
            if (verdict == Verdict::Hit) {
                EXPECT_EQ(hit.size, position);
            }
            ++expected;
        }
        EXPECT_EQ(expected, records.size());
        EXPECT_EQ(decisions.load(), static_cast<int>(records.size()));
    }
}

TEST(LookAhead, ADecisionThatThrowsIsRethrownInItsTurn) {
    const RecordStore records = blank_records(100);
    const CheapTests every_record;
    CheapPass pass(records, every_record, 0);
    LookAhead ahead(
        pass,
        [](size_t at, SearchHit&, const std::atomic<bool>&) {
            if (at == 40) throw std::bad_alloc();
            return Verdict::Skip;
        },
        16, 4, 0);
    size_t position = 0, taken = 0;
    Verdict verdict = Verdict::Skip;
    SearchHit hit;
    const auto take_all = [&] {
        while (ahead.next(position, verdict, hit)) ++taken;
    };
    EXPECT_THROW(take_all(), std::bad_alloc);
    EXPECT_EQ(taken, 40u);
}

class SearchLookAhead : public test::SearchIndexTest {
protected:
    SearchLookAhead() : drive_(u'L') {}
    TempDrive drive_;
};

// Many files whose tests finish out of order (sizes vary a hundredfold); limits below, inside
// and beyond the look-ahead.
TEST_F(SearchLookAhead, AnswersInIndexOrderUpToTheLimit) {
    std::vector<test::IndexEntry> entries;
    Paths with_needle, large;
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        const bool needle = random() % 3 == 0;
        const size_t size = 1000 + random() % 40000;
        std::string text(size, 'x');
        if (needle) text.replace(random() % (size - 6), 6, "Needle");
        drive_.write(name, text);
        entries.push_back({drive_.engine_path(name)});
        if (needle) with_needle.push_back("L:\\" + name);
        if (size >= 20000) large.push_back("L:\\" + name);
    }
    test::install_index(entries);
    const auto first = [](const Paths& all, size_t n) {
        return Paths(all.begin(), all.begin() + static_cast<ptrdiff_t>(std::min(n, all.size())));
    };
    for (const uint32_t limit : {1u, 5u, 50u, 150u, 5000u}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(paths_of(search_json("content:needle", nullptr, limit)),
                  first(with_needle, limit));
        EXPECT_EQ(paths_of(search_json("", nullptr, limit, 20000)), first(large, limit));
    }
}

// Without filters the look-ahead is no wider than the limit: candidates that vanished from the
// disk are dropped and the window takes the next ones, until the limit is reached.
TEST_F(SearchLookAhead, VanishedFilesMakeRoomForTheNextUpToTheLimit) {
    std::vector<test::IndexEntry> entries;
    Paths present;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "g" + std::to_string(i) + ".txt";
        // Runs of missing files longer than the smaller limits.
        if ((i / 7) % 3 != 0) {
            drive_.write(name, "");
            present.push_back("L:\\" + name);
        }
        entries.push_back({drive_.engine_path(name)});
    }
    test::install_index(entries);
    for (const uint32_t limit : {1u, 2u, 6u, 31u, 200u, 5000u}) {
        SCOPED_TRACE(limit);
        const size_t n = std::min<size_t>(limit, present.size());
        EXPECT_EQ(paths_of(search_json("g", nullptr, limit)),
                  Paths(present.begin(), present.begin() + static_cast<ptrdiff_t>(n)));
    }
}

#ifndef _WIN32
// What this process has read so far, all threads together.
uint64_t bytes_read_by_process() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}
#endif

// Workers read huge sparse files: a newer search, and the limit reached by an earlier hit, each
// stop them at their next chunk instead of at the end of the files.
TEST_F(SearchLookAhead, WorkersStopWhenSupersededOrWhenTheLimitIsReached) {
#ifdef _WIN32
    GTEST_SKIP() << "sparse files of a terabyte and Linux's I/O counts";
#else
    std::vector<test::IndexEntry> entries;
    drive_.write("first.txt", std::string(16 << 20, 'x') + "needle");
    entries.push_back({drive_.engine_path("first.txt")});
    for (int i = 0; i < 8; ++i) {
        const std::string name = "huge" + std::to_string(i) + ".txt";
        drive_.write(name, "");
        std::filesystem::resize_file(drive_.host_path(name), uint64_t{1} << 40);
        entries.push_back({drive_.engine_path(name)});
    }
    test::install_index(entries);

    // The first file is a hit: with limit 1 the search answers it while workers are deep inside
    // the huge files.
    auto limited = std::async(std::launch::async,
                              [] { return search_json("utf8content:needle", nullptr, 1); });
    ASSERT_EQ(limited.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(paths_of(limited.get()), (Paths{"L:\\first.txt"}));

    // Without a limit the search goes on into the huge files until a newer one supersedes it.
    const uint64_t before = bytes_read_by_process();
    auto running = std::async(std::launch::async, [] { return search_json("utf8content:needle"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (bytes_read_by_process() - before < (uint64_t{512} << 20) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(bytes_read_by_process() - before, uint64_t{512} << 20);
    EXPECT_EQ(paths_of(search_json("first")), (Paths{"L:\\first.txt"}));
    ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(running.get(), "[]");
#endif
}

// Run under the thread sanitizer: searches of every kind beside index installs and live
// batches, all through the engine's own locks.
TEST_F(SearchLookAhead, SearchesBesideInstallsAndLiveBatches) {
    std::vector<test::IndexEntry> entries;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".txt";
        drive_.write(name, std::string(100 + i * 50, i % 4 == 0 ? 'n' : 'x'));
        entries.push_back({drive_.engine_path(name)});
    }
    // A fixed number of searches each: the host's shared lock lets readers in ahead of a waiting
    // writer, so searchers without end could keep the installs out.
    std::atomic<int> searching{4};
    std::vector<std::thread> threads;
    for (const char* query : {"content:nnn", "f1", "ext:txt", "content:zzz"}) {
        threads.emplace_back([&, query] {
            for (int i = 0; i < 20; ++i) {
                const std::string json =
                    search_json(query, nullptr, 20, query[0] == 'e' ? 1000 : 0);
                EXPECT_NE(json, "(null)");
            }
            --searching;
        });
    }
    for (int round = 0; round < 30 || searching.load() > 0; ++round) {
        test::install_index(entries);
        std::unique_lock<IndexLock> hold(index_lock);
        apply_usn_changes({{100, 5, u"renamed.txt", false, 0x2000}, {101, 5, u"", false, 0x200}});
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace kavo
