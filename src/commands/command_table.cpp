#include "commands/command_table.h"

#include <array>
#include <exception>

#include "base/json_escape.h"
#include "commands/args.h"
#include "commands/engine_bridge.h"
#include "commands/file_ops.h"
#include "commands/host_shell_ops.h"
#include "json/record_writer.h"
#include "commands/previews.h"

namespace kavo::commands {

namespace {

struct Context {
    ShellOps& shell;
    const CommandServices& services;
};

using Payload = Result<std::string>;  // the JSON text of the answer
using Handler = Payload (*)(Context&, ArgReader&);

template <typename T>
Payload payload(const Result<T>& result) {
    if (!result) return Failure{result.error()};
    return write_json(result.value());
}

Payload payload(const Result<void>& result) {
    if (!result) return Failure{result.error()};
    return std::string("null");
}

Payload json_text(const Result<std::string>& text) {
    if (!text) return Failure{text.error()};
    return json_string(text.value());
}

const Failure kNoDesktop{"Desktop commands are not configured."};
const Failure kNoDragOut{"Native file drag is not configured."};
const Failure kNoInstalledApps{"Installed apps are not configured."};

InstalledAppTarget read_app_target(ArgReader& a) {
    InstalledAppTarget app;
    app.launchTarget = a.required<std::string>("launchTarget");
    app.revealPath = a.optional<std::string>("revealPath");
    app.isFileSystem = a.required<bool>("isFileSystem");
    return app;
}

// A command that answers by itself through `done`, once, possibly after dispatch returns.
using LaterHandler = void (*)(Context&, ArgReader&, CommandTable::Done);

struct Command {
    std::string_view name;
    Handler handler;
    // Long commands run on the blocking pool; a job that ends abnormally fails with this prefix.
    // Those that start a program wait there for its failure, and a preview's read and encoding
    // of up to 20 MiB stays off the caller's thread (the window's) too.
    std::string_view task_failure = {};
    // Set instead of `handler` for a command that answers later on its own.
    LaterHandler answers_later = nullptr;
};

void answer(const CommandTable::Done& done, const Payload& result) {
    if (result) {
        done(true, result.value());
    } else {
        done(false, json_string(result.error()));
    }
}

// The drag-out answers when its drop has ended, while the page's other commands go on.
void start_native_file_drag(Context& c, ArgReader& a, CommandTable::Done done) {
    std::string path = a.required<std::string>("path");
    if (a.failed()) return answer(done, Failure{a.error()});
    if (!c.services.drag_out) return answer(done, kNoDragOut);
    c.services.drag_out->start_native_file_drag(
        path, [done = std::move(done)](Result<void> ended) { answer(done, payload(ended)); });
}

// The table. Each body reads its keys in the listed order before any work.
const std::array<Command, 27> kCommands = {{
    {"open_file",
     [](Context& c, ArgReader& a) -> Payload {
         std::string path = a.required<std::string>("path");
         if (a.failed()) return Failure{a.error()};
         return payload(open_file(c.shell, path));
     },
     "Failed to open file: "},
    {"delete_path",
     [](Context&, ArgReader& a) -> Payload {
         std::string path = a.required<std::string>("path");
         bool recycle_bin = a.with_default<bool>("recycleBin", false);
         if (a.failed()) return Failure{a.error()};
         return payload(delete_path(path, recycle_bin));
     },
     "Delete task failed: "},
    {"rename_path",
     [](Context&, ArgReader& a) -> Payload {
         std::string path = a.required<std::string>("path");
         std::string new_name = a.required<std::string>("newName");
         if (a.failed()) return Failure{a.error()};
         return payload(rename_path(path, new_name));
     }},
    {"list_drives", [](Context&, ArgReader&) -> Payload { return payload(list_drives()); }},
    {"index_status", [](Context&, ArgReader&) -> Payload { return write_json(index_status()); }},
    {"search_files",
     [](Context&, ArgReader& a) -> Payload {
         SearchRequest request;
         request.query = a.required<std::string>("query");
         request.extension = a.optional<std::string>("extension");
         request.minSize = a.optional<uint64_t>("minSize");
         request.maxSize = a.optional<uint64_t>("maxSize");
         request.minCreatedUnix = a.optional<int64_t>("minCreatedUnix");
         request.maxCreatedUnix = a.optional<int64_t>("maxCreatedUnix");
         request.limit = a.optional<uint32_t>("limit");
         if (a.failed()) return Failure{a.error()};
         return run_search_job(request);
     },
     "Search task failed: "},
    {"cancel_search", [](Context&, ArgReader&) -> Payload { return write_json(cancel_search()); }},
    {"start_indexing",
     [](Context&, ArgReader& a) -> Payload {
         std::optional<std::string> drive = a.optional<std::string>("drive");
         bool include_folders = a.with_default<bool>("includeFolders", false);
         bool include_all_drives = a.with_default<bool>("includeAllDrives", false);
         if (a.failed()) return Failure{a.error()};
         return payload(start_indexing(drive, include_folders, include_all_drives));
     }},
    {"has_system_tray",
     [](Context& c, ArgReader&) -> Payload {
         if (!c.services.desktop) return kNoDesktop;
         return payload(c.services.desktop->has_system_tray());
     }},
    {"reveal_in_folder",
     [](Context& c, ArgReader& a) -> Payload {
         std::string path = a.required<std::string>("path");
         if (a.failed()) return Failure{a.error()};
         return payload(reveal_in_folder(c.shell, path));
     },
     "Failed to reveal file in folder: "},
    {"open_external_url",
     [](Context& c, ArgReader& a) -> Payload {
         std::string url = a.required<std::string>("url");
         if (a.failed()) return Failure{a.error()};
         return payload(open_external_url(c.shell, url));
     },
     "Failed to open link: "},
    {"list_installed_apps",
     [](Context& c, ArgReader&) -> Payload {
         if (!c.services.installed_apps) return kNoInstalledApps;
         Result<std::string> apps = c.services.installed_apps->list_installed_apps();
         if (!apps) return Failure{apps.error()};
         return apps;
     },
     "Installed app discovery failed: "},
    {"open_path_in_console",
     [](Context& c, ArgReader& a) -> Payload {
         std::string path = a.required<std::string>("path");
         if (a.failed()) return Failure{a.error()};
         return payload(open_path_in_console(c.shell, path));
     }},
    {"launch_installed_app",
     [](Context& c, ArgReader& a) -> Payload {
         InstalledAppTarget app = read_app_target(a);
         if (a.failed()) return Failure{a.error()};
         if (!c.services.installed_apps) return kNoInstalledApps;
         return payload(c.services.installed_apps->launch_installed_app(app));
     },
     "Failed to launch installed app: "},
    {"reveal_installed_app",
     [](Context& c, ArgReader& a) -> Payload {
         std::optional<std::string> reveal_path = a.optional<std::string>("revealPath");
         if (a.failed()) return Failure{a.error()};
         if (!c.services.installed_apps) return kNoInstalledApps;
         return payload(c.services.installed_apps->reveal_installed_app(reveal_path));
     },
     "Failed to reveal the installed app location: "},
    {"get_desktop_settings",
     [](Context& c, ArgReader&) -> Payload {
         if (!c.services.desktop) return kNoDesktop;
         return c.services.desktop->get_desktop_settings();
     }},
    {"find_duplicate_groups",
     [](Context&, ArgReader& a) -> Payload {
         DuplicateRequest request;
         request.minSize = a.optional<uint64_t>("minSize");
         request.maxGroups = a.optional<uint32_t>("maxGroups");
         request.maxFilesPerGroup = a.optional<uint32_t>("maxFilesPerGroup");
         if (a.failed()) return Failure{a.error()};
         return run_duplicate_scan_job(duplicate_limits(request));
     },
     "Duplicate scan task failed: "},
    {"duplicate_scan_status",
     [](Context&, ArgReader&) -> Payload { return payload(duplicate_scan_status()); }},
    {"cancel_duplicate_scan",
     [](Context&, ArgReader&) -> Payload { return write_json(cancel_duplicate_scan()); }},
    {"load_preview_data_url",
     [](Context&, ArgReader& a) -> Payload {
         std::string path = a.required<std::string>("path");
         if (a.failed()) return Failure{a.error()};
         return json_text(load_preview_data_url(path));
     },
     "Preview read failed: "},
    {"start_native_file_drag", nullptr, {}, start_native_file_drag},
    {"update_desktop_settings",
     [](Context& c, ArgReader& a) -> Payload {
         DesktopSettingsUpdate update;
         update.backgroundModeEnabled = a.with_default<bool>("backgroundModeEnabled", true);
         update.shortcutEnabled = a.with_default<bool>("shortcutEnabled", true);
         update.rememberWindowBounds = a.with_default<bool>("rememberWindowBounds", true);
         update.shortcut = a.required<std::string>("shortcut");
         if (a.failed()) return Failure{a.error()};
         if (!c.services.desktop) return kNoDesktop;
         return c.services.desktop->update_desktop_settings(update);
     }},
    {"open_full_window_command",
     [](Context& c, ArgReader&) -> Payload {
         if (!c.services.desktop) return kNoDesktop;
         return payload(c.services.desktop->open_full_window());
     }},
    {"open_quick_window_command",
     [](Context& c, ArgReader&) -> Payload {
         if (!c.services.desktop) return kNoDesktop;
         return payload(c.services.desktop->open_quick_window());
     }},
    {"sync_window_theme_command",
     [](Context& c, ArgReader& a) -> Payload {
         WindowThemeRequest request;
         request.themeMode = a.with_default<std::string>("themeMode", "dark");
         request.backgroundColor = a.optional<std::string>("backgroundColor");
         request.titleBarColor = a.optional<std::string>("titleBarColor");
         request.titleBarTextColor = a.optional<std::string>("titleBarTextColor");
         if (a.failed()) return Failure{a.error()};
         if (!c.services.desktop) return kNoDesktop;
         return payload(c.services.desktop->sync_window_theme(request));
     }},
    {"reset_window_layout_command",
     [](Context& c, ArgReader&) -> Payload {
         if (!c.services.desktop) return kNoDesktop;
         return payload(c.services.desktop->reset_window_layout());
     }},
    {"load_installed_app_icon_data_url",
     [](Context& c, ArgReader& a) -> Payload {
         InstalledAppTarget app = read_app_target(a);
         if (a.failed()) return Failure{a.error()};
         if (!c.services.installed_apps) return kNoInstalledApps;
         return json_text(c.services.installed_apps->load_installed_app_icon_data_url(app));
     }},
}};

const Command* find_command(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

}  // namespace

CommandTable::CommandTable(CommandServices services) : services_(services) {
    if (!services_.shell) {
        own_launcher_ = std::make_unique<PosixProcessLauncher>();
        own_shell_ = std::make_unique<HostShellOps>(*own_launcher_,
                                                    HostShellOps::terminal_from_environment());
        services_.shell = own_shell_.get();
    }
}

CommandTable::~CommandTable() = default;

bool CommandTable::has_command(std::string_view command) {
    return find_command(command) != nullptr;
}

bool CommandTable::dispatch(std::string_view command, std::string_view args_json, Done done) {
    const Command* entry = find_command(command);
    if (!entry) return false;
    if (entry->answers_later) {
        Context context{*services_.shell, services_};
        ArgReader args(entry->name, args_json);
        entry->answers_later(context, args, std::move(done));
        return true;
    }
    if (entry->task_failure.empty()) {
        Context context{*services_.shell, services_};
        ArgReader args(entry->name, args_json);
        answer(done, entry->handler(context, args));
        return true;
    }
    auto shared_done = std::make_shared<Done>(std::move(done));
    pool_.submit(
        [this, entry, args_json = std::string(args_json), shared_done] {
            Payload result = Failure{};
            try {
                Context context{*services_.shell, services_};
                ArgReader args(entry->name, args_json);
                result = entry->handler(context, args);
            } catch (const std::exception& e) {
                result = Failure{std::string(entry->task_failure) + e.what()};
            } catch (...) {
                result = Failure{std::string(entry->task_failure) + "the task ended abnormally"};
            }
            answer(*shared_done, result);
        },
        [entry, shared_done](const std::string& reason) {
            answer(*shared_done, Failure{std::string(entry->task_failure) + reason});
        });
    return true;
}

}  // namespace kavo::commands
