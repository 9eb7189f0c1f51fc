// Drives and the Recycle Bin under Wine: a temporary drive is listed as Wine reports it, and the
// shell moves deleted items into the XDG trash of Wine's start.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "include/kavo_engine.h"
#include "temp_drive.h"

namespace kavo {
namespace {

// The trash's files folder, reached through Z:, which is / under Wine.
std::filesystem::path trash_files() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data == nullptr) return {};
    std::string path = std::string("Z:") + data + "/Trash/files";
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Under Wine only C:'s raw volume opens; a temporary drive is walked like Z:.
TEST(WindowsDrives, ATemporaryDriveIsListedAsNtfsThatDoesNotOpenRaw) {
    test::TempDrive drive(u'M');
    char* json = kavo_list_drives_json();
    ASSERT_NE(json, nullptr) << kavo_last_error();
    const std::string listing = json;
    kavo_free_string(json);
    for (const char* entry :
         {"{\"letter\":\"C\",\"path\":\"C:\\\\\",\"filesystem\":\"NTFS\",\"driveType\":\"fixed\","
          "\"isNtfs\":true,\"canOpenVolume\":true}",
          "{\"letter\":\"M\",\"path\":\"M:\\\\\",\"filesystem\":\"NTFS\",\"driveType\":\"fixed\","
          "\"isNtfs\":true,\"canOpenVolume\":false}"})
        EXPECT_NE(listing.find(entry), std::string::npos) << entry << "\n" << listing;
}

TEST(WindowsDelete, RecycleBinTakesFilesAndFoldersWithTheirContents) {
    const std::filesystem::path trash = trash_files();
    ASSERT_FALSE(trash.empty()) << "XDG_DATA_HOME is not set";
    test::TempDrive drive(u'W');
    drive.write("kavo-recycled.txt", "file");
    drive.write("kavo-recycled-folder/inner.txt", "inner");
    for (const char* relative : {"kavo-recycled.txt", "kavo-recycled-folder"}) {
        SCOPED_TRACE(relative);
        const std::string path = "W:\\" + std::string(relative);
        ASSERT_TRUE(kavo_delete_path(path.c_str(), true)) << kavo_last_error();
        EXPECT_STREQ(kavo_last_error(), "");
        EXPECT_FALSE(std::filesystem::exists(drive.host_path(relative)));
    }
    EXPECT_EQ(read_text(trash / "kavo-recycled.txt"), "file");
    EXPECT_EQ(read_text(trash / "kavo-recycled-folder" / "inner.txt"), "inner");
}

}  // namespace
}  // namespace kavo
#endif
