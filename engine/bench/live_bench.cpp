// Live updates from change on disk to visible in the index, on a temporary drive.
//
//   kavo_live_bench [changes]   (changes: section 3 alone)
//
// 1. Latency over 200 changes (creates and deletes alternating, at random moments against the
//    120 ms poll): median and p95 from the change on disk to the record in the host journal,
//    side by side with the change to the record in the index.
// 2. A burst of 100,000 file creates in 100 folders: time until the index holds every file, and
//    whether the count in the index equals the files on disk.
// 3. Searches while another process renames 20 folders of 1,000 files back and forth and deletes
//    folders of 2,000 files: median and p99 of a search that finds nothing, quiet and under the
//    changes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../include/kavo_engine.h"
#include "../os/host/drive_table.h"
#include "../os/host/journal.h"
#include "../tests/temp_drive.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

int64_t journal_next_usn(const kavo::os::host::Drive& drive) {
    kavo::os::UsnJournalData data{};
    return kavo::os::host::journal_query(drive, data) ? data.next_usn : -1;
}

void create_empty(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

bool wait_for(const auto& condition, std::chrono::seconds deadline) {
    const auto end = Clock::now() + deadline;
    while (!condition())
        if (Clock::now() > end) return false;
    return true;
}

// Times of `count` searches for a name that no record holds, in ms.
std::vector<double> search_times(int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        char* json = kavo_search_files_json("zzqx-no-such-name", nullptr, 0, UINT64_MAX, INT64_MIN,
                                            INT64_MAX, 200);
        times.push_back(ms_since(start));
        kavo_free_string(json);
    }
    return times;
}

