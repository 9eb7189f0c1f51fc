// The balanced all-drives order and supersession of a running search.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "search_fixture.h"

namespace kavo {
namespace {

using test::paths_of;
using test::search_json;
using test::TempDrive;
using Paths = std::vector<std::string>;

class SearchOrder : public test::SearchIndexTest {};

TEST_F(SearchOrder, BalancedTakesOneHitPerDriveInTurn) {
    TempDrive c(u'P'), d(u'Q');
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.txt"}) {
        c.write(name, std::string(std::string(name) == "3.jpg" ? 50 : 5, 'x'));
        d.write(name, "xxxxx");
    }
    test::install_index({{c.engine_path("1.jpg")},
                         {c.engine_path("2.jpg")},
                         {c.engine_path("3.jpg")},
                         {d.engine_path("1.jpg")},
                         {d.engine_path("2.jpg")},
                         {c.engine_path("4.txt")},
                         {d.engine_path("4.txt")}});
    index_include_all_drives.store(true);
    struct Case {
        const char* query;
        const char* extension;
        uint32_t limit;
        uint64_t max_size;
        Paths paths;
    };
    const Case cases[] = {
        {"", "jpg", 4, UINT64_MAX, {"P:\\1.jpg", "Q:\\1.jpg", "P:\\2.jpg", "Q:\\2.jpg"}},
        {"",
         "jpg",
         0,
         UINT64_MAX,
         {"P:\\1.jpg", "Q:\\1.jpg", "P:\\2.jpg", "Q:\\2.jpg", "P:\\3.jpg"}},
        {"ext:jpg", nullptr, 4, UINT64_MAX, {"P:\\1.jpg", "P:\\2.jpg", "P:\\3.jpg", "Q:\\1.jpg"}},
        {"", "jpg", 1, UINT64_MAX, {"P:\\1.jpg"}},                      // limit 1 stays plain
        {"", nullptr, 3, 10, {"P:\\1.jpg", "Q:\\1.jpg", "P:\\2.jpg"}},  // a size filter alone
        {"jpg", "jpg", 3, UINT64_MAX, {"P:\\1.jpg", "P:\\2.jpg", "P:\\3.jpg"}},  // name text
    };
    for (const Case& k : cases)
        EXPECT_EQ(paths_of(search_json(k.query, k.extension, k.limit, 0, k.max_size)), k.paths)
            << k.query << " / " << (k.extension ? k.extension : "(null)") << " / " << k.limit;
    index_include_all_drives.store(false);
    EXPECT_EQ(paths_of(search_json("", "jpg", 4)),
              (Paths{"P:\\1.jpg", "P:\\2.jpg", "P:\\3.jpg", "Q:\\1.jpg"}));
}

TEST_F(SearchOrder, CancelWithNoSearchOnlyMovesTheCounter) {
    const uint64_t before = search_generation.load();
    EXPECT_TRUE(kavo_cancel_search());
    EXPECT_EQ(search_generation.load(), before + 1);
    EXPECT_EQ(search_json(""), "[]");  // the empty index
}

#ifndef _WIN32
// Bytes the thread has read so far, from the kernel's own count.
uint64_t bytes_read_by(pid_t thread) {
    std::ifstream io("/proc/self/task/" + std::to_string(thread) + "/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

#endif

TEST_F(SearchOrder, ANewerSearchStopsALongContentSearch) {
#ifdef _WIN32
    GTEST_SKIP() << "follows the reading thread through Linux's per-thread I/O counts";
#else
    TempDrive drive(u'S');
    drive.write("huge.txt", "");
    std::filesystem::resize_file(drive.host_path("huge.txt"), uint64_t{1} << 40);  // sparse
    drive.write("small.txt", "needle");
    test::install_index({{drive.engine_path("huge.txt")}, {drive.engine_path("small.txt")}});

    std::atomic<pid_t> reader{0};
    auto running = std::async(std::launch::async, [&reader] {
        reader.store(::gettid());
        return search_json("utf8content:needle");
    });
    // Wait until the search is deep inside the huge file, then start a newer one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((reader.load() == 0 || bytes_read_by(reader.load()) < (uint64_t{64} << 20)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(bytes_read_by(reader.load()), uint64_t{64} << 20);
    EXPECT_EQ(paths_of(search_json("small")), (Paths{"S:\\small.txt"}));
    ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(running.get(), "[]");  // not small.txt: it gave up inside huge.txt
#endif
}

}  // namespace
}  // namespace kavo
