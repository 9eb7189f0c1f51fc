/*
 * Turns an installed app's icon source into PNG bytes. A Flatpak app id, or a desktop entry's Icon
 * value, is resolved to a file in one of three ways: as an absolute path, by a freedesktop.org
 * icon-theme lookup, or in a pixmaps folder. The file is loaded as a QIcon, drawn at 64 px and
 * encoded with QImageWriter. Theme index files are read through QSettings and cached in an
 * IconThemes object that is built fresh for each lookup, so nothing carries over between renders.
 * render_png needs a QGuiApplication and, when called off its thread, runs the work there with a
 * blocking queued call.
 */
#include "installed_apps/qt/qt_app_icons.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "installed_apps/desktop_entry.h"

namespace kavo::apps {

namespace {

// Serves as both the size asked of the theme lookup and the size the pixmap is drawn at.
constexpr int kIconSize = 64;

// Searched after the desktop's own theme: the themes a session without one most likely has.
const QStringList kCommonThemes = {"Adwaita", "breeze", "gnome", "oxygen", "Tango"};
const QString kHicolor = QStringLiteral("hicolor");

// One folder of an icon theme, as its index.theme describes it.
struct ThemeFolder {
    QString path;
    // Threshold defaults to 2, the same default folders_of applies when the key is missing.
    int size = 0, min_size = 0, max_size = 0, threshold = 2;
    QString type;
};

// How far a folder's icons are from the size wanted; 0 when they fit it.
int size_distance(const ThemeFolder& folder, int size) {
    // Any Type other than Fixed or Scalable is measured as Threshold. For example, asking for 64:
    // a Threshold folder with Size 48 fits 46 to 50 and gives 64-48-2 = 14; a Fixed folder with
    // Size 256 gives 192; a Scalable folder spanning 16 to 512 gives 0.
    if (folder.type == "Fixed") return std::abs(folder.size - size);
    if (folder.type == "Scalable") {
        if (size < folder.min_size) return folder.min_size - size;
        if (size > folder.max_size) return size - folder.max_size;
        return 0;
    }
    if (size < folder.size - folder.threshold) return folder.size - folder.threshold - size;
    if (size > folder.size + folder.threshold) return size - folder.size - folder.threshold;
    return 0;
}

// The icon themes installed under the theme search paths, searched as freedesktop.org icon
// themes are: a theme's index.theme from the first base folder that has one, its icons from
// every base folder.
class IconThemes {
public:
    // The search paths are read once, when the object is built.
    IconThemes() : bases_(QIcon::themeSearchPaths()) {}

    // The desktop's theme and what it inherits, the common installed themes and theirs, then
    // hicolor; nothing when no theme has the icon.
    QString find(const QString& icon, int size) {
        QStringList order;
        const QString desktop = QIcon::themeName();
        if (!desktop.isEmpty() && desktop != kHicolor) order << desktop;
        // If the desktop theme is itself one of the common themes, visited_ skips it the second
        // time. visited_ also makes a theme inherited by several others be searched only once per
        // lookup.
        order << kCommonThemes;
        for (const QString& theme : order) {
            if (QString file = find_inherited(icon, size, theme); !file.isEmpty()) return file;
        }
        return lookup(icon, size, kHicolor);
    }

private:
    // The theme, then the themes it inherits, depth first; hicolor is left to the end.
    QString find_inherited(const QString& icon, int size, const QString& theme) {
        // hicolor is refused here so that it is searched exactly once, last. insert().second is
        // false for a theme already searched in this lookup, which also stops inheritance cycles.
        if (theme == kHicolor || !visited_.insert(theme).second) return {};
        if (QString file = lookup(icon, size, theme); !file.isEmpty()) return file;
        // QSettings in IniFormat reads a comma-separated Inherits value as a string list. Each
        // name is trimmed because of spaces after the commas.
        for (const QString& parent : index_of(theme).value("Icon Theme/Inherits").toStringList()) {
            if (QString file = find_inherited(icon, size, parent.trimmed()); !file.isEmpty()) {
                return file;
            }
        }
        return {};
    }

    // A folder that fits the size, else the closest one.
    QString lookup(const QString& icon, int size, const QString& theme) {
        const std::vector<ThemeFolder> folders = folders_of(theme);
        QString closest;
        int closest_distance = std::numeric_limits<int>::max();
        for (const ThemeFolder& folder : folders) {
            const int distance = size_distance(folder, size);
            // A folder is tried only when it is strictly closer than the best so far. So when two
            // folders are equally close, the one earlier in Directories keeps its file. An exact
            // fit returns the first base and extension that has the file.
            if (distance >= closest_distance) continue;
            for (const QString& base : bases_) {
                for (const char* extension : {".png", ".svg", ".xpm"}) {
                    const QString file =
                        base + "/" + theme + "/" + folder.path + "/" + icon + extension;
                    if (!QFileInfo(file).isFile()) continue;
                    if (distance == 0) return file;
                    closest = file;
                    closest_distance = distance;
                }
            }
        }
        return closest;
    }

