// The user's known folders, by the names the asset scope's "$NAME" prefixes use.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kavo::framework {

// HOME, DESKTOP, DOCUMENT, DOWNLOAD, PICTURE, VIDEO, MUSIC, PUBLIC, TEMP, APPDATA (the roaming
// application data: $XDG_CONFIG_HOME here), LOCALDATA ($XDG_DATA_HOME). nullopt for an unknown
// name or a folder that cannot be determined.
std::optional<std::filesystem::path> known_folder(std::string_view name);

}  // namespace kavo::framework
