// The drive table, from the mount table or KAVO_DRIVES.
#include "drive_table.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "host.h"

namespace kavo::os::host {
namespace {

struct Mount {
    dev_t device = 0;
    std::string root;  // the folder of the filesystem mounted here ("/" unless a bind mount)
    std::string point;
    std::string type;
};

// Mount-table fields escape blanks, tabs, line breaks and backslashes as three octal digits.
std::string unescape_mount_field(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](size_t at) {
            return at < field.size() && field[at] >= '0' && field[at] <= '7';
        };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                            (field[i + 3] - '0')));
            i += 3;
            continue;
        }
        out.push_back(field[i]);
    }
    return out;
}

std::vector<Mount> read_mounts() {
    std::vector<Mount> mounts;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, major_minor, root, point, field;
        fields >> id >> parent >> major_minor >> root >> point;
        while (fields >> field && field != "-") {
        }
        Mount mount;
        fields >> mount.type;
        unsigned major = 0, minor = 0;
        if (std::sscanf(major_minor.c_str(), "%u:%u", &major, &minor) != 2) continue;
        mount.device = makedev(major, minor);
        mount.root = unescape_mount_field(root);
        mount.point = unescape_mount_field(point);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

// Kernel interfaces, package images and container layers: mounted, but no drive of the user's.
bool is_pseudo_filesystem(const std::string& type) {
    static const char* const kPseudo[] = {
        "proc",     "sysfs",       "cgroup",    "cgroup2",         "devpts",
        "devtmpfs", "mqueue",      "debugfs",   "tracefs",         "securityfs",
        "pstore",   "bpf",         "configfs",  "fusectl",         "hugetlbfs",
        "autofs",   "binfmt_misc", "efivarfs",  "rpc_pipefs",      "nsfs",
        "overlay",  "squashfs",    "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal"};
    return std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo);
}

bool is_under(const std::string& path, const char* top) {
    const size_t n = std::char_traits<char>::length(top);
    return path.compare(0, n, top) == 0 && (path.size() == n || path[n] == '/');
}

uint32_t type_for(const std::string& host_type) {
    static const char* const kNetwork[] = {"nfs", "nfs4", "cifs",      "smb3", "smbfs",     "ncpfs",
                                           "afs", "ceph", "glusterfs", "9p",   "fuse.sshfs"};
    if (std::find(std::begin(kNetwork), std::end(kNetwork), host_type) != std::end(kNetwork))
        return drive_type::remote;
    if (host_type == "iso9660" || host_type == "udf") return drive_type::cdrom;
    if (host_type == "tmpfs" || host_type == "ramfs") return drive_type::ramdisk;
    return drive_type::fixed;
}

// "/a//b/./c/" -> "/a/b/c"; ".." is kept out of the folder by refusing it.
std::optional<std::string> clean_folder(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return std::nullopt;
    std::string out;
    size_t i = 0;
    while (i < folder.size()) {
        while (i < folder.size() && folder[i] == '/') ++i;
        const size_t end = std::min(folder.find('/', i), folder.size());
        const std::string part = folder.substr(i, end - i);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") out += "/" + part;
        i = end;
    }
    return out.empty() ? "/" : out;
}

Drive make_drive(char16_t letter, std::string folder, std::string filesystem,
                 const std::vector<Mount>& mounts) {
    Drive drive;
    drive.letter = letter;
    drive.folder = std::move(folder);
    drive.filesystem = filesystem.empty() ? "NTFS" : std::move(filesystem);
    struct stat st {};
    if (::stat(drive.folder.c_str(), &st) == 0) {
        drive.device = st.st_dev;
        // The last mount of a device is the one in effect.
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
            if (it->device == st.st_dev) {
                drive.host_type = it->type;
                break;
            }
    }
    drive.type = type_for(drive.host_type);
    return drive;
}

