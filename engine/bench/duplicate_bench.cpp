// Duplicate scan side by side with jdupes -r and rmlint on one generated tree, warm cache. The
// two peers are listed in scripts/packages-bench.txt.
//
//   kavo_duplicate_bench [large|small] [folder]          the comparison (default: large)
//   kavo_duplicate_bench --once [large|small] [folder]   one scan of ours, for outside timers
//
// The default folder is /tmp/kavo-duplicate-bench-large or -small; a missing tree is made first.
// The large tree: a few thousand files in a handful of sizes, so that the size buckets are large;
// sets of real duplicates; and for each set, files of the same size that differ from it only in
// the first, the middle or the last byte. The small tree: 50,000 files of 1 to 20 KiB, one in ten
// a copy of another, so that there are thousands of small buckets and hundreds of sets. While our
// scan runs, another thread polls its status to show that progress moves.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "../include/kavo_engine.h"
#include "../src/core/state.h"
#include "../src/core/text.h"
#include "../src/index/index_store.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t KiB = 1024, MiB = 1024 * KiB;
constexpr size_t kSizes[] = {256 * KiB, 512 * KiB, 1 * MiB, 2 * MiB, 3 * MiB, 4 * MiB};
constexpr int kFiles = 2500;
constexpr int kSets = 60;
constexpr int kSmallFiles = 50000;
constexpr size_t kSmallSets = 900;

std::string bytes_from(uint64_t seed, size_t size) {
    std::string bytes(size, '\0');
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i + 8 <= size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(&bytes[i], &x, 8);
    }
    return bytes;
}

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes numbered files into 40 folders under root.
struct TreeWriter {
    fs::path root;
    int written = 0;
    void write(const std::string& bytes) {
        const int n = written++;
        const std::string folder = std::to_string(n % 40);
        write_file(root / ('d' + folder) / ('f' + std::to_string(n) + ".bin"), bytes);
    }
};

void generate_large(TreeWriter& tree) {
    for (int set = 0; set < kSets; ++set) {
        const size_t size = kSizes[set % std::size(kSizes)];
        const std::string bytes = bytes_from(1000 + set, size);
        const int copies = 2 + set % 4;
        for (int c = 0; c < copies; ++c) tree.write(bytes);
        for (const size_t at : {size_t{0}, size / 2, size - 1}) {
            std::string variant = bytes;
            variant[at] ^= 0x5A;
            tree.write(variant);
        }
    }
    for (uint64_t unique = 0; tree.written < kFiles; ++unique)
        tree.write(bytes_from(50000 + unique, kSizes[unique % std::size(kSizes)]));
}

// Every tenth file repeats one of the first kSmallSets files, so that the sets stay within the
// scan's limit of 1000 groups; sizes are spread evenly.
void generate_small(TreeWriter& tree) {
    uint64_t x = 0x2545F4914F6CDD1Dull;
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    std::vector<uint64_t> seeds;
    for (int i = 0; i < kSmallFiles; ++i) {
        const bool copy = i % 10 == 9;
        const uint64_t seed =
            copy ? seeds[next() % std::min<size_t>(seeds.size(), kSmallSets)] : next();
        if (!copy) seeds.push_back(seed);
        tree.write(bytes_from(seed, KiB + seed % (19 * KiB + 1)));
    }
}

// Writes the tree unless a complete one is there already.
void generate(const fs::path& root, bool small) {
    const fs::path done = root / ".complete";
    if (fs::exists(done)) return;
    fs::remove_all(root);
    TreeWriter tree{root};
    if (small) {
        generate_small(tree);
    } else {
        generate_large(tree);
    }
    std::ofstream(done) << "ok\n";
}

void index_tree(const fs::path& root) {
    kavo::VolumeScan scan;
    uint64_t frn = 100;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (relative == ".complete") continue;
        std::u16string path = u"B:\\" + kavo::utf8_to_wide(relative);
        std::replace(path.begin(), path.end(), u'/', u'\\');
        scan.records.push_back({frn++, 5, std::move(path), entry.is_directory()});
    }
    std::unique_lock hold(kavo::index_lock);
    kavo::install_volume_scan(std::move(scan));
    kavo::index_ready.store(true);
}

// User and system CPU seconds of this process (RUSAGE_SELF) or of its waited-for children.
double cpu_seconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Timing run_command(const std::string& command) {
    const double cpu_before = cpu_seconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const Timing timing{seconds_since(start), cpu_seconds(RUSAGE_CHILDREN) - cpu_before};
    if (status != 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 1))
        std::fprintf(stderr, "command failed (%d): %s\n", status, command.c_str());
    return timing;
}

size_t count_groups(const std::string& json) {
    size_t count = 0;
    for (size_t at = json.find("\"groupId\""); at != std::string::npos;
         at = json.find("\"groupId\"", at + 1))
        ++count;
    return count;
}

