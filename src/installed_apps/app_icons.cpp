#include "installed_apps/app_icons.h"

#include "base/base64.h"
#include "base/page_paths.h"

namespace kavo::commands {

namespace {

std::string cache_key(bool packaged, std::string_view name) {
    std::string key(packaged ? "app:" : "file:");
    for (char c : name) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return key;
}

}  // namespace

InstalledAppIcons::InstalledAppIcons(AppIconRenderer& renderer, size_t capacity)
    : renderer_(renderer), capacity_(capacity == 0 ? 1 : capacity) {}

Result<std::string> InstalledAppIcons::load_installed_app_icon_data_url(
    const InstalledAppTarget& app) {
    const bool packaged = !app.isFileSystem;
    const std::string& name =
        packaged ? app.launchTarget : app.revealPath.value_or(app.launchTarget);
    const std::string key = cache_key(packaged, name);
    {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(key); it != cache_.end()) {
            order_.splice(order_.begin(), order_, it->second.position);
            return it->second.data_url;
        }
    }

    AppIconSource source;
    source.packaged = packaged;
    if (packaged) {
        source.app_id = name;
    } else {
        std::optional<std::filesystem::path> native = paths::to_native(name);
        if (!native) {
            return Failure{"Failed to access the installed app shell item: '" + name +
                           "' lies on no drive"};
        }
        source.entry = std::move(*native);
    }
    Result<std::string> png = renderer_.render_png(source);
    if (!png) return Failure{png.error()};
    std::string data_url = "data:image/png;base64,";
    base64_append(data_url, png.value());

    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.data_url = data_url;
        order_.splice(order_.begin(), order_, it->second.position);
    } else {
        if (cache_.size() >= capacity_) {
            cache_.erase(order_.back());
            order_.pop_back();
        }
        order_.push_front(key);
        cache_.emplace(key, Entry{data_url, order_.begin()});
    }
    return data_url;
}

}  // namespace kavo::commands
