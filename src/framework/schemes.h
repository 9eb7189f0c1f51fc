// The two URL schemes of the web view: the embedded page files (kavo://app/...) and local
// files within the asset scope (asset://localhost/<percent-encoded engine or native path>).
#pragma once

#include <QWebEngineUrlSchemeHandler>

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

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    AssetSchemeHandler(AssetScope scope, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), scope_(std::move(scope)) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    AssetScope scope_;
};

// The native path an asset URL names (an engine path mapped to the native one), or nullopt for
// a URL of another form or an engine path on no drive.
std::optional<std::string> asset_url_path(const QUrl& url);

}  // namespace kavo::framework