struct OurRun {
    Timing timing;
    size_t groups = 0;
    size_t progress_values = 0;
    std::vector<std::string> samples;
};

OurRun run_ours() {
    OurRun run;
    std::atomic<bool> done{false};
    std::set<std::string> seen;
    std::thread poller([&] {
        while (!done.load()) {
            char* status = kavo_duplicate_scan_status_json();
            const std::string text = status;
            kavo_free_string(status);
            const size_t at = text.find("\"scannedFiles\"");
            const std::string progress = text.substr(at);
            if (text.find("\"running\":true") != std::string::npos &&
                seen.insert(progress).second && seen.size() % 25 == 1)
                run.samples.push_back(progress);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    const double cpu_before = cpu_seconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    char* json = kavo_find_duplicates_json(1, 1000, 400);
    run.timing = {seconds_since(start), cpu_seconds(RUSAGE_SELF) - cpu_before};
    done.store(true);
    poller.join();
    if (json == nullptr) {
        std::fprintf(stderr, "scan failed: %s\n", kavo_last_error());
        std::exit(1);
    }
    run.groups = count_groups(json);
    kavo_free_string(json);
    run.progress_values = seen.size();
    return run;
}

// The medians of the wall and the CPU times.
Timing median(const std::vector<Timing>& runs) {
    std::vector<double> wall, cpu;
    for (const Timing& t : runs) wall.push_back(t.wall), cpu.push_back(t.cpu);
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

double load_average() {
    double load = 0;
    getloadavg(&load, 1);
    return load;
}

}  // namespace

// Sets in an fdupes-style listing: lines of paths, each set followed by a blank line.
size_t count_listed_sets(const char* listing_path) {
    size_t sets = 0;
    std::ifstream listing(listing_path);
    for (std::string line; std::getline(listing, line);) sets += line.empty();
    return sets;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool once = !args.empty() && args.front() == "--once";
    if (once) args.erase(args.begin());
    const bool small = !args.empty() && args.front() == "small";
    if (!args.empty() && (args.front() == "small" || args.front() == "large"))
        args.erase(args.begin());
    const fs::path root = !args.empty() ? fs::path(args.front())
                                        : fs::path(small ? "/tmp/kavo-duplicate-bench-small"
                                                         : "/tmp/kavo-duplicate-bench-large");
    generate(root, small);
    ::setenv("KAVO_DRIVES", ("B=" + root.string()).c_str(), 1);
    index_tree(root);
    if (once) {
        const OurRun run = run_ours();
        std::printf("%.3f s wall, %.3f s cpu, %zu groups\n", run.timing.wall, run.timing.cpu,
                    run.groups);
        return 0;
    }

    const std::string dir = "'" + root.string() + "'";
    const std::string jdupes = "jdupes -r -q " + dir + " > /tmp/kavo-bench-jdupes.txt";
    const std::string rmlint =
        "rmlint -T df -o fdupes:/tmp/kavo-bench-rmlint.txt " + dir + " > /dev/null 2>&1";
    // Warm the page cache and each tool once.
    run_ours();
    run_command(jdupes);
    run_command(rmlint);

    std::vector<Timing> ours, theirs_j, theirs_r;
    OurRun last;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        last = run_ours();
        ours.push_back(last.timing);
        theirs_j.push_back(run_command(jdupes));
        theirs_r.push_back(run_command(rmlint));
    }

    uint64_t total_bytes = 0;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) total_bytes += entry.file_size(), ++files;

    const Timing o = median(ours), j = median(theirs_j), r = median(theirs_r);
    std::printf("tree: %s, %zu files, %.2f GiB; %u hardware threads, load %.1f\n", root.c_str(),
                files, static_cast<double>(total_bytes) / (1024.0 * MiB),
                std::thread::hardware_concurrency(), load_average());
    std::printf("median of %d warm runs       wall      cpu   wall ratio  cpu ratio\n", kRounds);
    std::printf("  kavo duplicate scan    %7.3f s %7.3f s                        (%zu groups)\n",
                o.wall, o.cpu, last.groups);
    std::printf("  jdupes -r              %7.3f s %7.3f s   %8.2f  %9.2f   (%zu groups)\n", j.wall,
                j.cpu, o.wall / j.wall, o.cpu / j.cpu,
                count_listed_sets("/tmp/kavo-bench-jdupes.txt"));
    std::printf("  rmlint -T df           %7.3f s %7.3f s   %8.2f  %9.2f   (%zu groups)\n", r.wall,
                r.cpu, o.wall / r.wall, o.cpu / r.cpu,
                count_listed_sets("/tmp/kavo-bench-rmlint.txt"));
    std::printf("progress while running: %zu distinct status values, e.g.\n", last.progress_values);
    for (const std::string& sample : last.samples) std::printf("  %s\n", sample.c_str());
    return 0;
}
