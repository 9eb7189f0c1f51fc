// Tray icons with a context menu. The framework keeps each icon and its menu alive until the
// application ends.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "windowing/window.h"

namespace kavo::windowing {

struct MenuItemSpec {
    std::string id;
    std::string label;
    bool enabled = true;
};

struct TrayEvent {
    // Qt reports clicks and double clicks; the pointer's enter, move and leave are kinds other
    // platforms report.
    enum class Kind { click, double_click, enter, move, leave };
    enum class Button { left, right, middle };
    enum class ButtonState { up, down };
    Kind kind = Kind::click;
    Button button = Button::left;
    ButtonState state = ButtonState::up;
};

struct TraySpec {
    std::string id;
    std::string tooltip;
    std::optional<Icon> icon;
    std::vector<MenuItemSpec> menu;
    // The menu opens on a right click; with this on, a left click opens it too.
    bool menu_on_left_click = false;
    std::function<void(const std::string& item_id)> on_menu_item;
    std::function<void(const TrayEvent&)> on_event;
};

}  // namespace kavo::windowing
