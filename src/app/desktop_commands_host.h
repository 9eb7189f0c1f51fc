// The command table's desktop commands, carried out by the desktop shell.
#pragma once

#include "desktop/desktop_app.h"
#include "commands/desktop_commands.h"

namespace kavo::app {

class DesktopCommandsHost final : public commands::DesktopCommands {
public:
    explicit DesktopCommandsHost(desktop::DesktopApp& app) : app_(app) {}

    Result<std::string> get_desktop_settings() override;
    Result<std::string> update_desktop_settings(
        const commands::DesktopSettingsUpdate& update) override;
    Result<void> open_full_window() override;
    Result<void> open_quick_window() override;
    Result<void> sync_window_theme(const commands::WindowThemeRequest& request) override;
    Result<void> reset_window_layout() override;
    Result<bool> has_system_tray() override;

private:
    desktop::DesktopApp& app_;
};

}  // namespace kavo::app