    QSettings& index_of(const QString& theme) {
        auto it = indexes_.find(theme);
        // The first base that holds theme/index.theme supplies it. Each theme's index is parsed at
        // most once per IconThemes object. When no base has one, the QSettings is built with an
        // empty file name.
        if (it == indexes_.end()) {
            QString file;
            for (const QString& base : bases_) {
                if (QFileInfo(base + "/" + theme + "/index.theme").isFile()) {
                    file = base + "/" + theme + "/index.theme";
                    break;
                }
            }
            it = indexes_.emplace(theme, std::make_unique<QSettings>(file, QSettings::IniFormat))
                     .first;
        }
        return *it->second;
    }

    std::vector<ThemeFolder> folders_of(const QString& theme) {
        QSettings& index = index_of(theme);
        std::vector<ThemeFolder> folders;
        for (const QString& path : index.value("Icon Theme/Directories").toStringList()) {
            ThemeFolder folder;
            folder.path = path.trimmed();
            // Each folder's own section is read as a group. MinSize and MaxSize default to Size,
            // and Type defaults to Threshold.
            index.beginGroup(folder.path);
            folder.size = index.value("Size").toInt();
            folder.min_size = index.value("MinSize", folder.size).toInt();
            folder.max_size = index.value("MaxSize", folder.size).toInt();
            folder.threshold = index.value("Threshold", 2).toInt();
            folder.type = index.value("Type", "Threshold").toString();
            index.endGroup();
            // A missing or non-numeric Size reads as 0, and the folder is skipped.
            if (folder.size > 0) folders.push_back(folder);
        }
        return folders;
    }

    const QStringList bases_;
    std::set<QString> visited_;
    std::map<QString, std::unique_ptr<QSettings>> indexes_;
};

// The themes first, then the pixmaps folders.
QIcon find_icon(const QString& name) {
    // An absolute name bypasses both the themes and the pixmaps folders; it only has to be an
    // existing file.
    if (QDir::isAbsolutePath(name)) return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
    // A fresh IconThemes per icon starts with an empty visited_ set and reads the current theme
    // name.
    if (const QString file = IconThemes().find(name, kIconSize); !file.isEmpty()) {
        return QIcon(file);
    }
    // The name is tried as given first, so Icon=kavo-legacy.png is found as is, then with each
    // extension. The first data folder holding a match wins.
    const QStringList candidates = {name, name + ".png", name + ".svg", name + ".xpm"};
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        for (const QString& candidate : candidates) {
            const QString file = dir + "/pixmaps/" + candidate;
            if (QFileInfo(file).isFile()) return QIcon(file);
        }
    }
    return QIcon();
}

Result<std::string> icon_name_of(const commands::AppIconSource& source) {
    // A packaged app's id is used directly as the icon name.
    if (source.packaged) return source.app_id;
    const std::optional<DesktopEntry> entry = read_desktop_entry(source.entry);
    if (!entry) {
        return Failure{"Failed to access the installed app shell item: '" + source.entry.string() +
                       "' is no readable desktop entry"};
    }
    // An entry with no Icon key reads as empty and fails the same way as a blank key.
    const std::string icon = entry->text("Icon").value_or("");
    if (icon.empty()) {
        return Failure{
            "Failed to read the installed app icon provider: the desktop entry names no icon"};
    }
    return icon;
}

Result<std::string> render_here(const commands::AppIconSource& source) {
    Result<std::string> name = icon_name_of(source);
    if (!name) return name;
    const QIcon icon = find_icon(QString::fromStdString(name.value()));
    if (icon.isNull()) {
        return Failure{"Failed to render the installed app icon: no icon named '" + name.value() +
                       "' was found"};
    }
    // The device pixel ratio of 1.0 keeps the result at 64 px whatever the screen scale is. QIcon
    // does not scale a smaller file up, so a 16 px pixmap stays 16 px. Converting to ARGB32 gives
    // the PNG writer an image with alpha.
    const QImage image = icon.pixmap(QSize(kIconSize, kIconSize), 1.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    // A null pixmap converts to an empty image, which is caught here.
    if (image.width() <= 0 || image.height() <= 0) {
        return Failure{"Installed app icon returned invalid dimensions."};
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return Failure{"Failed to encode installed app icon: " +
                       writer.errorString().toStdString()};
    }
    return buffer.data().toStdString();
}

}  // namespace

Result<std::string> QtAppIconRenderer::render_png(const commands::AppIconSource& source) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app)) {
        return Failure{
            "Failed to render the installed app icon: no graphical application is running"};
    }
    // Already on the application's thread: the work runs directly, because a blocking queued call
    // to one's own thread would never return.
    if (QThread::currentThread() == app->thread()) return render_here(source);
    Result<std::string> result = Failure{""};
    // The blocking connection waits until the lambda has run on the application's thread, so
    // result and source, captured by reference, are still alive when it runs.
    QMetaObject::invokeMethod(
        app, [&] { result = render_here(source); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace kavo::apps
