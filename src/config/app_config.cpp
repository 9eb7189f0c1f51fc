#include "config/app_config.h"

namespace kavo::config {

namespace {

constexpr unsigned char kWindowIcon[16 * 16 * 4] = {
#include "window_icon_16.inc"
};

framework::WindowConfig main_window() {
    framework::WindowConfig window;
    window.label = kMainWindowLabel;
    window.page = "index.html";
    window.title = kProductName;
    window.width = 800;
    window.height = 700;
    window.min_width = 600;
    window.min_height = 400;
    window.center = true;
    window.visible = false;  // the desktop setup shows it once its mode and layout are applied
    window.background = {11, 17, 23, 255};
    return window;
}

std::vector<std::string> asset_scope() {
    std::vector<std::string> globs = {"$HOME/**",    "$DESKTOP/**", "$DOCUMENT/**", "$DOWNLOAD/**",
                                      "$PICTURE/**", "$VIDEO/**",   "$MUSIC/**",    "$PUBLIC/**",
                                      "$TEMP/**",    "$APPDATA/**", "$LOCALDATA/**"};
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        globs.push_back(std::string(1, letter) + ":/**");
    return globs;
}

}  // namespace

framework::AppContext build_app_context(framework::EmbeddedAssets assets) {
    framework::AppContext context;
    context.identifier = kIdentifier;
    context.product_name = kProductName;
    context.version = kVersion;
    context.windows = {main_window()};
    context.asset_scope = asset_scope();
    context.command_window = kMainWindowLabel;
    context.framework_commands.assign(kFrameworkCommands.begin(), kFrameworkCommands.end());
    context.opener_url_schemes.assign(kOpenerUrlSchemes.begin(), kOpenerUrlSchemes.end());
    context.default_window_icon = windowing::Icon{
        16, 16, std::vector<uint8_t>(std::begin(kWindowIcon), std::end(kWindowIcon))};
    context.assets = assets;
    return context;
}

}  // namespace kavo::config
