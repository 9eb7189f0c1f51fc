// Icons from a fixture icon theme and pixmaps folder: which file an entry's Icon key finds, at
// what size, encoded as 8-bit RGBA PNG; and the failures of entries that name none.
#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "installed_apps/qt/qt_app_icons.h"

namespace kavo::apps {
namespace {

namespace fs = std::filesystem;

// Fills a square PNG with one colour, so the centre pixel of a render shows which file the lookup
// found. A failed ASSERT returns only from this helper.
void save_png(const fs::path& file, int size, QColor color) {
    fs::create_directories(file.parent_path());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before
// anything reads the file.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class QtIcons : public testing::Test {
protected:
    // Builds one hicolor theme with Fixed 48 and 256 px folders and a Scalable 16 to 512 px
    // folder. It also adds a pixmaps icon and a file outside both.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const fs::path theme = root / "icons" / "hicolor";
        // The Scalable folder declares Size 64, so kavo-vector fits the 64 px request exactly.
        write(theme / "index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,256x256/apps,scalable/apps\n\n"
              "[48x48/apps]\nSize=48\nType=Fixed\n\n[256x256/apps]\nSize=256\nType=Fixed\n\n"
              "[scalable/apps]\nSize=64\nMinSize=16\nMaxSize=512\nType=Scalable\n");
        // kavo-red exists only at 48 px. No folder that holds it fits 64, so it is the nearest
        // file, at distance 16. It is drawn at 48 px because QIcon does not scale it up.
        save_png(theme / "48x48/apps/kavo-red.png", 48, Qt::red);
        // kavo-big exists only at 256 px, at distance 192. It is drawn scaled down to 64 px.
        save_png(theme / "256x256/apps/kavo-big.png", 256, Qt::blue);
        // Named after an app id, for the packaged-app test.
        save_png(theme / "48x48/apps/org.x.Paint.png", 48, Qt::green);
        write(theme / "scalable/apps/kavo-vector.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<rect width='16' height='16' fill='#ffff00'/></svg>");
        // Found only through the pixmaps fallback, at root/pixmaps.
        save_png(root / "pixmaps/kavo-legacy.png", 16, Qt::cyan);
        save_png(root / "elsewhere/own.png", 32, Qt::magenta);
        // The theme search paths point only at the fixture, and with hicolor as the desktop's
        // theme, the common themes searched first have no index here.
        QIcon::setThemeSearchPaths({QString::fromStdString((root / "icons").string())});
        QIcon::setThemeName("hicolor");
        // QStandardPaths reads XDG_DATA_DIRS for GenericDataLocation, which is how root/pixmaps
        // becomes a pixmaps folder for the lookup.
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(root.string()));
    }
    void TearDown() override { qunsetenv("XDG_DATA_DIRS"); }

    // Writes a minimal application entry under root/applications with the extra keys appended.
    // Calling it again with the same name overwrites the entry.
    fs::path entry(const std::string& name, const std::string& keys) {
        const fs::path file = root / "applications" / (name + ".desktop");
        write(file, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=x\n" + keys);
        return file;
    }

    QTemporaryDir dir;
    fs::path root{dir.path().toStdString()};
    QtAppIconRenderer renderer;
};

struct Png {
    uint32_t width = 0, height = 0;
    uint8_t bit_depth = 0, colour_type = 0;
};

// Reads the IHDR fields of a PNG. The 8-byte signature comes first, then the chunk type at offset
// 12, big-endian width at 16 and height at 20, bit depth at 24 and colour type at 25. 33 bytes is
// the signature plus the whole IHDR chunk. Anything shorter or laid out differently yields zeros,
// which fails the size checks.
Png header_of(const std::string& png) {
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    if (png.size() < 33 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        png.compare(12, 4, "IHDR")) {
        return {};
    }
    return {be32(16), be32(20), uint8_t(png[24]), uint8_t(png[25])};
}

TEST_F(QtIcons, EntriesFindTheirIcons) {
    const struct {
        const char* name;
        std::string icon_key;
        int size;
        QColor colour;
    } cases[] = {
        {"themed", "Icon=kavo-red\n", 48, Qt::red},
        {"larger_is_scaled_down", "Icon=kavo-big\n", 64, Qt::blue},
        {"scalable_svg", "Icon=kavo-vector\n", 64, Qt::yellow},
        {"pixmaps_folder", "Icon=kavo-legacy\n", 16, Qt::cyan},
        {"pixmaps_with_extension", "Icon=kavo-legacy.png\n", 16, Qt::cyan},
        {"absolute_file", "Icon=" + (root / "elsewhere/own.png").string() + "\n", 32, Qt::magenta},
    };
    // Expected sizes follow the lookup. An exact Scalable fit gives 64 px, and a larger Fixed file
    // is scaled down to 64 px. A smaller file keeps its own size: 48 px for kavo-red, 16 px for
    // the pixmap, 32 px for the absolute file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        commands::AppIconSource source;
        source.entry = entry(c.name, c.icon_key);
        Result<std::string> png = renderer.render_png(source);
        ASSERT_TRUE(png) << png.error();
        const Png header = header_of(png.value());
        EXPECT_EQ(header.width, uint32_t(c.size));
        EXPECT_EQ(header.height, uint32_t(c.size));
        EXPECT_EQ(header.bit_depth, 8);
        // Colour type 6 at bit depth 8 is 8-bit RGBA, which follows from the ARGB32 conversion
        // before encoding.
        EXPECT_EQ(header.colour_type, 6);  // RGBA
        QImage image;
        ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(png.value()), "PNG"));
        EXPECT_EQ(image.pixelColor(c.size / 2, c.size / 2), c.colour);
    }
}

