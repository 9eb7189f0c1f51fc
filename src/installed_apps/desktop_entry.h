// Reading freedesktop.org desktop entries: the keys of their [Desktop Entry] group.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::apps {

class DesktopEntry {
public:
    // The value with its escapes (\s \n \t \r \\) resolved; nullopt when the key is absent.
    std::optional<std::string> text(std::string_view key) const;
    // True only for the value "true".
    bool flag(std::string_view key) const;
    // A value of strings separated by ";" (an escaped "\;" belongs to its string), empty
    // strings left out.
    std::vector<std::string> list(std::string_view key) const;

private:
    friend std::optional<DesktopEntry> parse_desktop_entry(std::string_view text);
    std::map<std::string, std::string, std::less<>> raw_;  // unlocalised keys, first one wins
};

// nullopt for a text that is no desktop entry: its first group is not [Desktop Entry], or a
// line is neither blank, a comment, a group header nor a key=value pair.
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text);
// nullopt also when the file cannot be read.
std::optional<DesktopEntry> read_desktop_entry(const std::filesystem::path& file);

}  // namespace kavo::apps