std::vector<Drive> table_from_mounts(const std::vector<Mount>& mounts) {
    std::vector<Drive> table;
    const auto root =
        std::find_if(mounts.rbegin(), mounts.rend(), [](const Mount& m) { return m.point == "/"; });
    if (root != mounts.rend()) table.push_back(make_drive(u'C', "/", "", mounts));
    std::vector<std::pair<dev_t, std::string>> seen;
    char16_t next = u'D';
    for (const Mount& mount : mounts) {
        if (next > u'Z') break;
        if (mount.point == "/" || is_pseudo_filesystem(mount.type)) continue;
        if (is_under(mount.point, "/proc") || is_under(mount.point, "/sys") ||
            is_under(mount.point, "/dev"))
            continue;
        // The same filesystem folder mounted twice is one drive.
        const std::pair<dev_t, std::string> key{mount.device, mount.root};
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        struct stat st {};
        if (::stat(mount.point.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        seen.push_back(key);
        table.push_back(make_drive(next++, mount.point, "", mounts));
    }
    return table;
}

// "C=/;D=/srv/data;E=/media/usb:FAT32"; entries that do not parse are left out.
std::vector<Drive> table_from_setting(const std::string& setting,
                                      const std::vector<Mount>& mounts) {
    std::vector<Drive> table;
    std::istringstream entries(setting);
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        if (entry.size() < 3 || entry[1] != '=') continue;
        char letter = entry[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z') continue;
        std::string folder = entry.substr(2), filesystem;
        const size_t colon = folder.rfind(':');
        if (colon != std::string::npos && folder.find('/', colon) == std::string::npos) {
            filesystem = folder.substr(colon + 1);
            folder.resize(colon);
        }
        const auto clean = clean_folder(folder);
        if (!clean) continue;
        const auto same = std::find_if(table.begin(), table.end(),
                                       [&](const Drive& d) { return d.letter == letter; });
        if (same != table.end()) table.erase(same);
        table.push_back(make_drive(static_cast<char16_t>(letter), *clean, filesystem, mounts));
    }
    return table;
}

// The table is rebuilt when KAVO_DRIVES changes and, without it, when the mount table changes.
// A watcher thread counts mount-table changes (the kernel flags /proc/self/mountinfo for poll on
// every mount and unmount); each thread keeps the table it last saw with that count, so the
// common call compares a counter and the KAVO_DRIVES text and takes no lock.
class TableCache {
public:
    const std::vector<Drive>& get() {
        const char* value = std::getenv("KAVO_DRIVES");
        View& view = thread_view();
        if (view.table && watching_.load(std::memory_order_acquire) &&
            view.version == changes_.load(std::memory_order_acquire) &&
            same_setting(view.setting, value))
            return *view.table;
        refresh(view, value);
        return *view.table;
    }

private:
    struct View {
        uint64_t version = 0;
        std::optional<std::string> setting;
        std::shared_ptr<const std::vector<Drive>> table;
    };

    static View& thread_view() {
        thread_local View view;
        return view;
    }

    static bool same_setting(const std::optional<std::string>& setting, const char* value) {
        return value == nullptr ? !setting : setting && *setting == value;
    }

    void refresh(View& view, const char* value) {
        std::lock_guard lock(mutex_);
        if (!started_) start_watching();
        // Without a watcher the mount table is polled on every call, as a fallback.
        if (!watching_.load(std::memory_order_acquire) && poll_changed(watch_fd_))
            changes_.fetch_add(1, std::memory_order_acq_rel);
        const uint64_t version = changes_.load(std::memory_order_acquire);
        if (!table_ || !same_setting(setting_, value) || built_at_ != version) {
            setting_ = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            const std::vector<Mount> mounts = read_mounts();
            table_ = std::make_shared<const std::vector<Drive>>(
                setting_ ? table_from_setting(*setting_, mounts) : table_from_mounts(mounts));
            built_at_ = version;
        }
        view.version = built_at_;
        view.setting = setting_;
        view.table = table_;
    }

    // Reading the file to its end acknowledges a change (a poll also reports each one once).
    static void acknowledge(int fd) {
        char buffer[4096];
        ::lseek(fd, 0, SEEK_SET);
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    }

    static bool poll_changed(int fd) {
        if (fd < 0) return true;
        pollfd p{fd, POLLPRI, 0};
        if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLPRI | POLLERR)) == 0) return false;
        acknowledge(fd);
        return true;
    }

    // Opened before the first table is read, so no change after that read goes unseen.
    void start_watching() {
        started_ = true;
        watch_fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (watch_fd_ < 0) return;
        try {
            std::thread([this] { watch(); }).detach();
            watching_.store(true, std::memory_order_release);
        } catch (const std::system_error&) {
            // No thread: every call polls.
        }
    }

    void watch() {
        while (true) {
            pollfd p{watch_fd_, POLLPRI, 0};
            const int ready = ::poll(&p, 1, -1);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || (p.revents & (POLLPRI | POLLERR)) == 0) break;
            acknowledge(watch_fd_);
            changes_.fetch_add(1, std::memory_order_acq_rel);
        }
        // The fallback takes over: the next calls poll for themselves.
        watching_.store(false, std::memory_order_release);
    }

    std::atomic<uint64_t> changes_{0};
    std::atomic<bool> watching_{false};
    std::mutex mutex_;  // the fields below
    bool started_ = false;
    int watch_fd_ = -1;
    std::optional<std::string> setting_;
    std::shared_ptr<const std::vector<Drive>> table_;
    uint64_t built_at_ = 0;
};

// Never destroyed: the watcher thread may outlive static destruction at exit.
TableCache& cache() {
    static TableCache* const instance = new TableCache;
    return *instance;
}

char16_t upper_letter(char16_t unit) {
    if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - u'a' + u'A');
    return unit;
}

}  // namespace

const std::vector<Drive>& current_drives() { return cache().get(); }

std::vector<Drive> drives() { return cache().get(); }

const Drive* find_drive(const std::vector<Drive>& table, char16_t letter) {
    letter = upper_letter(letter);
    for (const Drive& drive : table)
        if (drive.letter == letter) return &drive;
    return nullptr;
}

std::optional<Drive> drive_for_letter(char16_t letter) {
    const Drive* drive = find_drive(cache().get(), letter);
    return drive != nullptr ? std::optional<Drive>(*drive) : std::nullopt;
}

}  // namespace kavo::os::host
