#include "framework/schemes.h"

#include <gtest/gtest.h>

#include <QUrl>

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

}  // namespace
}  // namespace kavo::framework
