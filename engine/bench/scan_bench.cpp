// Volume scan against a bare walk and the usual command-line tools, side by side in one run.
//
//   kavo_scan_bench [tree ...]      (default: /usr and /)
//
// Each tree is served as a drive and indexed by the master-file-table scan (enumeration,
// directory map, paths); the same tree is walked by a bare 8-thread getdents64 walk that only
// counts entries, and listed by `find -xdev` and `fdfind -u --one-file-system`. Every tool stays
// on the tree's filesystem. One warm-up round, then the median of five rounds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/scan/scanners.h"

namespace {

using Clock = std::chrono::steady_clock;

// The floor: open, one fstat to stay on the filesystem, getdents64, d_type, nothing kept.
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

// The last scan is kept past the timed run, as an installed index would be.
kavo::VolumeScan g_last_scan;

uint64_t engine_scan() {
    kavo::VolumeScan& scan = g_last_scan;
    bool cancelled = false;
    std::string error;
    if (!kavo::scan_volume_mft(u"B", scan, false, 0, cancelled, error)) {
        std::fprintf(stderr, "scan failed: %s\n", error.c_str());
        std::exit(1);
    }
    return scan.records.size() + scan.dirMap.size();
}

uint64_t run_command(const std::string& command) {
    return static_cast<uint64_t>(std::system((command + " > /dev/null 2>&1").c_str()));
}

double median_seconds(const std::function<uint64_t()>& run, uint64_t& result) {
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        g_last_scan = kavo::VolumeScan{};
        const auto start = Clock::now();
        result = run();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> trees(argv + 1, argv + argc);
    if (trees.empty()) trees = {"/usr", "/"};
    for (const std::string& tree : trees) {
        struct stat st {};
        if (::stat(tree.c_str(), &st) != 0) continue;
        ::setenv("KAVO_DRIVES", ("B=" + tree).c_str(), 1);
        const std::string quoted = "'" + tree + "'";
        struct Contender {
            const char* name;
            std::function<uint64_t()> run;
            double seconds = 0;
            uint64_t result = 0;
        } contenders[] = {
            {"bare 8-thread getdents64 walk", [&] { return bare_walk(tree, st.st_dev, 8); }},
            {"engine master-file-table scan", engine_scan},
            {"find -xdev", [&] { return run_command("find " + quoted + " -xdev"); }},
            {"fdfind -u --one-file-system",
             [&] { return run_command("fdfind -u --one-file-system . " + quoted); }},
        };
        for (Contender& c : contenders) c.run();  // warm the caches
        for (Contender& c : contenders) c.seconds = median_seconds(c.run, c.result);
        std::printf("%s (%llu entries in the bare walk)\n", tree.c_str(),
                    static_cast<unsigned long long>(contenders[0].result));
        for (const Contender& c : contenders)
            std::printf("  %-32s %8.3f s   engine / this = %.2f\n", c.name, c.seconds,
                        contenders[1].seconds / c.seconds);
    }
    return 0;
}
