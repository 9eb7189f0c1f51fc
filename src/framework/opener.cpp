#include "framework/opener.h"

#include <QDesktopServices>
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

}  // namespace kavo::framework
