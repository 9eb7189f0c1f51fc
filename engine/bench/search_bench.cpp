// Search side by side in one run, warm cache; each figure is the median of several runs.
//
//   kavo_search_bench [source-tree [names|root|content|ext [tree-files]]]
//   (source tree default /usr/include, tree files default 4,000,000, 0 for none)
//
// 1. Name search over 1,000,000 synthetic records shaped like real paths, then over the records
//    of a generated disk tree of `tree-files` files, against a bare scan of the same paths
//    lower-cased into one contiguous buffer (the practical limit), single-threaded and on every
//    core, the engine alternating with the scan on every core. The synthetic paths lie on a
//    drive whose folder the benchmark may not enter, so each hit's metadata read is a real
//    system call that fails with access denied and the hit is kept with zeros.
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../include/kavo_engine.h"
#include "bare_scan.h"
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
    double lowest, highest;      // of those ratios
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
    const auto [lowest, highest] = std::minmax_element(ratio.begin(), ratio.end());
    return {median(a), median(b), median(ratio), *lowest, *highest};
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
    std::unique_lock<kavo::IndexLock> hold(kavo::index_lock);
    kavo::install_volume_scan(std::move(scan));
}

// ---- 1. synthetic records -----------------------------------------------------------------------

// Records installed in memory, and the same paths lower-cased into one contiguous buffer, each
// followed by a line feed, for the bare scan.
struct SyntheticRecords {
    kavo::RecordStore records;
    std::u16string lowered;

    void add(const std::string& path, uint64_t frn, uint64_t parent, bool folder) {
        std::u16string wide = kavo::utf8_to_wide(path);
        records.push_back({frn, parent, wide, folder});
        kavo::to_lower_in_place(wide);
        lowered += wide;
        lowered += u'\n';
    }
};

const char* const kWords[] = {
    "Documents", "Pictures", "Holiday 2019", "node_modules", "src",     "include",
    "Release",   "Debug",    "AppData",      "Local",        "Roaming", "Microsoft",
    "cache",     "assets",   "images",       "thumbnails",   "backup",  "Invoices",
    "reports",   "drivers",  "locale",       "fonts",        "vendor",  "packages",
    "tests",     "build",    "Music",        "Downloads",    "config",  "templates"};
const char* const kExt[] = {"txt",  "jpg", "png",  "dll", "exe", "cpp", "h",
                            "json", "pdf", "docx", "mp3", "xml", "js",  "log"};

// Paths shaped like those of a used system drive, files only.
SyntheticRecords real_shaped_records(size_t count) {
    static const char* const kTop[] = {"Users\\ana",  "Users\\bruno",      "Program Files",
                                       "ProgramData", "Windows\\System32", "Projects"};
    std::mt19937_64 random(42);
    SyntheticRecords out;
    out.records.reserve(count, count * 72);
    out.lowered.reserve(count * 73);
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
        out.add(path, i + 1, 0, false);
    }
    return out;
}

// The records an index of a generated disk tree holds: 16 top folders, each 3 to 8 levels deep,
// the folders of the last level holding 1 to 2,000 files, `files` files in all, folders and files
// in the order a depth-first walk creates them.
SyntheticRecords disk_tree_records(size_t files) {
    constexpr size_t kTops = 16;
    constexpr size_t kMaxEntries = 2000;
    std::mt19937_64 random(7);
    SyntheticRecords out;
    out.records.reserve(files + files / 500, files * 96);
    out.lowered.reserve(files * 97);
    uint64_t frn = 2;  // 1 is the root
    size_t made = 0;
    const auto make_files = [&](const std::string& folder, uint64_t parent, size_t count) {
        for (size_t f = 0; f < count; ++f)
            out.add(folder + "\\file_" + std::to_string(f) + "." + kExt[random() % std::size(kExt)],
                    frn++, parent, false);
        made += count;
    };
    // Folder, its frn and its level (1 for a top folder), visited depth first.
    struct Open {
        std::string path;
        uint64_t frn;
        int level;
    };
    for (size_t t = 0; t < kTops && made < files; ++t) {
        const int depth = 3 + static_cast<int>(t % 6);
        const size_t quota = (t + 1) * files / kTops - made;
        // Subfolders per folder so that the last level holds about quota / 1,000 folders.
        const double leaves = std::max(1.0, static_cast<double>(quota) / 1000.0);
        const size_t fan =
            static_cast<size_t>(std::ceil(std::pow(leaves, 1.0 / static_cast<double>(depth - 1))));
        const size_t goal = made + quota;
        std::vector<Open> open;
        open.push_back({std::string("B:\\") + kWords[t] + " " + std::to_string(t), frn++, 1});
        out.add(open.back().path, open.back().frn, 1, true);
        std::vector<Open> next;
        while (!open.empty() && made < goal) {
            const Open folder = std::move(open.back());
            open.pop_back();
            if (folder.level == depth) {
                make_files(folder.path, folder.frn,
                           std::min(goal - made, 1 + random() % kMaxEntries));
                continue;
            }
            next.clear();
            for (size_t s = 0; s < fan; ++s) {
                Open sub{folder.path + "\\" + kWords[random() % std::size(kWords)] + "_" +
                             std::to_string(s),
                         frn++, folder.level + 1};
                out.add(sub.path, sub.frn, folder.frn, true);
                next.push_back(std::move(sub));
            }
            // Visited in the order made.
            open.insert(open.end(), std::make_move_iterator(next.rbegin()),
                        std::make_move_iterator(next.rend()));
        }
    }
    return out;
}

