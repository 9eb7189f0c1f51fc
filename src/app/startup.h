// The program's start: wires the desktop shell, the command table and the built-in
// configuration together on the framework and runs the event loop.
#pragma once

#include <string>

#include "desktop/desktop_app.h"
#include "framework/app.h"
#include "framework/context.h"
#include "framework/window_state.h"

namespace kavo::app {

// Never returns: the process ends with the event loop's exit code, or with 101 when start-up
// fails before the loop runs.
[[noreturn]] void run(int& argc, char** argv);

// The window-state service's settings: "main" is tracked while the bounds-tracking flag holds
// when it is created, and never restored on creation.
framework::WindowStateOptions build_window_state_plugin();
bool window_bounds_filter(const std::string& label);

// Builds the application context on a thread of its own with an 8 MiB stack and joins it; a
// failure to start the thread or to build ends the process with 101.
framework::AppContext build_context_on_thread();

// Creates the tray and brings the window "main" up in full mode from the stored settings.
Result<> setup_desktop_runtime(desktop::DesktopApp& app, framework::App& framework);

}  // namespace kavo::app
