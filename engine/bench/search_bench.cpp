// Search side by side in one run, warm cache; each figure is the median of several runs.
//
//   kavo_search_bench [source-tree [names|root|content|ext]]   (tree default /usr/include)
//
// 1. Name search over 1,000,000 synthetic records shaped like real paths, against a bare scan of
//    the same paths lower-cased into one contiguous buffer (the practical limit), single-threaded
//    and on every core. The synthetic paths lie on a drive whose folder the benchmark may not
//    enter, so each hit's metadata read is a real system call that fails with access denied and
//    the hit is kept with zeros.
// 2. The same queries over the real / tree (the records of its root filesystem), against
//    plocate on a database built beforehand from the same tree, and fdfind; a size filter that
//    reads every record's metadata against fdfind -u -S +1mi.
// 3. Content search over a source tree, a needle no file holds and a rare one, against
//    rg -F -i -l with its default threads and with one.
// 4. The parse of an ext: query of 1 MiB.
//
// Engine and peer runs alternate (A B A B ...), so that both see the same machine load; the
// engine is timed in-process on its installed index, the peers as whole processes. The script
// search-peers beside this file installs the peers and runs it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../include/kavo_engine.h"
#include "../src/core/text.h"
#include "../src/index/index_store.h"
#include "../tests/temp_drive.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 9;

double elapsed_ms(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Pair {
    double engine, peer, ratio;  // medians; ratio of each alternating pair
};

Pair alternate(const std::function<void()>& engine, const std::function<void()>& peer,
               int runs = kRuns) {
    std::vector<double> a, b, ratio;
    engine();  // warm-up of both
    peer();
    for (int i = 0; i < runs; ++i) {
        a.push_back(elapsed_ms(engine));
        b.push_back(elapsed_ms(peer));
        ratio.push_back(a.back() / b.back());
    }
    return {median(a), median(b), median(ratio)};
}

double median_ms(const std::function<void()>& run, int runs = kRuns) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// CPU time, user and system, of this process (RUSAGE_SELF) or of its waited-for children.
double cpu_ms(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

size_t count_hits(const char* json) {
    size_t hits = 0;
    for (const char* p = json; (p = std::strstr(p, "\"path\":")) != nullptr; ++p) ++hits;
    return hits;
}

struct Query {
    const char* label;
    const char* query;
    const char* extension;
    uint64_t min_size;
    uint32_t limit;
};

size_t engine_search(const Query& q) {
    char* json = kavo_search_files_json(q.query, q.extension, q.min_size, UINT64_MAX, INT64_MIN,
                                        INT64_MAX, q.limit);
    const size_t hits = json != nullptr ? count_hits(json) : 0;
    kavo_free_string(json);
    return hits;
}

// Runs a program with its output thrown away; answers its exit status.
int run_quietly(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::string run_capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

void install(kavo::RecordStore&& records) {
    kavo::VolumeScan scan;
    scan.records = std::move(records);
    std::unique_lock<kavo::os::SrwLock> hold(kavo::index_lock);
    kavo::install_volume_scan(std::move(scan));
}

// ---- 1. synthetic records -----------------------------------------------------------------------

std::vector<std::u16string> synthetic_paths(size_t count) {
    static const char* const kTop[] = {"Users\\ana",  "Users\\bruno",      "Program Files",
                                       "ProgramData", "Windows\\System32", "Projects"};
    static const char* const kWords[] = {
        "Documents", "Pictures", "Holiday 2019", "node_modules", "src",     "include",
        "Release",   "Debug",    "AppData",      "Local",        "Roaming", "Microsoft",
        "cache",     "assets",   "images",       "thumbnails",   "backup",  "Invoices",
        "reports",   "drivers",  "locale",       "fonts",        "vendor",  "packages",
        "tests",     "build",    "Music",        "Downloads",    "config",  "templates"};
    static const char* const kExt[] = {"txt",  "jpg", "png",  "dll", "exe", "cpp", "h",
                                       "json", "pdf", "docx", "mp3", "xml", "js",  "log"};
    std::mt19937_64 random(42);
    std::vector<std::u16string> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string path = "B:\\";
        path += kTop[random() % std::size(kTop)];
        const int depth = 3 + static_cast<int>(random() % 5);
        for (int d = 0; d < depth; ++d) {
            path += '\\';
            path += kWords[random() % std::size(kWords)];
        }
        path +=
            "\\file_" + std::to_string(random() % 100000) + "." + kExt[random() % std::size(kExt)];
        out.push_back(kavo::utf8_to_wide(path));
    }
    return out;
}

// Bare scan: one contiguous lower-cased buffer, searched with the standard find.
double bare_scan_ms(const std::u16string& buffer, const std::u16string& needle, unsigned threads) {
    return median_ms([&] {
        std::vector<std::thread> pool;
        std::atomic<size_t> found{0};
        const size_t slice = buffer.size() / threads + 1;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                const size_t begin = std::min(buffer.size(), t * slice);
                const size_t end = std::min(buffer.size(), begin + slice + needle.size());
                std::u16string_view view(buffer.data() + begin, end - begin);
                size_t n = 0;
                for (size_t at = view.find(needle); at != view.npos; at = view.find(needle, at + 1))
                    ++n;
                found += n;
            });
        for (std::thread& t : pool) t.join();
    });
}