std::string load_text() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3) return "load ?";
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// The engine against the bare scan on every core, alternating, and the bare scan on one thread.
void synthetic_queries(SyntheticRecords&& set, std::initializer_list<Query> queries, int runs) {
    const std::u16string lowered = std::move(set.lowered);
    install(std::move(set.records));
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("   %-32s %10s %8s %13s %13s %s\n", "query", "engine ms", "hits", "bare 1 thr",
                ("bare " + std::to_string(cores) + " thr").c_str(),
                "engine / bare, median of pairs (lowest - highest), CPU ms per run: engine, bare");
    for (const Query& q : queries) {
        size_t hits = 0;
        const auto engine = [&] { hits = engine_search(q); };
        std::u16string needle = kavo::utf8_to_wide(q.query);
        kavo::to_lower_in_place(needle);
        if (needle.starts_with(u"ext:")) {
            needle.replace(0, 4, u".");
            needle.push_back(u'\n');
        }
        if (needle.empty()) {
            const double ms = median_ms(engine, 3);
            std::printf("   %-32s %10.2f %8zu %13s %13s\n", q.label, ms, hits, "-", "-");
            continue;
        }
        const std::string load_before = load_text();
        // CPU time of the whole process, the helper threads included, for a figure that the
        // machine's load changes less than the time waited.
        double engine_cpu = 0, bare_cpu = 0;
        const auto with_cpu = [](double& total, const std::function<void()>& run) {
            return [&total, run] {
                const double before = cpu_ms(RUSAGE_SELF);
                run();
                total += cpu_ms(RUSAGE_SELF) - before;
            };
        };
        const Pair pair = alternate(
            with_cpu(engine_cpu, engine),
            with_cpu(bare_cpu, [&] { kavo::bench::bare_scan(lowered, needle, cores); }), runs);
        const double one = median_ms([&] { kavo::bench::bare_scan(lowered, needle, 1); }, 3);
        std::printf(
            "   %-32s %10.2f %8zu %13.2f %13.2f %.2fx (%.2f - %.2f)   %.0f, %.0f   %s, then %s\n",
            q.label, pair.engine, hits, one, pair.peer, pair.ratio, pair.lowest, pair.highest,
            engine_cpu / (runs + 1), bare_cpu / (runs + 1), load_before.c_str(),
            load_text().c_str());
    }
    install({});
}

// `tree_files` 0 leaves the generated disk tree out.
void synthetic_section(size_t tree_files) {
    const kavo::test::TempDrive drive(u'B');
    ::chmod(drive.host_path().c_str(), 0);  // metadata reads fail with access denied
    const kavo::test::posix::PermissionsObeyed obeyed;

    SyntheticRecords shaped = real_shaped_records(1000000);
    std::printf("1. synthetic: 1,000,000 files shaped like real paths, %.1f UTF-16 units a path\n",
                static_cast<double>(shaped.lowered.size()) / shaped.records.size() - 1);
    synthetic_queries(std::move(shaped),
                      {
                          {"no hit", "zzqx-no-such-name", nullptr, 0, 200},
                          {"common hit, stop at 200", "holiday", nullptr, 0, 200},
                          {"ext: only", "ext:pdf", nullptr, 0, 200},
                          {"size filter (none can be read)", "", nullptr, 1, 200},
                      },
                      kRuns);
    if (tree_files == 0) return;
    SyntheticRecords tree = disk_tree_records(tree_files);
    std::printf(
        "   a disk tree of %zu files and %zu folders (16 top folders, 3-8 levels, up to 2,000 "
        "files a folder), %.1f UTF-16 units a path\n",
        tree_files, tree.records.size() - tree_files,
        static_cast<double>(tree.lowered.size()) / tree.records.size() - 1);
    synthetic_queries(std::move(tree),
                      {
                          {"no hit", "zzqx-no-such-name", nullptr, 0, 200},
                          {"common hit, stop at 200", "release", nullptr, 0, 200},
                      },
                      25);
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
    const size_t tree_files = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 4000000;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (only.empty() || only == "names") synthetic_section(tree_files);
    if (only.empty() || only == "root") root_section();
    if (only.empty() || only == "content") content_section(tree);
    if (only.empty() || only == "ext") ext_section();
    return 0;
}
