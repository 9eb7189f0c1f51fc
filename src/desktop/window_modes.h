// The one window's two modes: the full workspace, whose layout is remembered, and the quick
// window at a fixed size in the middle of the screen.
#pragma once

#include "desktop/desktop_state.h"

namespace kavo::desktop {

inline constexpr const char* kWindowModeEvent = "kavo-search://window-mode";

inline constexpr LogicalSize kFullMinSize{600, 400}, kFullSize{800, 700};
inline constexpr LogicalSize kQuickMinSize{960, 620}, kQuickSize{1140, 730};

Result<> emit_window_mode(DesktopApp& app, WindowMode mode);
Result<> open_window_in_mode(DesktopApp& app, WindowMode mode);
Result<> apply_window_layout(DesktopApp& app, Window& window, WindowMode mode);
Result<> apply_default_window_size(Window& window, WindowMode mode);
Result<> apply_full_window_layout(Window& window, const FullWindowLayoutSnapshot& snapshot);
Result<FullWindowLayoutSnapshot> read_full_window_layout(Window& window);
Result<> capture_full_window_layout(DesktopApp& app, Window& window);
void sync_window_state_tracking(DesktopApp& app);
Result<> persist_desktop_layout(DesktopApp& app);

// The commands; success answers JSON null.
Result<> open_full_window_command(DesktopApp& app);
Result<> open_quick_window_command(DesktopApp& app);
Result<> reset_window_layout_command(DesktopApp& app);

}  // namespace kavo::desktop
