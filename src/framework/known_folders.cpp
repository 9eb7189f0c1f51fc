#include "framework/known_folders.h"

#include <QStandardPaths>

#include <map>
#include <string>

namespace kavo::framework {

std::optional<std::filesystem::path> known_folder(std::string_view name) {
    static const std::map<std::string, QStandardPaths::StandardLocation, std::less<>> locations = {
        {"HOME", QStandardPaths::HomeLocation},
        {"DESKTOP", QStandardPaths::DesktopLocation},
        {"DOCUMENT", QStandardPaths::DocumentsLocation},
        {"DOWNLOAD", QStandardPaths::DownloadLocation},
        {"PICTURE", QStandardPaths::PicturesLocation},
        {"VIDEO", QStandardPaths::MoviesLocation},
        {"MUSIC", QStandardPaths::MusicLocation},
        {"PUBLIC", QStandardPaths::PublicShareLocation},
        {"TEMP", QStandardPaths::TempLocation},
        {"APPDATA", QStandardPaths::GenericConfigLocation},
        {"LOCALDATA", QStandardPaths::GenericDataLocation},
    };
    auto it = locations.find(name);
    if (it == locations.end()) return std::nullopt;
    QString folder = QStandardPaths::writableLocation(it->second);
    if (folder.isEmpty()) return std::nullopt;
    return std::filesystem::path(folder.toStdString());
}

}  // namespace kavo::framework
