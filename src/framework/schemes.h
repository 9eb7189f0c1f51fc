// The two URL schemes of the web view: the embedded page files (kavo://app/...) and local
// files within the asset scope (asset://localhost/<percent-encoded engine or native path>).
#pragma once

#include <QWebEngineUrlSchemeHandler>

#include <functional>
#include <optional>
#include <string>

#include "framework/asset_scope.h"
#include "framework/embedded.h"

namespace kavo::framework {

// Declares both schemes to the web engine; must run before the application object exists.
void register_url_schemes();

class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    PageSchemeHandler(EmbeddedAssets assets, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), assets_(assets) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    EmbeddedAssets assets_;
};

// The program's own content type of a file at a native path; nullopt leaves it to the system.
using AssetTypes = std::function<std::optional<std::string>(const std::string& path)>;

// The content type an asset is answered with: the program's own type of the file, else the
// system's MIME database's by the name's extension, else application/octet-stream. The system's
// database is found through XDG_DATA_DIRS, which may name none.
std::string asset_content_type(const std::string& path, const AssetTypes& own_types);

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    AssetSchemeHandler(AssetScope scope, AssetTypes own_types, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent),
          scope_(std::move(scope)),
          own_types_(std::move(own_types)) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    AssetScope scope_;
    AssetTypes own_types_;
};

// The native path an asset URL names (an engine path mapped to the native one), or nullopt for
// a URL of another form or an engine path on no drive.
std::optional<std::string> asset_url_path(const QUrl& url);

}  // namespace kavo::framework
