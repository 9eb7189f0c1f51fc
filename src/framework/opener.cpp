#include "framework/opener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kavo::framework {

bool Opener::url_in_scope(const std::string& url) const {
    QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    return parsed.isValid() && url_schemes_.contains(parsed.scheme().toLower().toStdString());
}

Result<> Opener::open_url(const std::string& url) const {
    if (!url_in_scope(url)) return Failure{"The URL is not allowed to be opened: " + url};
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) {
        return Failure{"No application could open " + url};
    }
    return {};
}

Result<> Opener::open_path(const std::string& path) const {
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) return Failure{"The path does not exist: " + path};
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) {
        return Failure{"No application could open " + path};
    }
    return {};
}

Result<> Opener::reveal_item(const std::string& path) const {
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) return Failure{"The path does not exist: " + path};
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
    QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    if (answer.type() == QDBusMessage::ReplyMessage) return {};
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()))) {
        return Failure{"No file manager could show " + path};
    }
    return {};
}

}  // namespace kavo::framework
