// The settings update command: the new shortcut registered, the settings stored and saved.
#pragma once

#include "commands/desktop_commands.h"
#include "desktop/desktop_state.h"

namespace kavo::desktop {

using commands::DesktopSettingsUpdate;  // the command's arguments, absent flags already true
// The stored settings as a compact JSON object, or the failure.
Result<std::string> update_desktop_settings(DesktopApp& app, const DesktopSettingsUpdate& update);

}  // namespace kavo::desktop
