// The host's file calls over a mapped drive: opens, reads, seeks, attributes, folder search.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "os/os.h"
#include "os/paths.h"
#include "temp_drive.h"
#include "test_helpers.h"

namespace kavo {
namespace {

using test::TempDrive;
using test::w;

constexpr uint32_t kShareAll = os::share::all;

// Opens an existing file for reading with every share mode; flags default to sequential scan, and
// the refusal cases pass 0 to open without it.
os::Handle open_for_read(const std::u16string& path, uint32_t flags = os::flag::sequential_scan) {
    return os::create_file(path, os::access::generic_read, kShareAll,
                           os::disposition::open_existing, flags);
}

TEST(HostFiles, ReadsAndSeeksARegularFile) {
    TempDrive drive(u'T');
    drive.write("a/b.txt", "hello world");
    os::Handle file = open_for_read(drive.engine_path("a/b.txt"));
    ASSERT_NE(file, os::invalid_handle());
    char buffer[32] = {};
    uint32_t read = 0;
    ASSERT_TRUE(os::read_file(file, buffer, 5, &read));
    EXPECT_EQ(std::string(buffer, read), "hello");
    int64_t position = -1;
    // From the end of the 11-byte "hello world", an offset of -5 lands at 6, the start of "world";
    // position starts at -1 so a call that never writes it fails the check.
    ASSERT_TRUE(os::set_file_pointer_ex(file, -5, &position, os::seek::end));
    EXPECT_EQ(position, 6);
    ASSERT_TRUE(os::read_file(file, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "world");
    // A read at the end of the file succeeds and reports zero bytes rather than failing.
    ASSERT_TRUE(os::read_file(file, buffer, sizeof buffer, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(os::close_handle(file));
}

// A read ends at the file's end as it is when read, not as the open saw it.
TEST(HostFiles, ReadsWhatTheFileHoldsAfterItsOpen) {
    TempDrive drive(u'T');
    struct Case {
        const char* name;
        const char* at_open;
        const char* at_read;
    } cases[] = {
        {"unchanged", "hello", "hello"},   {"grown", "hello", "hello world"},
        {"shrunk", "hello world", "hi"},   {"emptied", "hello", ""},
        {"grown from empty", "", "hello"}, {"empty", "", ""},
    };
    // Each case writes at_open before the open and at_read after it, on the same handle, so the
    // read must follow the file as it now is: "shrunk" opens 11 bytes and reads back only "hi".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.write("f.txt", c.at_open);
        os::Handle file = open_for_read(drive.engine_path("f.txt"));
        ASSERT_NE(file, os::invalid_handle());
        drive.write("f.txt", c.at_read);
        char buffer[32] = {};
        uint32_t read = 0;
        ASSERT_TRUE(os::read_file(file, buffer, sizeof buffer, &read));
        EXPECT_EQ(std::string(buffer, read), c.at_read);
        // The second read must find the end at the new length, whether the file grew, shrank or
        // emptied.
        ASSERT_TRUE(os::read_file(file, buffer, sizeof buffer, &read));
        EXPECT_EQ(read, 0u);
        EXPECT_TRUE(os::close_handle(file));
    }
}

TEST(HostFiles, OpenRefusals) {
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are POSIX files, and Windows answers 3 for a missing parent folder";
#else
    TempDrive drive(u'T');
    drive.mkdir("folder");
    // Makes a named pipe that only the owner may read and write.
    ASSERT_EQ(::mkfifo(drive.host_path("pipe").c_str(), 0600), 0);
    struct Case {
        const char* relative;
        uint32_t flags;
        uint32_t error;
    } cases[] = {
        {"missing.txt", 0, os::error::file_not_found},
        {"missing/x.txt", 0, os::error::file_not_found},
        {"folder", 0, os::error::access_denied},  // a folder needs backup semantics
        {"pipe", 0, os::error::access_denied},    // never opened for reading: it could block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        // Each open must fail, and the last error tells why: a missing file and a file under a
        // missing folder both give file_not_found here.
        EXPECT_EQ(open_for_read(drive.engine_path(c.relative), c.flags), os::invalid_handle());
        EXPECT_EQ(os::get_last_error(), c.error);
    }
    // Q is not the drive this test maps, so the path itself is unknown and the error is
    // path_not_found, not file_not_found.
    EXPECT_EQ(open_for_read(u"Q:\\nothing"), os::invalid_handle());
    EXPECT_EQ(os::get_last_error(), os::error::path_not_found);
#endif
}

TEST(HostFiles, FolderHandleGivesInodeAsFileIndex) {
    TempDrive drive(u'T');
    // Opening a folder needs backup_semantics, and reading attributes alone is enough for the file
    // index.
    os::Handle root =
        os::create_file(drive.engine_path(), os::access::file_read_attributes, kShareAll,
                        os::disposition::open_existing, os::flag::backup_semantics);
    ASSERT_NE(root, os::invalid_handle());
    os::FileInformation info;
    ASSERT_TRUE(os::get_file_information_by_handle(root, info));
    os::close_handle(root);
#ifndef _WIN32  // Windows has no inode to compare with
    struct stat st {};
    ASSERT_EQ(::stat(drive.host_path().c_str(), &st), 0);
    // The index joins its high and low halves into 64 bits, so high 1 and low 2 give 0x100000002,
    // which must equal the folder's inode.
    EXPECT_EQ((uint64_t{info.file_index_high} << 32) | info.file_index_low, st.st_ino);
#endif
    EXPECT_TRUE(info.attributes & os::attr::directory);
}

TEST(HostFiles, AttributesOfEntries) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links cannot be made from a Windows program under Wine";
#endif
    TempDrive drive(u'T');
    drive.write("f.txt", "12345");
    drive.write(".hidden", "");
    drive.mkdir("d");
    drive.symlink("d", "link-to-d");
    drive.symlink("f.txt", "link-to-f");
    struct Case {
        const char* relative;
        uint32_t attributes;
    } cases[] = {
        {"f.txt", os::attr::normal},
        {".hidden", os::attr::hidden},
        {"d", os::attr::directory},
        {"link-to-d", os::attr::directory | os::attr::reparse_point},
        {"link-to-f", os::attr::reparse_point},
        {"", os::attr::directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(os::get_file_attributes(drive.engine_path(c.relative)), c.attributes);
    }
    // A missing entry answers attr::invalid, with file_not_found as its reason.
    EXPECT_EQ(os::get_file_attributes(drive.engine_path("nope")), os::attr::invalid);
    EXPECT_EQ(os::get_last_error(), os::error::file_not_found);

    os::FileAttributeData data;
    ASSERT_TRUE(os::get_file_attributes_ex(drive.engine_path("f.txt"), data));
    EXPECT_EQ(data.file_size, 5u);
    // A FILETIME of this century, from the birth or change time.
    EXPECT_GT(data.creation_time, 116444736000000000u + 946684800ull * 10000000u);
    EXPECT_GE(data.last_write_time, 116444736000000000u);
}

TEST(HostFiles, FindListsAFolderWithoutDotEntries) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lists the . and .. entries of a folder";
#endif
    TempDrive drive(u'T');
    drive.write("d/one", "1");
    drive.write("d/two", "22");
    drive.mkdir("d/sub");
    drive.mkdir("empty");
    os::FindData data;
    // The pattern "d\\*" lists the folder's entries; the first one comes back in data together
    // with the search handle.
    os::Handle search = os::find_first_file_ex(drive.engine_path("d\\*"), os::FindInfoLevel::basic,
                                               data, os::find_flag::large_fetch);
    ASSERT_NE(search, os::invalid_handle());
    // A set ignores order, since the listing order is not part of what is checked.
    std::set<std::u16string> names;
    do {
        names.insert(data.name);
        if (data.name == u"two") {
            EXPECT_EQ(data.file_size, 2u);
        }
        if (data.name == u"sub") {
            EXPECT_TRUE(data.attributes & os::attr::directory);
        }
    } while (os::find_next_file(search, data));
    // find_next_file returning false ends the loop, and no_more_files tells the end of the listing
    // from a failure.
    EXPECT_EQ(os::get_last_error(), os::error::no_more_files);
    EXPECT_TRUE(os::find_close(search));
    EXPECT_EQ(names, (std::set<std::u16string>{u"one", u"two", u"sub"}));

    // An empty folder gives no first entry, hence an invalid handle with file_not_found, while a
    // missing folder below gives path_not_found.
    EXPECT_EQ(
        os::find_first_file_ex(drive.engine_path("empty\\*"), os::FindInfoLevel::basic, data, 0),
        os::invalid_handle());
    EXPECT_EQ(os::get_last_error(), os::error::file_not_found);
    EXPECT_EQ(
        os::find_first_file_ex(drive.engine_path("gone\\*"), os::FindInfoLevel::basic, data, 0),
        os::invalid_handle());
    EXPECT_EQ(os::get_last_error(), os::error::path_not_found);
}

TEST(HostPaths, MapBothWays) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows engine paths are the native paths";
#endif
    TempDrive drive(u'T');
    const std::string root = drive.host_path().string();
    struct Case {
        const char* engine;
        std::string native;
    } cases[] = {
        {"T:\\a\\b.txt", root + "/a/b.txt"},
        {"t:/a/b.txt", root + "/a/b.txt"},
        {"T:\\", root},
        {"T:", root},
        {"T:\\a\\..\\..\\..\\etc", root + "/etc"},  // ".." stops at the drive's root
        {"T:\\caf\xC3\xA9", root + "/caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        // Drive letter case does not matter, '/' and '\' both separate names, and bare "T:" maps
        // to the root just as "T:\" does; UTF-8 bytes pass through unchanged.
        const auto native = os::native_path(w(c.engine));
        ASSERT_TRUE(native.has_value());
        EXPECT_EQ(native->string(), c.native);
    }
    // Refused: an empty path, no colon, a second character other than ':', a drive-relative "T:a",
    // a drive that is not mapped, and a UNC path.
    for (const char* bad : {"", "T", "Tx\\a", "T:a", "Q:\\a", "\\\\server\\share"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(os::native_path(w(bad)).has_value());
    }
    // engine_path maps back; a host path outside every mapped root gives nullopt.
    EXPECT_EQ(os::engine_path(root + "/a/b.txt"), std::optional<std::u16string>(u"T:\\a\\b.txt"));
    EXPECT_EQ(os::engine_path(root), std::optional<std::u16string>(u"T:\\"));
    EXPECT_EQ(os::engine_path("/elsewhere/x"), std::nullopt);
}

}  // namespace
}  // namespace kavo
