#include "app/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "base/json_escape.h"
#include "commands/command_table.h"
#include "commands/previews.h"
#include "config/app_config.h"
#include "desktop/desktop_state.h"
#include "desktop/global_shortcut.h"
#include "desktop/settings_file.h"
#include "desktop/tray_actions.h"
#include "desktop/window_modes.h"
#include "desktop/x11/x11_global_hotkeys.h"
#include "app/desktop_commands_host.h"
#include "app/desktop_host.h"
#include "framework/main_thread.h"
#include "installed_apps/host_installed_apps.h"
#include "commands/host_shell_ops.h"
#include "drag_out/native_file_drag.h"
#include "installed_apps/qt/qt_app_icons.h"
#include "drag_out/qt/qt_file_drag.h"
#include "app/page_files.h"

namespace kavo::app {

namespace {

constexpr int kStartupFailed = 101;
constexpr size_t kContextStack = 8u << 20;

[[noreturn]] void fail_startup(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(kStartupFailed);
}

void log_failure(const char* context, const Result<>& done) {
    if (!done) desktop::log_desktop_action_failure(context, done.error());
}

struct ContextJob {
    framework::AppContext context;
    bool built = false;
};

void* build_context(void* job) {
    auto* context_job = static_cast<ContextJob*>(job);
    try {
        context_job->context =
            config::build_app_context(framework::EmbeddedAssets(kavo_page_files()));
        context_job->built = true;
    } catch (const std::exception&) {
        context_job->built = false;
    }
    return nullptr;
}

}  // namespace

bool window_bounds_filter(const std::string& label) {
    return label == desktop::kMainWindowLabel && desktop::window_bounds_tracking_flag()->load();
}

framework::WindowStateOptions build_window_state_plugin() {
    framework::WindowStateOptions options;
    options.no_restore_on_create = {desktop::kMainWindowLabel};
    options.filter = window_bounds_filter;
    return options;
}

framework::AppContext build_context_on_thread() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextStack);
    ContextJob job;
    pthread_t thread;
    int started = pthread_create(&thread, &attributes, build_context, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) fail_startup("unable to create thread with 8MiB stack");
    pthread_setname_np(thread, "gen-app-context");
    pthread_join(thread, nullptr);
    if (!job.built) fail_startup("The generated application context failed during its creation");
    return std::move(job.context);
}

Result<> setup_desktop_runtime(desktop::DesktopApp& app, framework::App& framework) {
    windowing::TraySpec tray;
    tray.id = desktop::kTrayId;
    tray.tooltip = config::kProductName;
    tray.icon = framework.context().default_window_icon;
    for (const auto& item : desktop::kTrayMenu) tray.menu.push_back({item.id, item.label, true});
    tray.menu_on_left_click = false;
    tray.on_menu_item = [&app](const std::string& id) { desktop::handle_tray_menu_event(app, id); };
    tray.on_event = [&app](const windowing::TrayEvent& event) {
        desktop::handle_tray_event(app, event);
    };
    if (auto done = framework.create_tray(std::move(tray)); !done) return done;
    // The icon shows by itself when a tray host starts later, and a close asks again then.
    if (!framework.tray_available())
        desktop::log_desktop_action_failure("show the tray icon",
                                            "the desktop has no system tray yet; until one "
                                            "starts, closing the window quits");

    desktop::PersistedDesktopState stored = desktop::load_desktop_settings(app);
    desktop::DesktopRuntimeState& state = app.desktop_state();
    (void)state.live_full_window_layout.replace(stored.lastFullWindowLayout);

    desktop::DesktopSettings settings = stored.settings;
    auto shortcut = desktop::register_global_shortcut(app, settings);
    if (!shortcut) {
        desktop::log_desktop_action_failure("register the global shortcut", shortcut.error());
    } else {
        settings.shortcut = shortcut.value();
    }
    log_failure("sync desktop settings in memory", desktop::store_desktop_settings(app, settings));

    if (auto set = desktop::set_window_mode(app, desktop::WindowMode::full); !set) {
        desktop::log_desktop_action_failure("sync the initial window mode", set.error());
    } else {
        state.window_bounds_tracking->store(desktop::remember_window_bounds_enabled(app) &&
                                            desktop::current_window_mode(app) !=
                                                desktop::WindowMode::quick);
    }

    if (windowing::Window* window = app.find_window(desktop::kMainWindowLabel)) {
        log_failure("apply the initial full window layout",
                    desktop::apply_window_layout(app, *window, desktop::WindowMode::full));
        if (auto shown = window->show(); !shown) {
            desktop::log_desktop_action_failure("show the main window after restoring layout",
                                                shown.error());
        } else {
            log_failure("focus the main window after restoring layout", window->set_focus());
        }
        log_failure("capture the initial full window layout",
                    desktop::capture_full_window_layout(app, *window));
    }
    log_failure("persist desktop settings", desktop::persist_desktop_state(app));
    log_failure("emit the initial window mode",
                desktop::emit_window_mode(app, desktop::WindowMode::full));
    return {};
}

void run(int& argc, char** argv) {
    framework::AppBuilder builder(argc, argv);

    std::shared_ptr<desktop::DesktopRuntimeState> state = desktop::default_desktop_state();
    builder.manage(state);
    static desktop::x11::X11GlobalHotkeys hotkeys;
    static DesktopHost host(*state, hotkeys);
    static DesktopCommandsHost desktop_commands(host);
    static PosixProcessLauncher launcher;
    static commands::HostShellOps shell(launcher,
                                        commands::HostShellOps::terminal_from_environment());
    static apps::QtAppIconRenderer icon_renderer;
    static commands::HostInstalledApps installed_apps(
        commands::HostInstalledApps::lister_beside_program(), launcher, shell, icon_renderer);
    static drag_out::QtFileDragPerformer drag_performer(
        [] { return host.framework().native_window(desktop::kMainWindowLabel); });
    static drag_out::NativeFileDrag file_drag(drag_performer, [](std::function<void()> work) {
        framework::post_to_main_thread(std::move(work));
        return Result<void>{};
    });
    static commands::CommandTable table(
        commands::CommandServices{&shell, &desktop_commands, &file_drag, &installed_apps});

    builder.single_instance([](framework::App&, const QStringList&, const QString&) {
        desktop::focus_existing_instance(host);
    });
    builder.window_state(build_window_state_plugin());
    builder.commands({
        [](std::string_view command) { return commands::CommandTable::has_command(command); },
        [](framework::App&, const std::string& command, const std::string& args,
           framework::Reply reply) {
            if (!table.dispatch(command, args, reply)) {
                reply(false, json_string("Unknown command " + command));
            }
        },
    });
    builder.setup([](framework::App& app) { return setup_desktop_runtime(host, app); });
    // The previews' types, whatever the system's MIME database holds or whether it is found.
    builder.asset_types([](const std::string& path) -> std::optional<std::string> {
        const std::optional<commands::PreviewType> type = commands::preview_type_of_file(path);
        if (!type) return std::nullopt;
        return std::string(type->mime);
    });
    builder.on_window_event(
        [](framework::App&, windowing::Window& window, windowing::WindowEvent& event) {
            if (event.kind != windowing::WindowEvent::Kind::close_requested) return;
            desktop::on_main_window_event(
                host, {window.label(), [&event] { event.prevent_close = true; }});
        });

    framework::AppContext context = build_context_on_thread();
    auto app = builder.build(std::move(context));
    if (!app) fail_startup("KavoSearch failed to run the application: " + app.error());
    host.attach(*app.value());
    app.value()->run();
}

}  // namespace kavo::app