// Another process that renames the burst's folders back and forth and deletes the doomed ones
// until it is stopped.
pid_t start_folder_changes(const fs::path& root) {
    static const char* const kScript =
        "cd \"$1\" || exit 1; k=0; while :; do f=$((k % 20)); "
        "mv moved/m$f moved/n$f && mv moved/n$f moved/m$f; "
        "if [ -d doomed/g$k ]; then rm -rf doomed/g$k; fi; k=$((k + 1)); done";
    const std::string folder = root.string();
    const char* argv[] = {"sh", "-c", kScript, "sh", folder.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    return pid;
}

bool searches_beside_folder_changes(kavo::test::TempDrive& drive) {
    constexpr int kMoved = 20, kPerMoved = 1000, kDoomed = 20, kPerDoomed = 2000, kSearches = 400;
    const auto make_folder = [&](const std::string& name, int files) {
        const fs::path folder = drive.host_path(name);
        fs::create_directories(folder);
        for (int i = 0; i < files; ++i) create_empty(folder / ("file" + std::to_string(i)));
    };
    const uint64_t before = kavo_indexed_file_count();
    for (int m = 0; m < kMoved; ++m) make_folder("moved/m" + std::to_string(m), kPerMoved);
    for (int g = 0; g < kDoomed; ++g) make_folder("doomed/g" + std::to_string(g), kPerDoomed);
    const uint64_t want = before + kMoved * kPerMoved + kDoomed * kPerDoomed;
    if (!wait_for([&] { return kavo_indexed_file_count() >= want; }, std::chrono::seconds(300))) {
        std::printf("the folders never reached the index (%llu of %llu records): \"%s\"\n",
                    static_cast<unsigned long long>(kavo_indexed_file_count()),
                    static_cast<unsigned long long>(want), kavo_last_error());
        return false;
    }
    const std::vector<double> quiet = search_times(kSearches);
    const pid_t changer = start_folder_changes(drive.host_path());
    if (changer < 0) {
        std::printf("no process for the folder changes\n");
        return false;
    }
    const std::vector<double> busy = search_times(kSearches);
    ::kill(changer, SIGTERM);
    ::waitpid(changer, nullptr, 0);
    std::printf("searches beside folder renames and deletes (%llu records)\n",
                static_cast<unsigned long long>(kavo_indexed_file_count()));
    std::printf("                             median      p99   p99/median\n");
    for (const auto& [label, times] : {std::pair{"quiet", &quiet}, std::pair{"changes", &busy}})
        std::printf("  %-24s %7.2f ms %7.2f ms %6.2fx\n", label, percentile(*times, 0.5),
                    percentile(*times, 0.99), percentile(*times, 0.99) / percentile(*times, 0.5));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const bool changes_only = argc > 1 && std::string(argv[1]) == "changes";
    kavo::test::TempDrive drive(u'T');
    drive.mkdir("latency");
    // Alone, section 3 searches an index of a size that takes searches some milliseconds.
    for (int b = 0; changes_only && b < 300; ++b) {
        const fs::path folder = drive.host_path("bulk/b" + std::to_string(b));
        fs::create_directories(folder);
        for (int i = 0; i < 1000; ++i) create_empty(folder / ("file" + std::to_string(i)));
    }
    if (!kavo_start_indexing("T", false, false) ||
        !wait_for([] { return !kavo_is_indexing(); }, std::chrono::seconds(60)) ||
        !kavo_is_index_ready()) {
        std::printf("indexing failed: %s\n", kavo_last_error());
        return 1;
    }
    if (changes_only) return searches_beside_folder_changes(drive) ? 0 : 1;
    const kavo::os::host::Drive served = *kavo::os::host::drive_for_letter(u'T');

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause_ms(0, 150);
    std::vector<double> to_journal, to_index;
    uint64_t expected = kavo_indexed_file_count();
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
        const fs::path path = drive.host_path("latency/f" + std::to_string(i / 2));
        const int64_t usn_before = journal_next_usn(served);
        const auto start = Clock::now();
        if (i % 2 == 0) {
            create_empty(path);
            ++expected;
        } else {
            fs::remove(path);
            --expected;
        }
        double journal_ms = -1;
        const bool seen = wait_for(
            [&] {
                if (journal_ms < 0 && journal_next_usn(served) != usn_before)
                    journal_ms = ms_since(start);
                return kavo_indexed_file_count() == expected;
            },
            std::chrono::seconds(10));
        if (!seen) {
            std::printf("change %d never reached the index: %s\n", i, kavo_last_error());
            return 1;
        }
        to_index.push_back(ms_since(start));
        to_journal.push_back(journal_ms < 0 ? to_index.back() : journal_ms);
    }
    std::printf("latency over 200 changes     median      p95\n");
    std::printf("  change -> host journal   %7.1f ms %7.1f ms\n", percentile(to_journal, 0.5),
                percentile(to_journal, 0.95));
    std::printf("  change -> index          %7.1f ms %7.1f ms\n", percentile(to_index, 0.5),
                percentile(to_index, 0.95));

    constexpr int kFolders = 100, kPerFolder = 1000;
    const uint64_t before = kavo_indexed_file_count();
    const auto burst = Clock::now();
    for (int f = 0; f < kFolders; ++f) {
        const fs::path folder = drive.host_path("burst/d" + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < kPerFolder; ++i) create_empty(folder / ("file" + std::to_string(i)));
    }
    const double written_ms = ms_since(burst);
    const uint64_t want = before + kFolders * kPerFolder;
    const bool followed =
        wait_for([&] { return kavo_indexed_file_count() >= want; }, std::chrono::seconds(300));
    const double followed_ms = ms_since(burst);
    uint64_t on_disk = 0;
    for (const auto& entry : fs::recursive_directory_iterator(drive.host_path()))
        if (!entry.is_directory()) ++on_disk;
    std::printf(
        "burst of %d creates: written in %.0f ms, in the index after %.0f ms "
        "(%.2fx the writing time)\n",
        kFolders * kPerFolder, written_ms, followed_ms, followed_ms / written_ms);
    std::printf("  files on disk %llu, records in the index %llu: %s\n",
                static_cast<unsigned long long>(on_disk),
                static_cast<unsigned long long>(kavo_indexed_file_count()),
                followed && on_disk == kavo_indexed_file_count() ? "no loss" : "LOSS");
    std::printf("  last error: \"%s\"\n", kavo_last_error());
    if (!followed || on_disk != kavo_indexed_file_count()) return 1;
    return searches_beside_folder_changes(drive) ? 0 : 1;
}
