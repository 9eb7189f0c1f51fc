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
#include <QStandardPaths>
#include <QThread>

#include "installed_apps/desktop_entry.h"

namespace kavo::apps {

namespace {

constexpr int kIconSize = 64;

// Themes first (the current one, then its parents and hicolor), then the pixmaps folders.
QIcon find_icon(const QString& name) {
    if (QDir::isAbsolutePath(name)) return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
    if (QIcon themed = QIcon::fromTheme(name); !themed.isNull()) return themed;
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
    if (source.packaged) return source.app_id;
    const std::optional<DesktopEntry> entry = read_desktop_entry(source.entry);
    if (!entry) {
        return Failure{"Failed to access the installed app shell item: '" + source.entry.string() +
                       "' is no readable desktop entry"};
    }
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
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon icon = find_icon(QString::fromStdString(name.value()));
    if (icon.isNull()) {
        return Failure{"Failed to render the installed app icon: no icon named '" + name.value() +
                       "' was found"};
    }
    const QImage image = icon.pixmap(QSize(kIconSize, kIconSize), 1.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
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
    if (QThread::currentThread() == app->thread()) return render_here(source);
    Result<std::string> result = Failure{""};
    QMetaObject::invokeMethod(
        app, [&] { result = render_here(source); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace kavo::apps
