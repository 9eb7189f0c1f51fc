// Previews: the extension table, the caps, what is not a file, and the encoding.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/base64.h"
#include "commands/previews.h"
#include "temp_drive.h"

namespace kavo::commands {
namespace {

namespace fs = std::filesystem;

class Previews : public testing::Test {
protected:
    std::string page(std::string_view relative) const {
        return wide_to_utf8(drive.engine_path(relative));
    }
    // A file of `size` bytes without writing them all.
    void sized(std::string_view relative, uint64_t size) const {
        drive.write(relative, "");
        fs::resize_file(drive.host_path(relative), size);
    }

    kavo::test::TempDrive drive{u'P'};
};

TEST_F(Previews, TypeFollowsTheExtensionInAnyCase) {
    struct Case {
        const char* name;
        const char* prefix;  // nullptr: not previewed
    };
    const Case cases[] = {
        {"a.PNG", "data:image/png;base64,"},
        {"a.jpg", "data:image/jpeg;base64,"},
        {"a.JpEg", "data:image/jpeg;base64,"},
        {"clip.mKv", "data:video/x-matroska;base64,"},
        {"doc.pdf", "data:application/pdf;base64,"},
        {"x.ico", "data:image/x-icon;base64,"},
        {"v.wmv", "data:video/x-ms-wmv;base64,"},
        {".png", nullptr},
        {"a.tar.gz", nullptr},
        {"a.txt", nullptr},
        {"a.", nullptr},
        {"noext", nullptr},
    };
    for (const Case& c : cases) {
        drive.write(c.name, "");
        const Result<std::string> url = load_preview_data_url(page(c.name));
        if (c.prefix) {
            ASSERT_TRUE(url.ok()) << c.name << ": " << url.error();
            EXPECT_EQ(url.value(), c.prefix) << c.name;
        } else {
            ASSERT_FALSE(url.ok()) << c.name;
            EXPECT_EQ(url.error(), "Preview not supported for this file type.") << c.name;
        }
    }
}

// The asset scheme types native paths by the same table.
TEST(PreviewTypeOfFile, FollowsTheNamesExtensionInPageAndNativePaths) {
    struct Case {
        const char* path;
        const char* mime;  // nullptr: not previewed
    };
    const Case cases[] = {
        {"/home/ana/Scan.PDF", "application/pdf"},
        {"/home/ana/clip.MkV", "video/x-matroska"},
        {"C:\\p\\a.webp", "image/webp"},
        {"/home/ana/.pdf", nullptr},
        {"/home/a.pdf/notes", nullptr},
        {"/home/ana/a.tar.gz", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<PreviewType> type = preview_type_of_file(c.path);
        EXPECT_EQ(type ? std::optional<std::string_view>(type->mime) : std::nullopt,
                  c.mime ? std::optional<std::string_view>(c.mime) : std::nullopt)
            << c.path;
    }
}

TEST_F(Previews, CapsAllowTheirSizeAndRefuseOneMore) {
    struct Case {
        const char* name;
        uint64_t size;
        bool allowed;
    };
    const Case cases[] = {
        {"i.png", 12582912, true}, {"j.png", 12582913, false}, {"d.pdf", 8388608, true},
        {"e.pdf", 8388609, false}, {"v.mp4", 20971520, true},  {"w.webm", 20971521, false},
    };
    for (const Case& c : cases) {
        sized(c.name, c.size);
        const Result<std::string> url = load_preview_data_url(page(c.name));
        if (c.allowed) {
            ASSERT_TRUE(url.ok()) << c.name << ": " << url.error();
            const size_t prefix = url.value().find(',') + 1;
            EXPECT_EQ(url.value().size() - prefix, (c.size + 2) / 3 * 4) << c.name;
        } else {
            ASSERT_FALSE(url.ok()) << c.name;
            EXPECT_EQ(url.error(),
                      "Preview skipped: file too large (" + std::to_string(c.size) + " bytes).");
        }
        fs::remove(drive.host_path(c.name));
    }
}

TEST_F(Previews, SizeIsTestedBeforeTheRead) {
    sized("locked.png", 12582913);
    sized("small.png", 10);
    fs::permissions(drive.host_path("locked.png"), fs::perms::none);
    fs::permissions(drive.host_path("small.png"), fs::perms::none);
    kavo::test::posix::PermissionsObeyed obeyed;
    EXPECT_EQ(load_preview_data_url(page("locked.png")).error(),
              "Preview skipped: file too large (12582913 bytes).");
    const Result<std::string> small = load_preview_data_url(page("small.png"));
    ASSERT_FALSE(small.ok());
    EXPECT_TRUE(small.error().starts_with("Preview read failed: ")) << small.error();
}

TEST_F(Previews, OnlyRegularFiles) {
    drive.mkdir("folder.png");
    ASSERT_EQ(mkfifo(drive.host_path("pipe.png").c_str(), 0600), 0);
    EXPECT_EQ(load_preview_data_url(page("folder.png")).error(), "Preview target is not a file.");
    EXPECT_EQ(load_preview_data_url(page("pipe.png")).error(), "Preview target is not a file.");
    EXPECT_EQ(load_preview_data_url(page("gone.png")).error(), "Preview target does not exist.");
    EXPECT_EQ(load_preview_data_url(page("a.png") + std::string("\0", 1)).error(),
              "Preview target does not exist.");
}

TEST_F(Previews, LinksAreFollowed) {
    drive.write("real.gif", "GIF89a");
    drive.symlink(drive.host_path("real.gif").string(), "link.gif");
    EXPECT_EQ(load_preview_data_url(page("link.gif")).value(), "data:image/gif;base64,R0lGODlh");
}

TEST(Base64, PadsToFourCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"\xff\xfe\xfd\xfc", "//79/A=="}};
    for (const auto& [bytes, encoded] : cases) {
        std::string out;
        base64_append(out, bytes);
        EXPECT_EQ(out, encoded);
    }
}

}  // namespace
}  // namespace kavo::commands
