// Live updates at the scale of a large disk: a synthetic tree (16 top folders, 3-8 levels deep,
// up to 2,000 entries a folder) made in parallel on a temporary drive, indexed as one live drive
// through the C interface, and removed at the end.
//
//   kavo_scale_bench [files ...] [--deadline seconds]   (default: 1000000 4000000, 600 s)
//
// For each size, with the machine's load before and after:
// 1. index memory per record (resident memory the index added, path text included);
// 2. a search that finds nothing on the quiet index, against a bare 8-thread scan of the same
//    path text lower-cased into one buffer (medians);
// 3. `rm -rf` (a real rm process) of 375,000 files in about 3,300 folders, then of 62,500 files
//    in 595 folders: from the end of each delete until the count is exact, and whether live
//    updates paused;
// 4. the longest wait of a search that finds nothing, typed every 150 ms during those deletes,
//    and the longest time the engine kept searches out of the index meanwhile;
// 4a. before the deletes, the same while the folder of 375,000 files is renamed, and from the
//    rename until no record has the old path;
// 5. without CAP_SYS_ADMIN (so the host journal follows the drive with inotify), the same tree
//    served again: the resident size added once it is ready, as for the first (fanotify, with
//    CAP_SYS_ADMIN); three overflows of the kernel's queue in a row, each while 40,000 files are
//    made, with the time from the end of the making until the count is exact and the resident
//    size before and after each; then 8 writers make 240,000 files and delete 120,000 of them,
//    from the end of the writing until the count is exact, and the overflows recovered from
//    meanwhile. Run as root, the queue of that journal holds 1,024 events, so that it overflows
//    as a slower reader's 16,384 would.
// The 4,000,000-file tree needs about 5 GB of memory, 4.5 M free inodes and some minutes.
#include <fcntl.h>
#include <linux/capability.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "../include/kavo_engine.h"
#include "bare_scan.h"
#include "../os/host/drive_table.h"
#include "../os/host/journal.h"
#include "../src/index/index_store.h"
#include "../tests/queue_bound.h"
#include "../tests/temp_drive.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kNoHit = "zzqx-no-such-name";
constexpr unsigned kThreads = 8;
int g_deadline_s = 600;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string load() {
    std::ifstream file("/proc/loadavg");
    std::string a, b, c;
    file >> a >> b >> c;
    return a + " " + b + " " + c;
}

size_t resident_bytes() {
    std::ifstream file("/proc/self/status");
    for (std::string line; std::getline(file, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

template <typename Condition>
bool wait_for(Condition condition, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs `work(i)` for i in [0, count) on kThreads threads.
template <typename Work>
void parallel_for(size_t count, Work work) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < kThreads; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next.fetch_add(1)) < count;) work(i);
        });
    for (std::thread& thread : pool) thread.join();
}

// One top folder: `folders` folders in a tree of about `depth` levels (folder i's children are
// i*fan+1 .. i*fan+fan), the files spread evenly over them.
struct TopFolder {
    std::string name;
    size_t files;
    size_t folders;
    int depth;
};

struct Folder {
    std::string path;  // relative to the drive
    size_t files;
};

std::vector<Folder> plan(const TopFolder& top) {
    const size_t fan = std::max<size_t>(
        2, static_cast<size_t>(std::ceil(
               std::pow(static_cast<double>(top.folders), 1.0 / std::max(1, top.depth - 1)))));
    std::vector<Folder> folders(top.folders);
    for (size_t i = 0; i < top.folders; ++i) {
        folders[i].path =
            i == 0 ? top.name : folders[(i - 1) / fan].path + "/d" + std::to_string(i);
        folders[i].files = top.files / top.folders + (i < top.files % top.folders ? 1 : 0);
    }
    return folders;
}

