// The drive table (from the mount table or KAVO_DRIVES) and the one mapping between engine paths
// and host paths.
#include "drive_table.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "../paths.h"
#include "host.h"
#include "mapping.h"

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

// The table is rebuilt when KAVO_DRIVES changes and, without it, when the mount table changes
// (the kernel flags /proc/self/mountinfo for poll on every mount and unmount).
class TableCache {
public:
    std::shared_ptr<const std::vector<Drive>> get() {
        const char* value = std::getenv("KAVO_DRIVES");
        const std::optional<std::string> setting =
            value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        std::lock_guard lock(mutex_);
        if (!table_ || setting != setting_ || mounts_changed()) {
            setting_ = setting;
            const std::vector<Mount> mounts = read_mounts();
            table_ = std::make_shared<const std::vector<Drive>>(
                setting ? table_from_setting(*setting, mounts) : table_from_mounts(mounts));
        }
        return table_;
    }

private:
    bool mounts_changed() {
        if (watch_fd_ < 0) {
            watch_fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
            return true;
        }
        pollfd p{watch_fd_, POLLPRI, 0};
        if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLPRI | POLLERR)) == 0) return false;
        // Reading the file to its end acknowledges the change.
        char buffer[4096];
        ::lseek(watch_fd_, 0, SEEK_SET);
        while (::read(watch_fd_, buffer, sizeof buffer) > 0) {
        }
        return true;
    }

    std::mutex mutex_;
    std::optional<std::string> setting_;
    std::shared_ptr<const std::vector<Drive>> table_;
    int watch_fd_ = -1;
};

TableCache& cache() {
    static TableCache instance;
    return instance;
}

char16_t upper_letter(char16_t unit) {
    if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - u'a' + u'A');
    return unit;
}

}  // namespace

std::vector<Drive> drives() { return *cache().get(); }

std::optional<Drive> drive_for_letter(char16_t letter) {
    letter = upper_letter(letter);
    const auto table = cache().get();
    for (const Drive& drive : *table)
        if (drive.letter == letter) return drive;
    return std::nullopt;
}

std::string to_host_text(std::u16string_view wide) {
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    const int needed = wide_char_to_multi_byte(code_page::utf8, 0, wide.data(), length, nullptr, 0);
    std::string out(static_cast<size_t>(std::max(needed, 0)), '\0');
    if (needed > 0)
        wide_char_to_multi_byte(code_page::utf8, 0, wide.data(), length, out.data(), needed);
    return out;
}

std::u16string from_host_text(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = static_cast<int>(utf8.size());
    const int needed = multi_byte_to_wide_char(code_page::utf8, 0, utf8.data(), length, nullptr, 0);
    std::u16string out(static_cast<size_t>(std::max(needed, 0)), u'\0');
    if (needed > 0)
        multi_byte_to_wide_char(code_page::utf8, 0, utf8.data(), length, out.data(), needed);
    return out;
}

std::optional<HostPath> resolve_engine_path(std::u16string_view engine_path) {
    const auto is_separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    if (engine_path.size() < 2 || engine_path[1] != u':' ||
        (engine_path.size() > 2 && !is_separator(engine_path[2]))) {
        set_last_error_code(error::path_not_found);
        return std::nullopt;
    }
    std::optional<Drive> drive = drive_for_letter(engine_path[0]);
    if (!drive) {
        set_last_error_code(error::path_not_found);
        return std::nullopt;
    }
    std::vector<std::u16string_view> parts;
    size_t i = 2;
    while (i < engine_path.size()) {
        while (i < engine_path.size() && is_separator(engine_path[i])) ++i;
        size_t end = i;
        while (end < engine_path.size() && !is_separator(engine_path[end])) ++end;
        const std::u16string_view part = engine_path.substr(i, end - i);
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        i = end;
    }
    HostPath out{std::move(*drive), {}, parts.empty()};
    out.path = out.drive.folder;
    for (const std::u16string_view part : parts) {
        if (out.path.back() != '/') out.path += '/';
        out.path += to_host_text(part);
    }
    return out;
}

}  // namespace kavo::os::host

namespace kavo::os {

std::optional<std::filesystem::path> native_path(std::u16string_view engine_path) {
    auto resolved = host::resolve_engine_path(engine_path);
    if (!resolved) return std::nullopt;
    return std::filesystem::path(std::move(resolved->path));
}

std::optional<std::u16string> engine_path(const std::filesystem::path& native) {
    if (!native.is_absolute()) return std::nullopt;
    const std::string path = native.lexically_normal().string();
    // The drive whose folder holds the path most closely.
    const std::vector<host::Drive>& table = host::drives();
    const host::Drive* best = nullptr;
    for (const host::Drive& drive : table) {
        const bool holds = drive.folder == "/" || path == drive.folder ||
                           (path.compare(0, drive.folder.size(), drive.folder) == 0 &&
                            path.size() > drive.folder.size() && path[drive.folder.size()] == '/');
        if (holds && (best == nullptr || drive.folder.size() > best->folder.size())) best = &drive;
    }
    if (best == nullptr) return std::nullopt;
    std::string rest = path.substr(best->folder == "/" ? 1 : best->folder.size());
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::u16string out{best->letter, u':', u'\\'};
    for (char16_t unit : host::from_host_text(rest)) out.push_back(unit == u'/' ? u'\\' : unit);
    return out;
}

}  // namespace kavo::os
