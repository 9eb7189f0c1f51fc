// A temporary folder served as a drive letter, removed with everything in it at the end.
//
//   kavo::test::TempDrive drive(u'T');            // served as NTFS
//   kavo::test::TempDrive fat(u'U', "FAT32");     // declared non-NTFS: raw volume access refused
//   drive.write("a/b.txt", "x");                 // parent folders are made as needed
//   drive.mkdir("d");
//   drive.engine_path("a/b.txt")                 // u"T:\\a\\b.txt"; engine_path() is u"T:\\"
//   drive.host_path("a/b.txt")                   // the file on the host
//
// Relative paths use "/" between parts. Several drives may live at once; each adds its letter to
// the drive table and takes it out again, leaving the other letters alone.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "kavo_text.h"

// ---- POSIX only: the drive table is KAVO_DRIVES, links and permissions are POSIX calls --------
#ifndef _WIN32
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace kavo::test::posix {

// KAVO_DRIVES with the letter's entry replaced by `entry` ("" takes it out).
inline void set_drive_entry(char letter, const std::string& entry) {
    const char* current = std::getenv("KAVO_DRIVES");
    std::istringstream entries(current != nullptr ? current : "");
    std::string item, result;
    while (std::getline(entries, item, ';'))
        if (!item.empty() && item[0] != letter) result += (result.empty() ? "" : ";") + item;
    if (!entry.empty()) result += (result.empty() ? "" : ";") + entry;
    if (result.empty())
        ::unsetenv("KAVO_DRIVES");
    else
        ::setenv("KAVO_DRIVES", result.c_str(), 1);
}

inline void serve(char letter, const std::filesystem::path& folder, const std::string& filesystem) {
    set_drive_entry(letter, std::string(1, letter) + "=" + folder.string() +
                                (filesystem.empty() ? "" : ":" + filesystem));
}

inline void withdraw(char letter) { set_drive_entry(letter, ""); }

// A chain of `depth` folders named `name` under folder with an empty file `bottom` in the last,
// made one level at a time so that it may go deeper than one path can name; answers the
// chain's path relative to folder.
inline std::string make_folder_chain(const std::filesystem::path& folder, const std::string& name,
                                     int depth, const std::string& bottom) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string relative;
    for (int level = 0; level < depth && fd >= 0; ++level) {
        ::mkdirat(fd, name.c_str(), 0755);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        relative += (relative.empty() ? "" : "/") + name;
    }
    if (fd >= 0) {
        const int file = ::openat(fd, bottom.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (file >= 0) ::close(file);
        ::close(fd);
    }
    return relative;
}

// While it lives, the calling thread (and threads it starts) obey file permissions even as root:
// the capabilities that override them are dropped from the effective set, and restored after.
class PermissionsObeyed {
public:
    PermissionsObeyed() { set_effective(false); }
    ~PermissionsObeyed() { set_effective(true); }
    PermissionsObeyed(const PermissionsObeyed&) = delete;
    PermissionsObeyed& operator=(const PermissionsObeyed&) = delete;

private:
    static void set_effective(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0) return;
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective =
            on ? data[0].effective | (data[0].permitted & mask) : data[0].effective & ~mask;
        ::syscall(SYS_capset, &header, data);
    }
};

}  // namespace kavo::test::posix
#endif
// ---- end of POSIX only -------------------------------------------------------------------------

// ---- Windows only: under Wine a letter is served by a link the test stage prepared ------------
#ifdef _WIN32
namespace kavo::test::win32 {

// The Windows test stage links each letter D..Y of the Wine prefix to KAVO_WINE_DRIVES\<letter>,
// a folder that does not exist yet. Serving claims the letter among the test processes that run
// in parallel (a named mutex, which a crashed holder gives up), makes the folder and defines the
// letter, so that the system lists it; withdrawing, once the folder is removed, undoes the rest.
// The file system cannot be declared: every drive is NTFS, and its raw volume does not open.
// In temp_drive_win32.cpp.
std::filesystem::path serve(char letter);
void withdraw(char letter);

}  // namespace kavo::test::win32
#endif
// ---- end of Windows only -----------------------------------------------------------------------

namespace kavo::test {

class TempDrive {
public:
    // filesystem: the name the volume reports; "" serves it as NTFS.
    explicit TempDrive(char16_t letter, std::string filesystem = "") : letter_(letter) {
#ifdef _WIN32
        (void)filesystem;
        folder_ = win32::serve(static_cast<char>(letter));
#else
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (;;) {
            folder_ = base / ("kavo-drive-" + std::string(1, static_cast<char>(letter)) + "-" +
                              std::to_string(random()));
            if (std::filesystem::create_directory(folder_)) break;
        }
        posix::serve(static_cast<char>(letter), folder_, filesystem);
#endif
    }
    ~TempDrive() {
#ifndef _WIN32
        posix::withdraw(static_cast<char>(letter_));
#endif
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        for (auto it = std::filesystem::recursive_directory_iterator(folder_, ignored);
             !ignored && it != std::filesystem::recursive_directory_iterator();
             it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder_, ignored);
#ifdef _WIN32
        win32::withdraw(static_cast<char>(letter_));  // once the folder is gone
#endif
    }
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    char16_t letter() const { return letter_; }

    std::filesystem::path host_path(std::string_view relative = "") const {
        return relative.empty() ? folder_ : folder_ / std::filesystem::path(relative);
    }

    std::u16string engine_path(std::string_view relative = "") const {
        std::u16string path{letter_, u':', u'\\'};
        for (char16_t unit : utf8_to_wide(relative)) path.push_back(unit == u'/' ? u'\\' : unit);
        return path;
    }

    void write(std::string_view relative, std::string_view content) const {
        const std::filesystem::path path = host_path(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    void mkdir(std::string_view relative) const {
        std::filesystem::create_directories(host_path(relative));
    }

    // A symbolic link at `relative` to `target` (a path as the link stores it).
    void symlink(std::string_view target, std::string_view relative) const {
        std::filesystem::create_symlink(std::filesystem::path(target), host_path(relative));
    }

private:
    char16_t letter_;
    std::filesystem::path folder_;
};

}  // namespace kavo::test

#ifndef _WIN32
#include <cstdio>
#include <vector>

namespace kavo::test::posix {

// The drive's files (and folders) as a real `find` lists them, named as the index names them.
inline std::vector<std::u16string> find_paths(const TempDrive& drive, bool include_folders) {
    const std::string command = "find '" + drive.host_path().string() + "' -mindepth 1" +
                                (include_folders ? "" : " -type f") + " -printf '%P\\n'";
    std::vector<std::u16string> paths;
    FILE* listing = ::popen(command.c_str(), "r");
    if (listing == nullptr) return paths;
    char line[4096];
    while (std::fgets(line, sizeof line, listing) != nullptr) {
        std::string relative(line);
        if (!relative.empty() && relative.back() == '\n') relative.pop_back();
        paths.push_back(drive.engine_path(relative));
    }
    ::pclose(listing);
    return paths;
}

}  // namespace kavo::test::posix
#endif