std::string numbered(const char* format, size_t n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

void make_files(const fs::path& folder, size_t count, const char* prefix) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t f = 0; f < count && dir >= 0; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%zu.txt", prefix, f);
        const int fd = ::openat(dir, name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    if (dir >= 0) ::close(dir);
}

// The tree: the two folders the deletes take, then 14 that share the rest.
std::vector<TopFolder> tree_of(size_t files) {
    std::vector<TopFolder> tops{{"big", 375000, 3300, 5}, {"small", 62500, 595, 4}};
    const size_t rest = files > 437500 ? files - 437500 : 0;
    for (int t = 2; t < 16; ++t)
        tops.push_back({"top" + std::to_string(t), rest / 14, std::max<size_t>(1, rest / 14 / 113),
                        3 + t % 6});
    return tops;
}

void make_tree(const fs::path& root, const std::vector<TopFolder>& tops) {
    std::vector<std::vector<Folder>> plans(tops.size());
    parallel_for(tops.size(), [&](size_t t) {
        plans[t] = plan(tops[t]);
        for (const Folder& folder : plans[t]) ::mkdir((root / folder.path).c_str(), 0755);
    });
    std::vector<const Folder*> all;
    for (const auto& folders : plans)
        for (const Folder& folder : folders) all.push_back(&folder);
    parallel_for(all.size(),
                 [&](size_t i) { make_files(root / all[i]->path, all[i]->files, "f"); });
}

pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

void remove_all_parallel(const fs::path& root) {
    std::vector<pid_t> removers;
    for (const auto& entry : fs::directory_iterator(root))
        removers.push_back(spawn({"rm", "-rf", entry.path().string()}));
    for (const pid_t pid : removers)
        if (pid > 0) ::waitpid(pid, nullptr, 0);
}

double search_ms() {
    const auto start = Clock::now();
    char* json = kavo_search_files_json(kNoHit, nullptr, 0, UINT64_MAX, INT64_MIN, INT64_MAX, 200);
    const double ms = ms_since(start);
    kavo_free_string(json);
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The index's path text lower-cased into one buffer, one path a line, as a bare scan reads it.
std::u16string lowered_paths() {
    std::shared_lock lock(kavo::index_lock);
    std::u16string buffer;
    buffer.reserve(kavo::index_records.text_units() + kavo::index_records.size());
    for (size_t i = 0; i < kavo::index_records.size(); ++i) {
        for (const char16_t unit : kavo::index_records.path(i))
            buffer.push_back(unit >= u'A' && unit <= u'Z' ? unit + 32 : unit);
        buffer.push_back(u'\n');
    }
    return buffer;
}

double bare_scan_ms(const std::u16string& buffer, const std::u16string& needle) {
    const auto start = Clock::now();
    kavo::bench::bare_scan(buffer, needle, kThreads);
    return ms_since(start);
}

void keep_longest(std::atomic<double>& longest, double ms) {
    double seen = longest.load();
    while (ms > seen && !longest.compare_exchange_weak(seen, ms)) {
    }
}

// Searches that find nothing, one every 150 ms, while it lives; keeps the longest wait, and the
// longest wait for index_lock taken shared alone (the share of the live updates in a wait).
class TypedSearches {
public:
    TypedSearches()
        : thread_([this] {
              auto next = Clock::now();
              while (!stop_) {
                  const auto start = Clock::now();
                  { const std::shared_lock lock(kavo::index_lock); }
                  keep_longest(longest_lock_, ms_since(start));
                  keep_longest(longest_, search_ms());
                  next += std::chrono::milliseconds(150);
                  std::this_thread::sleep_until(std::max(next, Clock::now()));
              }
          }) {}
    ~TypedSearches() {
        stop_ = true;
        thread_.join();
    }
    double longest() const { return longest_; }
    double longest_lock() const { return longest_lock_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> longest_{0};
    std::atomic<double> longest_lock_{0};
    std::thread thread_;
};

bool paused() { return std::strstr(kavo_last_error(), "paused") != nullptr; }

struct Settled {
    double seconds = -1;  // -1: not exact before the deadline
    bool paused = false;
};

// From now until the count is `want`, or live updates paused, or the deadline.
Settled until_exact(uint64_t want) {
    const auto start = Clock::now();
    const bool exact =
        wait_for([&] { return kavo_indexed_file_count() == want || paused(); }, g_deadline_s) &&
        !paused();
    return {exact ? ms_since(start) / 1000 : -1, paused()};
}

std::string settled_text(const Settled& s) {
    char text[96];
    if (s.seconds >= 0)
        std::snprintf(text, sizeof text, "%.2f s", s.seconds);
    else
        std::snprintf(text, sizeof text, "not exact after %d s (%llu records)", g_deadline_s,
                      static_cast<unsigned long long>(kavo_indexed_file_count()));
    return std::string(text) + (s.paused ? ", PAUSED" : ", no pause");
}

Settled rm_rf(const fs::path& folder, uint64_t files) {
    const uint64_t want = kavo_indexed_file_count() - files;
    const pid_t rm = spawn({"rm", "-rf", folder.string()});
    if (rm > 0) ::waitpid(rm, nullptr, 0);
    return until_exact(want);
}

// Takes CAP_SYS_ADMIN out of the calling thread's effective set, and so out of the threads it
// starts: the host journal then cannot watch the filesystem with fanotify.
bool drop_admin() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    data[CAP_SYS_ADMIN / 32].effective &= ~(1u << (CAP_SYS_ADMIN % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

// 8 writers, each making its share of `creates` files in folders of 1,000 and deleting every
// other one; answers the time the writing took.
double writers_burst(const fs::path& root, size_t creates) {
    const auto start = Clock::now();
    std::vector<std::thread> writers;
    for (unsigned w = 0; w < kThreads; ++w)
        writers.emplace_back([&, w] {
            const size_t share = creates / kThreads;
            for (size_t folder = 0; folder * 1000 < share; ++folder) {
                const fs::path dir = root / numbered("burst%zu", w) / numbered("d%zu", folder);
                fs::create_directories(dir);
                const size_t count = std::min<size_t>(1000, share - folder * 1000);
                make_files(dir, count, "w");
                for (size_t f = 0; f < count; f += 2)
                    ::unlink((dir / numbered("w%zu.txt", f)).c_str());
            }
        });
    for (std::thread& writer : writers) writer.join();
    return ms_since(start);
}

// Creates the journal of a served drive with its kernel queue bounded to `bound` events, where
// the bound can be set (as root); indexing keeps the journal it finds. Answers the bound.
int journal_with_queue_bound(char16_t letter, int bound) {
    const kavo::test::LoweredQueueBound lowered("/proc/sys/fs/inotify/max_queued_events", bound);
    kavo::os::host::journal_create(*kavo::os::host::drive_for_letter(letter),
                                   {32u << 20, 8u << 20});
    return lowered ? bound : lowered.found();
}

double mib(size_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

// One overflow of the drive's kernel queue while `files` files are made in new folders of
// 1,000: from the end of the making until the count is exact, and the resident size after.
struct Recovery {
    Settled settled;
    size_t resident = 0;
};

Recovery overflow_while_making(char16_t letter, const fs::path& folder, size_t files) {
    const uint64_t want = kavo_indexed_file_count() + files;
    kavo::os::host::journal_overflow_for_test(*kavo::os::host::drive_for_letter(letter), [&] {
        for (size_t made = 0; made < files; made += 1000) {
            const fs::path dir = folder / numbered("d%zu", made / 1000);
            fs::create_directories(dir);
            make_files(dir, std::min<size_t>(1000, files - made), "o");
        }
    });
    Recovery recovery;
    recovery.settled = until_exact(want);
    recovery.resident = resident_bytes();
    return recovery;
}

// A folder's rename with searches typed meanwhile: from the rename until no record's path has
// the old prefix, the longest wait of a search and of the index lock, and the longest time the
// engine kept searches out.
struct RenameWait {
    Settled settled;
    double longest = 0, longest_lock = 0, longest_hold = 0;
};

bool any_path_under(const std::u16string& prefix) {
    const std::shared_lock lock(kavo::index_lock);
    for (size_t i = 0; i < kavo::index_records.size(); ++i)
        if (kavo::index_records.path(i).starts_with(prefix)) return true;
    return false;
}

RenameWait rename_wait(const fs::path& from, const fs::path& to, const std::u16string& oldPrefix) {
    RenameWait wait;
    kavo::index_lock.reset_longest_hold();
    {
        const TypedSearches searches;
        fs::rename(from, to);
        const auto start = Clock::now();
        const bool done =
            wait_for([&] { return !any_path_under(oldPrefix) || paused(); }, g_deadline_s) &&
            !paused();
        wait.settled = {done ? ms_since(start) / 1000 : -1, paused()};
        wait.longest = searches.longest();
        wait.longest_lock = searches.longest_lock();
    }
    wait.longest_hold =
        std::chrono::duration<double, std::milli>(kavo::index_lock.longest_hold()).count();
    return wait;
}

void print_rename_wait(const RenameWait& wait) {
    std::printf("  %-72s %s\n", "rename of the folder of 375,000 files: rename to every path new",
                settled_text(wait.settled).c_str());
    std::printf("  %-72s %.0f ms\n", "no-hit search every 150 ms during the rename: longest wait",
                wait.longest);
    std::printf("  %-72s %.0f ms\n", "  of which the longest wait for the index lock",
                wait.longest_lock);
    std::printf("  %-72s %.0f ms\n", "  longest hold of the index lock that kept searches out",
                wait.longest_hold);
}

bool index_drive(const char* letter) {
    return kavo_start_indexing(letter, false, false) &&
           wait_for([] { return !kavo_is_indexing(); }, 1800) && kavo_is_index_ready();
}

bool run(size_t files) {
    std::printf("\n== %zu files ==  load %s\n", files, load().c_str());
    kavo::test::TempDrive drive(u'T');
    const std::vector<TopFolder> tops = tree_of(files);
    size_t total = 0, folders = 0;
    for (const TopFolder& top : tops) total += top.files, folders += top.folders;
    auto start = Clock::now();
    make_tree(drive.host_path(), tops);
    std::printf("tree of %zu files in %zu folders made in %.1f s\n", total, folders,
                ms_since(start) / 1000);

    const size_t resident = resident_bytes();
    start = Clock::now();
    if (!index_drive("T")) {
        std::printf("indexing failed: %s\n", kavo_last_error());
        return false;
    }
    const uint64_t records = kavo_indexed_file_count();
    const size_t ready_resident = resident_bytes();
    const double per_record = static_cast<double>(ready_resident - resident) / records;
    std::printf("indexed %llu records in %.1f s\n", static_cast<unsigned long long>(records),
                ms_since(start) / 1000);

    std::vector<double> engine, bare;
    {
        const std::u16string buffer = lowered_paths();
        const std::u16string needle(kNoHit, kNoHit + std::strlen(kNoHit));
        for (int i = 0; i < 15; ++i) {
            engine.push_back(search_ms());
            bare.push_back(bare_scan_ms(buffer, needle));
        }
    }

    const RenameWait renamed =
        rename_wait(drive.host_path("big"), drive.host_path("big-renamed"), u"T:\\big\\");

    Settled big, small;
    double longest = 0, longest_lock = 0;
    kavo::index_lock.reset_longest_hold();
    {
        const TypedSearches searches;
        big = rm_rf(drive.host_path("big-renamed"), 375000);
        small = rm_rf(drive.host_path("small"), 62500);
        longest = searches.longest();
        longest_lock = searches.longest_lock();
    }
    const double longest_hold =
        std::chrono::duration<double, std::milli>(kavo::index_lock.longest_hold()).count();

    // The same tree served again under another letter, followed without CAP_SYS_ADMIN.
    Settled burst;
    double written_ms = 0;
    int queue_bound = 0;
    uint64_t overflows = 0;
    size_t unprivileged_ready = 0, before_overflows = 0;
    uint64_t unprivileged_records = 0;
    std::vector<Recovery> recoveries;
    // Under a name of its own, so that the drive has a journal of its own and not the one that
    // follows the tree's first drive.
    const fs::path alias = drive.host_path().string() + "-U";
    fs::create_directory_symlink(drive.host_path(), alias);
    std::thread unprivileged([&] {
        if (!drop_admin()) return;
        kavo::test::posix::serve('U', alias, "");
        queue_bound = journal_with_queue_bound(u'U', 1024);
        if (!index_drive("U")) {
            std::printf("unprivileged indexing failed: %s\n", kavo_last_error());
            return;
        }
        // The first drive's index and monitor stay: its journal lives for the process.
        unprivileged_records = kavo_indexed_file_count();
        unprivileged_ready = resident_bytes();
        for (int i = 0; i < 3; ++i) {
            if (i == 0) before_overflows = resident_bytes();
            recoveries.push_back(
                overflow_while_making(u'U', drive.host_path(numbered("overflow%zu", i)), 40000));
        }
        const uint64_t want = kavo_indexed_file_count() + 120000;
        written_ms = writers_burst(drive.host_path(), 240000);
        burst = until_exact(want);
        overflows = kavo::os::host::journal_overflows(*kavo::os::host::drive_for_letter(u'U'));
    });
    unprivileged.join();
    kavo::test::posix::withdraw('U');
    fs::remove(alias);

    std::printf("\n  %-72s %s\n", "figure", "result");
    std::printf("  %-72s %.0f B\n", "index memory per record", per_record);
    std::printf("  %-72s %.1f ms / %.1f ms = %.2fx\n",
                "no-hit search, quiet index / bare 8-thread scan (medians)", median(engine),
                median(bare), median(engine) / median(bare));
    print_rename_wait(renamed);
    std::printf("  %-72s %s\n", "rm -rf of 375,000 files in 3,300 folders: end of delete to exact",
                settled_text(big).c_str());
    std::printf("  %-72s %s\n", "rm -rf of 62,500 files in 595 folders: end of delete to exact",
                settled_text(small).c_str());
    std::printf("  %-72s %.0f ms\n", "no-hit search every 150 ms during the deletes: longest wait",
                longest);
    std::printf("  %-72s %.0f ms\n", "  of which the longest wait for the index lock",
                longest_lock);
    std::printf("  %-72s %.0f ms\n", "  longest hold of the index lock that kept searches out",
                longest_hold);
    std::printf("  %-72s %.0f MiB, %.0f B a record\n",
                "ready resident size added, with CAP_SYS_ADMIN (fanotify)",
                mib(ready_resident - resident), per_record);
    // The same tree's index takes the first one's place, so what it adds is the inotify monitor.
    const double added =
        static_cast<double>(unprivileged_ready) - static_cast<double>(ready_resident);
    std::printf("  %-72s %.0f MiB, %.0f B a record\n",
                "  without it (inotify): resident size above the first drive's at ready",
                added / (1 << 20), unprivileged_records == 0 ? 0.0 : added / unprivileged_records);
    char label[128];
    for (size_t i = 0; i < recoveries.size(); ++i) {
        std::snprintf(label, sizeof label,
                      "inotify overflow %zu while 40,000 files are made: end to exact", i + 1);
        std::printf("  %-72s %s\n", label, settled_text(recoveries[i].settled).c_str());
        std::printf("  %-72s %.0f -> %.0f MiB\n", "  resident size before -> after",
                    mib(i == 0 ? before_overflows : recoveries[i - 1].resident),
                    mib(recoveries[i].resident));
    }
    std::snprintf(label, sizeof label,
                  "inotify, 8 writers, 240k creates + 120k deletes in %.1f s: end to exact",
                  written_ms / 1000);
    std::printf("  %-72s %s\n", label, settled_text(burst).c_str());
    std::snprintf(label, sizeof label,
                  "  overflows of the kernel's queue (%d events) recovered from", queue_bound);
    std::printf("  %-72s %llu\n", label, static_cast<unsigned long long>(overflows));
    std::printf("  last error: \"%s\"\n", kavo_last_error());

    {
        // An empty drive's index supersedes the live updates before the clean-up.
        const kavo::test::TempDrive empty(u'V');
        index_drive("V");
    }
    remove_all_parallel(drive.host_path());
    std::printf("load %s\n", load().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--deadline" && i + 1 < argc) {
            g_deadline_s = std::stoi(argv[++i]);
        } else {
            sizes.push_back(std::stoull(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {1000000, 4000000};
    bool ok = true;
    for (const size_t files : sizes) ok = run(files) && ok;
    return ok ? 0 : 1;
}
