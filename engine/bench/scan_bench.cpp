// What a user waits for, side by side in one run: start -> ready of an indexing run in a fresh
// process against a bare walk of the same tree and fdfind, with the memory the index keeps.
//
//   kavo_scan_bench [tree ...]     (default: /usr and /) rounds of the three, interleaved
//   kavo_scan_bench index TREE     one fresh process: kavo_start_indexing to kavo_is_index_ready
//   kavo_scan_bench walk TREE      one fresh process: the bare 8-thread getdents64 walk
//
// Each tree is served as drive B and indexed by the master-file-table scan. The bare walk opens,
// fstats (to stay on the filesystem) and lists every folder with getdents64 on 8 threads and
// keeps nothing. fdfind runs as `fdfind -u -j8 --one-file-system`. One warm-up round, then the
// median of seven. The index process also reports its resident memory per record after the
// run, in total and above what the process held before it started, and the part of the latter
// beyond the path text.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "include/kavo_engine.h"
#include "src/index/index_store.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

uint64_t bare_walk(const std::string& root, dev_t device, unsigned threads) {
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<std::string> folders{root};
    unsigned busy = 0;
    std::atomic<uint64_t> entries{0};
    const auto work = [&] {
        std::vector<char> buffer(64 * 1024);
        std::vector<std::string> found;
        uint64_t counted = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            ready.wait(lock, [&] { return !folders.empty() || busy == 0; });
            if (folders.empty()) break;
            const std::string path = std::move(folders.back());
            folders.pop_back();
            ++busy;
            lock.unlock();
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st {};
            if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == device) {
                const std::string prefix = path == "/" ? "" : path;
                ssize_t n;
                while ((n = ::getdents64(fd, buffer.data(), buffer.size())) > 0)
                    for (ssize_t at = 0; at < n;) {
                        const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
                        at += entry->d_reclen;
                        const char* name = entry->d_name;
                        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                            continue;
                        ++counted;
                        if (entry->d_type == DT_DIR) found.push_back(prefix + "/" + name);
                    }
            }
            if (fd >= 0) ::close(fd);
            lock.lock();
            --busy;
            for (std::string& folder : found) folders.push_back(std::move(folder));
            found.clear();
            ready.notify_all();
        }
        entries += counted;
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
    for (std::thread& thread : pool) thread.join();
    return entries;
}

size_t resident_bytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0, resident = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%lu %lu", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Prints "seconds records text-bytes-per-record resident-per-record resident-added-per-record".
int index_main(const std::string& tree) {
    ::setenv("KAVO_DRIVES", ("B=" + tree).c_str(), 1);
    const size_t before = resident_bytes();
    const auto start = Clock::now();
    if (!kavo_start_indexing("B", false, false)) return 1;
    while (!kavo_is_index_ready()) {
        if (!kavo_is_indexing()) {
            std::fprintf(stderr, "indexing failed: %s\n", kavo_last_error());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double elapsed = seconds_since(start);
    size_t records = 0, text = 0;
    {
        std::shared_lock hold(kavo::index_lock);
        records = kavo::index_records.size();
        for (const kavo::FileRecord& record : kavo::index_records) text += 2 * record.path.size();
    }
    const size_t after = resident_bytes();
    const double per = records == 0 ? 0 : 1.0 / static_cast<double>(records);
    std::printf("%.6f %zu %.1f %.1f %.1f\n", elapsed, records, text * per, after * per,
                (after - std::min(after, before)) * per);
    std::fflush(stdout);
    std::_Exit(0);  // the live-update thread is still following the journal
}

int walk_main(const std::string& tree) {
    struct stat st {};
    if (::stat(tree.c_str(), &st) != 0) return 1;
    const auto start = Clock::now();
    const uint64_t entries = bare_walk(tree, st.st_dev, 8);
    std::printf("%.6f %llu\n", seconds_since(start), static_cast<unsigned long long>(entries));
    return 0;
}

// Runs argv as a fresh process; answers its whole wall time and, in `out`, what it printed.
double run(const std::vector<std::string>& args, std::string* out) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    ::close(pipe_fds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        if (out != nullptr) out->append(buffer, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double wall = seconds_since(start);
    posix_spawn_file_actions_destroy(&actions);
    return wall;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void compare(const char* self, const std::string& tree) {
    std::vector<double> walk, walk_wall, index, index_wall, fd, text, resident, added;
    size_t records = 0;
    unsigned long long entries = 0;
    for (int round = 0; round <= kRounds; ++round) {
        std::string walked, indexed;
        const double w = run({self, "walk", tree}, &walked);
        const double i = run({self, "index", tree}, &indexed);
        const double f = run({"fdfind", "-u", "-j8", "--one-file-system", ".", tree}, nullptr);
        double ws = 0, is = 0, t = 0, r = 0, a = 0;
        if (std::sscanf(walked.c_str(), "%lf %llu", &ws, &entries) != 2 ||
            std::sscanf(indexed.c_str(), "%lf %zu %lf %lf %lf", &is, &records, &t, &r, &a) != 5) {
            std::fprintf(stderr, "a round over %s failed\n", tree.c_str());
            std::exit(1);
        }
        if (round == 0) continue;  // warm-up
        walk.push_back(ws);
        walk_wall.push_back(w);
        index.push_back(is);
        index_wall.push_back(i);
        fd.push_back(f);
        text.push_back(t);
        resident.push_back(r);
        added.push_back(a);
    }
    const double bare = median(walk);
    std::printf("%s: %llu entries walked, %zu records indexed (medians of %d rounds)\n",
                tree.c_str(), entries, records, kRounds);
    std::printf("  %-40s %8.3f s   x%.2f of the walk\n", "start -> ready", median(index),
                median(index) / bare);
    std::printf("  %-40s %8.3f s\n", "bare 8-thread getdents64 walk", bare);
    std::printf("  %-40s %8.3f s   x%.2f of the walk\n", "fdfind -u -j8 (whole process)",
                median(fd), median(fd) / bare);
    std::printf("  %-40s %8.3f s / %.3f s\n", "whole processes: index / walk", median(index_wall),
                median(walk_wall));
    std::printf(
        "  per record: path text %.1f B, resident %.1f B (%.1f B above the start, %.1f B of it "
        "beyond the path text)\n",
        median(text), median(resident), median(added), median(added) - median(text));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "index") == 0) return index_main(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "walk") == 0) return walk_main(argv[2]);
    std::vector<std::string> trees(argv + 1, argv + argc);
    if (trees.empty()) trees = {"/usr", "/"};
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 1;
    self[length] = '\0';
    for (const std::string& tree : trees) compare(self, tree);
    return 0;
}
