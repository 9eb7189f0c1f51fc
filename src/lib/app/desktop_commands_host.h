// The command table's desktop commands, carried out by the desktop shell.
#pragma once

#include "desktop/desktop_app.h"
#include "desktop_commands.h"

namespace kavo::app {

class DesktopCommandsHost final : public commands::DesktopCommands {
public:
    explicit DesktopCommandsHost(desktop::DesktopApp& app) : app_(app) {}

    commands::Result<std::string> get_desktop_settings() override;
    commands::Result<std::string> update_desktop_settings(
        const commands::DesktopSettingsUpdate& update) override;
    commands::Result<void> open_full_window() override;
    commands::Result<void> open_quick_window() override;
    commands::Result<void> sync_window_theme(const commands::WindowThemeRequest& request) override;
    commands::Result<void> reset_window_layout() override;

private:
    desktop::DesktopApp& app_;
};

}  // namespace kavo::app
