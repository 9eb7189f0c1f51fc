#include "installed_apps/desktop_launch.h"

namespace kavo::apps {

namespace {

const Failure kUnclosedQuote{"its Exec line has an unclosed quote"};

// Splits at blanks; a quoted argument keeps its blanks, and within it a backslash makes the
// next character literal.
Result<std::vector<std::string>> split_quoted(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] != '"') {
                word.push_back(line[i++]);
                continue;
            }
            for (++i;; ++i) {
                if (i >= line.size()) return kUnclosedQuote;
                if (line[i] == '"') break;
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                word.push_back(line[i]);
            }
            ++i;
        }
        words.push_back(std::move(word));
    }
    return words;
}

bool is_file_code(char code) {
    switch (code) {
        case 'f':
        case 'F':
        case 'u':
        case 'U':
        case 'd':
        case 'D':
        case 'n':
        case 'N':
        case 'v':
        case 'm': return true;
        default: return false;
    }
}

}  // namespace

Result<std::vector<std::string>> exec_arguments(std::string_view exec, const DesktopEntry& entry,
                                                const std::filesystem::path& file) {
    Result<std::vector<std::string>> words = split_quoted(exec);
    if (!words) return words;
    const std::string icon = entry.text("Icon").value_or("");
    std::vector<std::string> argv;
    for (const std::string& word : words.value()) {
        // A code that stands for a list stands for no argument at all when it is the whole word.
        if (word.size() == 2 && word[0] == '%' && is_file_code(word[1])) continue;
        if (word == "%i") {
            if (!icon.empty()) argv.insert(argv.end(), {"--icon", icon});
            continue;
        }
        std::string expanded;
        for (size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%') {
                expanded.push_back(word[i]);
                continue;
            }
            const char code = i + 1 < word.size() ? word[++i] : '\0';
            if (code == '%') {
                expanded.push_back('%');
            } else if (code == 'c') {
                expanded += entry.text("Name").value_or("");
            } else if (code == 'k') {
                expanded += file.string();
            } else if (!is_file_code(code) && code != 'i') {
                return Failure{std::string("its Exec line holds the unknown field code %") +
                               (code ? std::string(1, code) : std::string())};
            }
        }
        argv.push_back(std::move(expanded));
    }
    if (argv.empty() || argv[0].empty()) return Failure{"its Exec line names no program"};
    return argv;
}

Result<EntryLaunch> entry_launch(const DesktopEntry& entry, const std::filesystem::path& file) {
    const std::optional<std::string> exec = entry.text("Exec");
    if (!exec)
        return Failure{
            "it has no Exec line: it is started through D-Bus activation, which needs gio"};
    Result<std::vector<std::string>> argv = exec_arguments(*exec, entry, file);
    if (!argv) return Failure{argv.error()};
    EntryLaunch launch;
    launch.argv = std::move(argv.value());
    if (std::string path = entry.text("Path").value_or(""); !path.empty()) launch.folder = path;
    launch.terminal = entry.flag("Terminal");
    return launch;
}

const std::vector<TerminalForm>& known_terminals() {
    static const std::vector<TerminalForm> terminals = {
        {"x-terminal-emulator", {"-e"}},
        {"xterm", {"-e"}},
        {"gnome-terminal", {"--"}},
        {"konsole", {"-e"}},
        {"xfce4-terminal", {"-x"}},
        {"mate-terminal", {"-x"}},
        {"terminator", {"-x"}},
        {"alacritty", {"-e"}},
        {"kitty", {}},
        {"foot", {}},
        {"urxvt", {"-e"}},
    };
    return terminals;
}

}  // namespace kavo::apps