void synthetic_section() {
    const kavo::test::TempDrive drive(u'B');
    ::chmod(drive.host_path().c_str(), 0);  // metadata reads fail with access denied
    const kavo::test::posix::PermissionsObeyed obeyed;

    const std::vector<std::u16string> paths = synthetic_paths(1000000);
    size_t units = 0;
    std::u16string lowered;
    for (const std::u16string& p : paths) units += p.size();
    lowered.reserve(units + paths.size());
    for (const std::u16string& p : paths) {
        std::u16string l = p;
        kavo::to_lower_in_place(l);
        lowered += l;
        lowered += u'\n';
    }
    kavo::RecordStore records;
    records.reserve(paths.size(), 0);
    uint64_t frn = 1;
    for (const std::u16string& p : paths) records.push_back({frn++, 0, p, false});
    install(std::move(records));
    std::printf("1. synthetic: %zu records, %.1f UTF-16 units per path on average\n", paths.size(),
                static_cast<double>(units) / paths.size());

    const Query queries[] = {
        {"no hit", "zzqx-no-such-name", nullptr, 0, 200},
        {"common hit, stop at 200", "holiday", nullptr, 0, 200},
        {"ext: only", "ext:pdf", nullptr, 0, 200},
        {"size filter (none can be read)", "", nullptr, 1, 200},
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("   %-32s %10s %8s %14s %14s\n", "query", "engine ms", "hits", "bare 1 thr ms",
                "bare all ms");
    for (const Query& q : queries) {
        size_t hits = 0;
        const double ms = median_ms([&] { hits = engine_search(q); }, q.min_size != 0 ? 3 : kRuns);
        std::u16string needle = kavo::utf8_to_wide(q.query);
        kavo::to_lower_in_place(needle);
        if (needle.starts_with(u"ext:")) {
            needle.replace(0, 4, u".");
            needle.push_back(u'\n');
        }
        if (needle.empty()) {
            std::printf("   %-32s %10.2f %8zu %14s %14s\n", q.label, ms, hits, "-", "-");
            continue;
        }
        const double one = bare_scan_ms(lowered, needle, 1);
        const double all = bare_scan_ms(lowered, needle, cores);
        std::printf("   %-32s %10.2f %8zu %14.2f %14.2f   ratio to bare (all cores) %.2fx\n",
                    q.label, ms, hits, one, all, ms / all);
    }
    install({});
}

// ---- 2. the real / tree -------------------------------------------------------------------------

kavo::RecordStore root_tree_records() {
    kavo::RecordStore records;
    struct stat root {};
    ::lstat("/", &root);
    std::error_code error;
    uint64_t frn = 1;
    for (auto it = fs::recursive_directory_iterator(
             "/", fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        if (st.st_dev != root.st_dev) {  // another filesystem: not part of this volume
            if (S_ISDIR(st.st_mode)) it.disable_recursion_pending();
            continue;
        }
        if (S_ISDIR(st.st_mode)) continue;  // files only, as indexed without folders
        std::u16string path = u"C:";
        for (char16_t unit : kavo::utf8_to_wide(it->path().string()))
            path.push_back(unit == u'/' ? u'\\' : unit);
        records.push_back({frn++, 0, std::move(path), false});
    }
    return records;
}

void root_section() {
    kavo::RecordStore records = root_tree_records();
    const size_t count = records.size();
    install(std::move(records));
    const std::string db = "/tmp/kavo-search-bench.plocate.db";
    run_quietly({"updatedb", "-o", db, "-U", "/", "--prunepaths", "", "--prune-bind-mounts", "no",
                 "-l", "no"});
    const std::string plocate_count = run_capture("plocate -d " + db + " -c ''  2>/dev/null");
    std::printf(
        "\n2. real / tree: %zu files in our index; plocate database of %s entries\n", count,
        plocate_count.empty() ? "?" : plocate_count.substr(0, plocate_count.find('\n')).c_str());

    struct RootQuery {
        Query engine;
        std::vector<std::string> peer;
    };
    const RootQuery queries[] = {
        {{"no hit", "zzqx-no-such-name", nullptr, 0, 200},
         {"plocate", "-d", db, "-i", "-c", "zzqx-no-such-name"}},
        {{"common hit, stop at 200", "python", nullptr, 0, 200},
         {"plocate", "-d", db, "-i", "-l", "200", "python"}},
        {{"ext: only", "ext:h", nullptr, 0, 200}, {"plocate", "-d", db, "-i", "-l", "200", "*.h"}},
        // Fewer hits than the limit: every record's metadata is read.
        {{"size >= 1 MiB, every record", "", nullptr, 1048576, 5000},
         {"fdfind", "-u", "-S", "+1mi", "--one-file-system", ".", "/"}},
    };
    std::printf("   %-32s %10s %8s %10s %-8s %s\n", "query", "engine ms", "hits", "peer ms", "peer",
                "ratio (median of pairs)");
    for (const RootQuery& q : queries) {
        size_t hits = 0;
        const int runs = q.engine.min_size != 0 ? 5 : kRuns;
        const Pair pair =
            alternate([&] { hits = engine_search(q.engine); }, [&] { run_quietly(q.peer); }, runs);
        std::printf("   %-32s %10.2f %8zu %10.2f %-8s %.2fx\n", q.engine.label, pair.engine, hits,
                    pair.peer, q.peer[0].c_str(), pair.ratio);
    }
    fs::remove(db);
    install({});
}

// ---- 3. content search --------------------------------------------------------------------------

void content_section(const fs::path& tree) {
    const kavo::test::TempDrive drive(u'I');
    // The tree is reached through a drive whose folder links to it.
    fs::remove(drive.host_path());
    fs::create_directory_symlink(tree, drive.host_path());
    kavo::RecordStore records;
    uint64_t frn = 1;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(tree, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error || !it->is_regular_file(error) || it->is_symlink(error)) continue;
        std::u16string path = u"I:";
        for (char16_t unit : kavo::utf8_to_wide(fs::relative(it->path(), tree).string()))
            path.push_back(unit == u'/' ? u'\\' : unit);
        path.insert(2, 1, u'\\');
        records.push_back({frn++, 0, std::move(path), false});
    }
    const size_t count = records.size();
    install(std::move(records));
    std::printf("\n3. content search over %s: %zu files\n", tree.c_str(), count);
    std::printf("   %-28s %10s %6s %10s %6s %-8s %-8s %s\n", "needle", "engine ms", "hits", "rg ms",
                "hits", "rg", "ratio", "CPU ms per run: engine, rg");
    for (const char* needle : {"zzqx-no-such-text", "EXIT_FAILURE"}) {
        const std::string query = std::string("content:") + needle;
        const std::string rg = "rg -F -i -l --no-ignore --hidden '" + std::string(needle) + "' " +
                               tree.string() + " | wc -l";
        const std::string rg_hits = run_capture(rg);
        for (const bool one_thread : {false, true}) {
            std::vector<std::string> argv = {"rg", "-F", "-i", "-l", "--no-ignore", "--hidden"};
            if (one_thread) argv.push_back("-j1");
            argv.push_back(needle);
            argv.push_back(tree.string());
            size_t hits = 0;
            double engine_cpu = 0, rg_cpu = 0;
            const Pair pair = alternate(
                [&] {
                    const double before = cpu_ms(RUSAGE_SELF);
                    hits = engine_search({"", query.c_str(), nullptr, 0, 5000});
                    engine_cpu += cpu_ms(RUSAGE_SELF) - before;
                },
                [&] {
                    const double before = cpu_ms(RUSAGE_CHILDREN);
                    run_quietly(argv);
                    rg_cpu += cpu_ms(RUSAGE_CHILDREN) - before;
                },
                7);
            std::printf("   %-28s %10.1f %6zu %10.1f %6zu %-8s %.2fx    %.0f, %.0f\n", needle,
                        pair.engine, hits, pair.peer,
                        static_cast<size_t>(std::stoul("0" + rg_hits)),
                        one_thread ? "-j1" : "default", pair.ratio, engine_cpu / 8, rg_cpu / 8);
        }
    }
    fs::remove(drive.host_path());
    fs::create_directory(drive.host_path());
    install({});
}

// ---- 4. a long ext: list ---------------------------------------------------------------------

void ext_section() {
    std::string query = "ext:";
    for (int i = 0; query.size() < (1u << 20); ++i) query += "e" + std::to_string(i) + ";";
    install({});
    const double ms = median_ms([&] { engine_search({"", query.c_str(), nullptr, 0, 200}); }, 5);
    std::printf("\n4. ext: query of %zu bytes over an empty index: %.2f ms\n", query.size(), ms);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path tree = argc > 1 ? argv[1] : "/usr/include";
    const std::string only = argc > 2 ? argv[2] : "";
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (only.empty() || only == "names") synthetic_section();
    if (only.empty() || only == "root") root_section();
    if (only.empty() || only == "content") content_section(tree);
    if (only.empty() || only == "ext") ext_section();
    return 0;
}
