/*
 * Serves the web view's two custom URL schemes once register_url_schemes has declared them to the
 * engine. Page requests are answered from the embedded files held by PageSchemeHandler. Asset
 * requests are answered from local files that the asset scope opens. An asset URL carries its
 * whole path as one percent-encoded segment, which asset_url_path turns into a native path, and
 * asset_content_type picks the type of the reply. Each reply body is created as a child of its
 * request job, so it is freed with the job.
 */
#include "framework/schemes.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <unistd.h>

#include "framework/context.h"
#include "kavo_paths.h"

namespace kavo::framework {

// Both schemes use host syntax, so each handler can check the host: kPageHost for pages,
// "localhost" for assets.
void register_url_schemes() {
    QWebEngineUrlScheme page(kPageScheme);
    page.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Local access lets the page load the web channel's script from qrc:; the page's
    // content-security policy keeps every other local scheme out.
    page.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                  QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(page);

    QWebEngineUrlScheme asset(kAssetScheme);
    asset.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    asset.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(asset);
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    // Only GET on the page host is served. Any other method or host is denied, not reported as
    // missing.
    if (job->requestMethod() != "GET" || url.host() != kPageHost) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QString path = url.path();
    if (path.isEmpty() || path == "/") path = "/index.html";
    auto file = assets_.get(path.toStdString());
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The buffer is parented to the job so it lives exactly as long as the reply. It must be open
    // before reply is called.
    auto* body = new QBuffer(job);
    body->setData(QByteArray::fromStdString(file->content));
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArray::fromStdString(file->mime), body);
}

std::optional<std::string> asset_url_path(const QUrl& url) {
    if (url.scheme() != kAssetScheme || url.host() != "localhost") return std::nullopt;
    // The path is one percent-encoded segment holding the whole path: a native path, or an
    // engine path ("C:\home\ana\a.png") that the engine's mapping turns into the native one.
    QString encoded = url.path(QUrl::FullyEncoded);
    // mid(1) drops the leading slash before decoding. For example, "/%2Fhome%2Fana%2Fa.png"
    // decodes to "/home/ana/a.png".
    if (!encoded.startsWith('/')) return std::nullopt;
    std::string path = QUrl::fromPercentEncoding(encoded.mid(1).toUtf8()).toStdString();
    // A decoded path that starts with '/' is already native. Anything else goes through
    // paths::to_native, which gives nullopt for an engine path on no drive.
    if (path.starts_with('/')) return path;
    std::optional<std::filesystem::path> native = paths::to_native(path);
    if (!native) return std::nullopt;
    return native->string();
}

std::string asset_content_type(const std::string& path, const AssetTypes& own_types) {
    // An empty AssetTypes function skips straight to the system database.
    if (own_types) {
        if (std::optional<std::string> own = own_types(path)) return *own;
    }
    // The database object is built once, on the first call, and shared by later calls.
    static const QMimeDatabase mimes;
    const QString name =
        mimes.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension).name();
    return name.isEmpty() ? "application/octet-stream" : name.toStdString();
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    auto path = asset_url_path(job->requestUrl());
    // A malformed URL and a non-GET method both end in RequestDenied.
    if (!path || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // A path that the scope refuses is denied in the same way as a malformed URL.
    auto opened = scope_.open(*path);
    if (!opened) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    auto* body = new QFile(job);
    // release hands the descriptor to this code. From then on QFile owns it through
    // AutoCloseHandle, except when open fails, where it is closed here.
    int fd = opened.value().release();
    if (!body->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The type is taken from the path the scope actually opened, not from the string in the URL.
    const std::string mime = asset_content_type(opened.value().path().string(), own_types_);
    job->reply(QByteArray::fromStdString(mime), body);
}

}  // namespace kavo::framework
