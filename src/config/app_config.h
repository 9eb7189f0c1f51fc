// The built-in configuration: every value is a constant of the build.
#pragma once

#include <array>
#include <string_view>

#include "framework/context.h"

namespace kavo::config {

inline constexpr std::string_view kProductName = "KavoSearch";
// The project version, from the build.
inline constexpr std::string_view kVersion = KAVO_VERSION;
inline constexpr std::string_view kIdentifier = "com.velde-onnika.kavo-search";
inline constexpr std::string_view kShortName = "kavo-search";
inline constexpr std::string_view kMainWindowLabel = "main";

// The framework commands the page of the window "main" may call besides the program's own.
// No window setter, tray removal, window-state restore/save or developer-tools toggle is here:
// the program's own commands do all window work.
inline constexpr std::array<std::string_view, 2> kFrameworkCommands = {"app:version", "app:name"};

// Schemes the opener may open, for links and URLs.
inline constexpr std::array<std::string_view, 4> kOpenerUrlSchemes = {"http", "https", "mailto",
                                                                      "tel"};

// The application context with the given page files.
framework::AppContext build_app_context(framework::EmbeddedAssets assets);

}  // namespace kavo::config
