// Installed-application icons drawn from the icon themes: a desktop entry's Icon key (a theme
// icon name, looked up in the desktop's theme, the common installed themes and hicolor, each
// with the themes it inherits; else a file of that name under the data directories' pixmaps
// folders; or an absolute file), or a Flatpak application's id, which names its exported icon.
// Drawn at 64 px and encoded as 8-bit RGBA PNG. Needs the QGuiApplication; called from another
// thread, the drawing is done on the application's thread.
#pragma once

#include "installed_apps/app_icons.h"

namespace kavo::apps {

class QtAppIconRenderer final : public commands::AppIconRenderer {
public:
    Result<std::string> render_png(const commands::AppIconSource& source) override;
};

}  // namespace kavo::apps
