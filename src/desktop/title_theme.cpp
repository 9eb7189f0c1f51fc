#include "desktop/title_theme.h"

#include "base/text.h"
#include "desktop/try_step.h"

namespace kavo::desktop {
namespace {

std::optional<uint8_t> hex_pair(std::string_view pair) {
    uint8_t value = 0;
    for (const char c : pair) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = static_cast<uint8_t>(value * 16 + digit);
    }
    return value;
}

// A colour that parses, or none: title colours that do not parse are skipped.
std::optional<Rgba> title_color(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const Result<Rgba> parsed = parse_hex_color(*text);
    if (!parsed) return std::nullopt;
    return parsed.value();
}

}  // namespace

Result<Rgba> parse_hex_color(std::string_view text) {
    std::string digits = trim_white_space(text);
    if (!digits.empty() && digits.front() == '#') digits.erase(0, 1);
    if (digits.size() == 3)
        digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    if (digits.size() != 6 && digits.size() != 8)
        return Failure{
            "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, "
            "#ffffff, or #ffffffff"};
    uint8_t parts[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 < digits.size(); ++i) {
        const auto pair = hex_pair(std::string_view(digits).substr(i * 2, 2));
        if (!pair) return Failure{"invalid digit found in string"};
        parts[i] = *pair;
    }
    return Rgba{parts[0], parts[1], parts[2], parts[3]};
}

Result<> sync_window_theme_command(DesktopApp& app, const WindowThemeRequest& request) {
    const std::string& mode_text = request.themeMode;
    Window* window = app.find_window(kMainWindowLabel);
    if (window == nullptr) return Failure{kMainWindowMissing};
    std::string mode(trim_white_space(mode_text));
    for (char& c : mode)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (mode != "light" && mode != "dark") return Failure{"Unsupported theme mode '" + mode + "'."};
    KAVO_TRY(window->set_theme(mode == "light" ? WindowTheme::light : WindowTheme::dark));

    if (request.backgroundColor) {
        const std::string color = trim_white_space(*request.backgroundColor);
        if (!color.empty()) {
            const Result<Rgba> parsed = parse_hex_color(color);
            if (!parsed)
                return Failure{"Invalid background color '" + color + "': " + parsed.error()};
            KAVO_TRY(window->set_background_color(parsed.value()));
        }
    }
    window->set_title_bar_colors(title_color(request.titleBarColor),
                                 title_color(request.titleBarTextColor));
    return {};
}

}  // namespace kavo::desktop