// No desktop entry is involved: the app id is looked up as an icon name and finds the green 48 px
// file, whose centre is (24, 24).
TEST_F(QtIcons, APackagedAppIsDrawnFromItsId) {
    commands::AppIconSource source;
    source.packaged = true;
    source.app_id = "org.x.Paint";
    Result<std::string> png = renderer.render_png(source);
    ASSERT_TRUE(png) << png.error();
    QImage image;
    ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(png.value()), "PNG"));
    EXPECT_EQ(image.pixelColor(24, 24), QColor(Qt::green));
}

// The desktop's theme and what it inherits, then the common installed themes (whose own
// inheritance of hicolor waits for the end), then hicolor, then the pixmaps folders.
TEST_F(QtIcons, ThemesAreSearchedInTheDesktopsOrder) {
    // Desk inherits Base, which inherits hicolor. Adwaita and breeze, two of the common themes,
    // each inherit hicolor directly.
    const fs::path icons = root / "icons";
    auto theme = [&](const std::string& name, const std::string& inherits) {
        write(icons / name / "index.theme",
              "[Icon Theme]\nName=" + name + "\nInherits=" + inherits +
                  "\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    };
    theme("Desk", "Base");
    theme("Base", "hicolor");
    theme("Adwaita", "hicolor");
    theme("breeze", "hicolor");
    // Each icon is placed in two locations. The colour of the render shows which location the
    // search reached first.
    const struct {
        const char* icon;
        std::vector<std::pair<std::string, QColor>> held;  // theme ("pixmaps") and colour
    } icons_held[] = {
        {"kavo-own", {{"Desk", Qt::red}, {"Base", Qt::blue}}},
        {"kavo-inherited", {{"Base", Qt::blue}, {"Adwaita", Qt::green}}},
        {"kavo-common", {{"Adwaita", Qt::green}, {"hicolor", Qt::black}}},
        {"kavo-second-common", {{"breeze", Qt::cyan}, {"hicolor", Qt::black}}},
        {"kavo-last", {{"hicolor", Qt::black}, {"pixmaps", Qt::magenta}}},
    };
    for (const auto& held : icons_held) {
        for (const auto& [where, colour] : held.held) {
            save_png(where == "pixmaps"
                         ? root / "pixmaps" / (std::string(held.icon) + ".png")
                         : icons / where / "48x48/apps" / (std::string(held.icon) + ".png"),
                     48, colour);
        }
    }
    // With no desktop theme, only the common themes and then hicolor are searched. kavo-own lives
    // only in Desk, Base and nowhere else searched, so it fails. kavo-inherited is found green in
    // Adwaita, because Base is never reached. Setting hicolor as the desktop's theme is dropped
    // from the front of the order, so breeze's cyan still wins.
    const struct {
        const char* desktop_theme;
        const char* icon;
        std::optional<QColor> colour;  // nullopt: not found
    } cases[] = {
        {"Desk", "kavo-own", QColor(Qt::red)},
        {"Desk", "kavo-inherited", QColor(Qt::blue)},
        {"Desk", "kavo-common", QColor(Qt::green)},
        {"", "kavo-own", std::nullopt},
        {"", "kavo-inherited", QColor(Qt::green)},
        {"", "kavo-common", QColor(Qt::green)},
        {"", "kavo-second-common", QColor(Qt::cyan)},
        {"hicolor", "kavo-second-common", QColor(Qt::cyan)},
        {"", "kavo-last", QColor(Qt::black)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.desktop_theme) + " " + c.icon);
        // The theme name is changed per case. Each render builds a new IconThemes, which reads the
        // current name.
        QIcon::setThemeName(c.desktop_theme);
        commands::AppIconSource source;
        source.entry = entry(c.icon, std::string("Icon=") + c.icon + "\n");
        Result<std::string> png = renderer.render_png(source);
        // A case with no colour expects the render to fail.
        if (!c.colour) {
            EXPECT_FALSE(png);
            continue;
        }
        ASSERT_TRUE(png) << png.error();
        QImage image;
        ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(png.value()), "PNG"));
        EXPECT_EQ(image.pixelColor(24, 24), *c.colour);
    }
}

// Each case checks only the start of the message. A missing absolute file yields a null QIcon, so
// it fails with the same "no icon named" message as an unknown theme icon.
TEST_F(QtIcons, EntriesWithoutAnIconFail) {
    const struct {
        const char* name;
        fs::path entry;
        std::string expected_start;
    } cases[] = {
        {"no_entry", root / "applications/absent.desktop",
         "Failed to access the installed app shell item: "},
        {"no_icon_key", entry("plain", ""), "Failed to read the installed app icon provider: "},
        {"blank_icon_key", entry("blank", "Icon= \n"),
         "Failed to read the installed app icon provider: "},
        {"unknown_icon", entry("unknown", "Icon=kavo-no-such-icon\n"),
         "Failed to render the installed app icon: no icon named 'kavo-no-such-icon'"},
        {"absolute_file_missing", entry("gone", "Icon=" + (root / "gone.png").string() + "\n"),
         "Failed to render the installed app icon: "},
    };
    // Every case must fail. starts_with on std::string needs C++20.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        commands::AppIconSource source;
        source.entry = c.entry;
        Result<std::string> png = renderer.render_png(source);
        ASSERT_FALSE(png);
        EXPECT_TRUE(png.error().starts_with(c.expected_start)) << png.error();
    }
}

}  // namespace
}  // namespace kavo::apps
