#include "installed_apps/desktop_entry.h"

#include <fstream>
#include <iterator>

namespace kavo::apps {

namespace {

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The character the escape "\c" stands for in a string; 0 when "\c" is none.
char escaped(char c) {
    switch (c) {
        case 's': return ' ';
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        case '\\': return '\\';
        default: return 0;
    }
}

// The value with its escapes resolved; any other backslash is kept as written.
std::string unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char resolved = value[i] == '\\' && i + 1 < value.size() ? escaped(value[i + 1]) : 0;
        if (resolved != 0) {
            out.push_back(resolved);
            ++i;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> DesktopEntry::text(std::string_view key) const {
    const auto it = raw_.find(key);
    if (it == raw_.end()) return std::nullopt;
    return unescape(it->second);
}

bool DesktopEntry::flag(std::string_view key) const {
    const auto it = raw_.find(key);
    return it != raw_.end() && it->second == "true";
}

std::vector<std::string> DesktopEntry::list(std::string_view key) const {
    std::vector<std::string> items;
    const auto it = raw_.find(key);
    if (it == raw_.end()) return items;
    const std::string& value = it->second;
    // One pass, so that an escaped backslash never escapes the separator after it.
    std::string item;
    for (size_t i = 0; i <= value.size(); ++i) {
        if (i == value.size() || value[i] == ';') {
            if (!item.empty()) items.push_back(std::move(item));
            item.clear();
        } else if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            item.push_back(';');
            ++i;
        } else if (const char resolved =
                       value[i] == '\\' && i + 1 < value.size() ? escaped(value[i + 1]) : 0) {
            item.push_back(resolved);
            ++i;
        } else {
            item.push_back(value[i]);
        }
    }
    return items;
}

std::optional<DesktopEntry> parse_desktop_entry(std::string_view text) {
    DesktopEntry entry;
    bool in_main_group = false;
    bool seen_group = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim_blanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return std::nullopt;
            const std::string_view group = line.substr(1, line.size() - 2);
            if (!seen_group && group != "Desktop Entry") return std::nullopt;
            seen_group = true;
            in_main_group = group == "Desktop Entry";
            continue;
        }
        const size_t equals = line.find('=');
        if (!seen_group || equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = trim_blanks(line.substr(0, equals));
        if (key.empty()) return std::nullopt;
        // Localised keys (Name[de]) are not read: the unlocalised value is the one shown.
        if (!in_main_group || key.find('[') != std::string_view::npos) continue;
        entry.raw_.emplace(std::string(key), std::string(trim_blanks(line.substr(equals + 1))));
    }
    if (!seen_group) return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> read_desktop_entry(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return parse_desktop_entry(text);
}

}  // namespace kavo::apps
