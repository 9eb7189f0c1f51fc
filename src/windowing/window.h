// A window of the application, found by its label, and the plain types it is driven with. The
// framework implements it over Qt; the desktop shell drives it and tests fake it. Every
// operation may be called from any thread: the work is done on the main thread and the caller
// waits for its answer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"

namespace kavo::windowing {

struct PhysicalPosition {
    int32_t x = 0;
    int32_t y = 0;
};
struct PhysicalSize {
    uint32_t width = 0;
    uint32_t height = 0;
};
struct LogicalSize {
    double width = 0;
    double height = 0;
};
using WindowSize = std::variant<LogicalSize, PhysicalSize>;

// The room a window has on a screen: where its frame may start, and the largest inner size that
// fits the screen's available area with the frame around it.
struct ScreenArea {
    PhysicalPosition origin;
    PhysicalSize room;
    bool holds_position = false;  // the screen is the one that holds the asked position
};

struct Rgba {
    uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const Rgba&) const = default;
};

struct Icon {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, row by row
};

enum class WindowTheme { light, dark };

class Window {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;

    virtual Result<bool> is_visible() = 0;
    virtual Result<bool> is_minimized() = 0;
    virtual Result<bool> is_maximized() = 0;
    virtual Result<PhysicalPosition> outer_position() = 0;  // the frame's top-left corner
    virtual Result<PhysicalSize> inner_size() = 0;          // the client area
    virtual Result<double> scale_factor() = 0;
    // The area of the screen that holds a frame placed at this position, else of the primary
    // screen.
    virtual Result<ScreenArea> screen_area(PhysicalPosition position) = 0;

    virtual Result<> set_min_size(LogicalSize size) = 0;
    virtual Result<> set_size(WindowSize size) = 0;  // the inner size
    virtual Result<> set_position(PhysicalPosition position) = 0;
    virtual Result<> center() = 0;
    virtual Result<> maximize() = 0;
    virtual Result<> unmaximize() = 0;
    virtual Result<> unminimize() = 0;
    virtual Result<> show() = 0;
    virtual Result<> hide() = 0;
    virtual Result<> set_always_on_top(bool on_top) = 0;
    virtual Result<> set_focus() = 0;
    virtual Result<> set_theme(WindowTheme theme) = 0;
    // The colour behind the page, shown before and while the page paints.
    virtual Result<> set_background_color(Rgba color) = 0;
    // Sets the title bar's and title text's colours where the platform draws them for us;
    // false when it cannot (the colours are then skipped).
    virtual bool set_title_bar_colors(std::optional<Rgba> caption, std::optional<Rgba> text) = 0;
    // Asks the window to close: the window-event handler sees the request and may prevent it.
    virtual Result<> close() = 0;

    // An event to this window's page (queued until the page is ready).
    virtual Result<> emit_event(const std::string& event, const std::string& payload_json) = 0;
};

struct WindowEvent {
    enum class Kind { close_requested, destroyed, focused, unfocused, moved, resized };
    Kind kind;
    // For close_requested: set by a handler to keep the window open.
    bool prevent_close = false;
};

// Puts a remembered size and position back on the window, fitted to the screen that holds the
// position: a size remembered on a larger screen, or a damaged one, would open a window larger
// than any screen (and a huge one exhausts memory before it shows); a position off every screen
// (a screen since gone) is centred on the primary one.
inline Result<> place_window(Window& window, PhysicalPosition position, PhysicalSize size) {
    const Result<ScreenArea> found = window.screen_area(position);
    if (!found) return Failure{found.error()};
    const ScreenArea& area = found.value();
    const PhysicalSize fitted{std::min(size.width, area.room.width),
                              std::min(size.height, area.room.height)};
    if (Result<> done = window.set_size(fitted); !done) return done;
    if (!area.holds_position) return window.center();
    // Moved in so that the whole window lies on that screen.
    const auto fit = [](int32_t at, int32_t origin, uint32_t room, uint32_t extent) {
        const int64_t last = int64_t{origin} + room - extent;
        return static_cast<int32_t>(std::max<int64_t>(origin, std::min<int64_t>(at, last)));
    };
    return window.set_position({fit(position.x, area.origin.x, area.room.width, fitted.width),
                                fit(position.y, area.origin.y, area.room.height, fitted.height)});
}

}  // namespace kavo::windowing
