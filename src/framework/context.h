// The application context: everything the framework needs before the event loop starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/embedded.h"
#include "windowing/window.h"

namespace kavo::framework {

struct WindowConfig {
    std::string label;
    std::string page;  // a path of the embedded page files, e.g. "index.html"
    std::string title;
    double width = 800, height = 600;
    double min_width = 0, min_height = 0;
    bool center = true;
    bool visible = true;
    windowing::Rgba background;
};

struct AppContext {
    std::string identifier;  // names the application's data folder
    std::string product_name;
    std::string version;
    std::vector<WindowConfig> windows;
    std::vector<std::string> asset_scope;  // globs, see AssetScope
    // The window whose page may call commands, and the framework commands it may call besides
    // the program's own.
    std::string command_window;
    std::vector<std::string> framework_commands;
    std::vector<std::string> opener_url_schemes;  // schemes that open_url and links may open
    std::optional<windowing::Icon> default_window_icon;
    EmbeddedAssets assets;
};

// The page's origin: the custom scheme and host the embedded files are served from.
inline constexpr const char* kPageScheme = "kavo";
inline constexpr const char* kPageHost = "app";
inline constexpr const char* kAssetScheme = "asset";

}  // namespace kavo::framework
