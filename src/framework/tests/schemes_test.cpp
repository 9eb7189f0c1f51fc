#include "framework/schemes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QUrl>

#include <filesystem>
#include <fstream>

#include "temp_drive.h"

namespace kavo::framework {
namespace {

// The page names files by engine path ("C:\home\ana\a.png") or by host path, percent-encoded as
// the one segment of the URL's path.
TEST(AssetUrlPath, EnginePathsAreMappedToHostPathsAndHostPathsKept) {
    kavo::test::TempDrive drive(u'T');
    const std::string on_drive = drive.host_path("a b.png").string();
    struct Case {
        const char* name;
        QString url;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"engine path", "asset://localhost/T%3A%5Ca%20b.png", on_drive},
        {"engine path with slashes", "asset://localhost/T%3A%2Fa%20b.png", on_drive},
        {"host path", "asset://localhost/%2Fhome%2Fana%2Fa.png", "/home/ana/a.png"},
        {"engine path on no drive", "asset://localhost/Q%3A%5Ca.png", std::nullopt},
        {"another host", "asset://example.com/%2Fhome%2Fana%2Fa.png", std::nullopt},
        {"another scheme", "kavo://localhost/%2Fhome%2Fana%2Fa.png", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(asset_url_path(QUrl(c.url)), c.path) << c.name;
}

// The system's database here is a fixture of two types, one of them claiming .pdf; it is the
// only one found, as when XDG_DATA_DIRS names only the user's own folders.
TEST(AssetContentType, OwnTypesFirstThenTheSystemsThenOctetStream) {
    std::string root = testing::TempDir() + "kavo-mime-XXXXXX";
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    std::filesystem::create_directories(root + "/mime/packages");
    std::ofstream(root + "/mime/packages/fixture.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-kavo-note"><glob pattern="*.note"/></mime-type>
  <mime-type type="text/x-kavo-claim"><glob pattern="*.pdf"/></mime-type>
</mime-info>
)";
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    setenv("XDG_DATA_DIRS", root.c_str(), 1);
    const AssetTypes own = [](const std::string& path) -> std::optional<std::string> {
        if (path.ends_with(".pdf")) return "application/pdf";
        return std::nullopt;
    };
    struct Case {
        const char* path;
        const AssetTypes* own;
        const char* type;
    };
    const Case cases[] = {
        {"/home/ana/scan.pdf", &own, "application/pdf"},
        {"/home/ana/a.note", &own, "text/x-kavo-note"},
        {"/home/ana/a.unknown", &own, "application/octet-stream"},
        {"/home/ana/noext", &own, "application/octet-stream"},
        {"/home/ana/scan.pdf", nullptr, "text/x-kavo-claim"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asset_content_type(c.path, c.own ? *c.own : AssetTypes{}), c.type) << c.path;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace kavo::framework
