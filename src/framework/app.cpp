/*
 * Builds and runs a Qt application that hosts web windows, tray icons and command dispatch.
 * AppBuilder collects the options, and build moves them into an App. Before the QApplication
 * exists, build quiets toolkit output, registers URL schemes and sets GL context sharing. It then
 * claims a single instance if asked, and creates the opener, the window state service and the web
 * engine profile under the app data folder. run creates the windows, schedules setup on the event
 * loop and runs that loop. It then tears down the parts in a fixed order and ends the process.
 */
#include "framework/app.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_escape.h"
#include "framework/asset_scope.h"
#include "framework/known_folders.h"
#include "framework/main_thread.h"
#include "framework/schemes.h"
#include "framework/web_window.h"

namespace kavo::framework {

namespace {

QIcon to_qicon(const windowing::Icon& icon) {
    // Wraps the RGBA bytes without copying, with rows of width*4 bytes. The copy() below detaches
    // the pixmap from icon.rgba, so the icon need not outlive this call.
    QImage image(icon.rgba.data(), int(icon.width), int(icon.height), int(icon.width * 4),
                 QImage::Format_RGBA8888);
    return QIcon(QPixmap::fromImage(image.copy()));
}

// KAVO_DEBUG=1 lets the toolkit's and the web engine's own output through.
bool debug_output() {
    const char* debug = std::getenv("KAVO_DEBUG");
    // Unset, empty or "0" means off; any other value, such as "1" or "yes", turns the output on.
    return debug && *debug && std::string_view(debug) != "0";
}

// The toolkit and its web engine report their set-up (GL type, init parameters, sandbox state)
// on standard error at every start; the program's own lines are the ones it writes itself.
void quiet_toolkit_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Critical and fatal messages are printed in the toolkit's log format; debug, info and warning
    // messages are dropped.
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, text)));
}

// Chromium writes its ERROR lines to standard error from every process even with its logging
// off, as in a release build; --log-level=3 leaves only the fatal ones, and the browser process
// hands the switch on to the processes it starts. The web engine reads its switches from
// QTWEBENGINE_CHROMIUM_FLAGS when that is set, the user's own, which come after it so that
// theirs win; else from the arguments after --webEngineArgs, which keeps the variable out of
// the programs started from here. Answers the toolkit's arguments, null-terminated.
std::vector<char*> toolkit_arguments(int argc, char** argv) {
    // Static, so the pointers stored in the argument vector stay valid for as long as the toolkit
    // keeps argv.
    static char marker[] = "--webEngineArgs";
    static char log_level[] = "--log-level=3";
    std::vector<char*> arguments(argv, argv + argc);
    if (!debug_output()) {
        if (const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) {
            // For example, flags "--foo" become "--log-level=3 --foo", so the user's own switch
            // comes last.
            const std::string quiet = std::string(log_level) + " " + flags;
            setenv("QTWEBENGINE_CHROMIUM_FLAGS", quiet.c_str(), 1);
        } else {
            auto at = std::find_if(arguments.begin(), arguments.end(), [](const char* argument) {
                return argument == std::string_view(marker);
            });
            // Without the marker, one is appended at the end, and the level always goes right
            // after it. For example, "prog --x" becomes "prog --x --webEngineArgs --log-level=3".
            if (at == arguments.end()) at = arguments.insert(at, marker);
            arguments.insert(at + 1, log_level);
        }
    }
    // The terminating null is not counted as an argument: build passes size minus one as argc.
    arguments.push_back(nullptr);
    return arguments;
}

void quiet_toolkit_messages() {
    if (!debug_output()) qInstallMessageHandler(quiet_toolkit_message);
}

}  // namespace

// Owns one tray's menu and icon. The activation lambda keeps raw pointers to both, which stay
// valid while this struct is kept in trays_.
struct App::Tray {
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<QSystemTrayIcon> icon;
};

App::~App() = default;

Result<std::filesystem::path> App::app_data_folder() const {
    auto roaming = known_folder("APPDATA");
    if (!roaming) return Failure{"The application data folder cannot be determined"};
    // The data folder is the APPDATA known folder joined with the app identifier.
    return *roaming / context_.identifier;
}

// Only an open window counts; a closed window with the same label is skipped, giving null if no
// open one matches.
windowing::Window* App::window(std::string_view label) const {
    for (const auto& window : windows_) {
        if (window->label() == label && window->is_open()) return window.get();
    }
    return nullptr;
}

QObject* App::native_window(std::string_view label) const {
    for (const auto& window : windows_)
        if (window->label() == label && window->is_open()) return window->native_object();
    return nullptr;
}

// Closed windows are skipped, and the first failure is returned, so windows after it don't get the
// event.
Result<> App::emit_event(const std::string& event, const std::string& payload_json) {
    for (const auto& window : windows_) {
        if (!window->is_open()) continue;
        if (auto done = window->emit_event(event, payload_json); !done) return done;
    }
    return {};
}

void App::dispatch(const std::string& command, const std::string& args_json, Reply reply) {
    // These two commands are answered here as JSON strings, before and without the program's
    // command table.
    if (command == "app:version") return reply(true, json_string(context_.version));
    if (command == "app:name") return reply(true, json_string(context_.product_name));
    if (!commands_.handler) return reply(false, json_string("No command handler"));
    commands_.handler(*this, command, args_json, std::move(reply));
}

bool App::tray_available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

Result<> App::create_tray(windowing::TraySpec spec) {
    auto tray = std::make_unique<Tray>();
    tray->menu = std::make_unique<QMenu>();
    for (const auto& item : spec.menu) {
        QAction* action = tray->menu->addAction(QString::fromStdString(item.label));
        action->setEnabled(item.enabled);
        // The connection's context is the menu, so it ends when the menu is destroyed. The lambda
        // holds its own copy of the menu callback and of the item id.
        QObject::connect(action, &QAction::triggered, tray->menu.get(),
                         [handler = spec.on_menu_item, id = item.id] {
                             if (handler) handler(id);
                         });
    }
    tray->icon = std::make_unique<QSystemTrayIcon>();
    if (spec.icon) tray->icon->setIcon(to_qicon(*spec.icon));
    tray->icon->setToolTip(QString::fromStdString(spec.tooltip));
    tray->icon->setContextMenu(tray->menu.get());
    QMenu* menu = tray->menu.get();
    QSystemTrayIcon* icon = tray->icon.get();
    // spec is moved into this lambda only after the loop above has copied what it needs from it.
    QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                     [spec = std::move(spec), menu, icon](QSystemTrayIcon::ActivationReason why) {
                         windowing::TrayEvent event;
                         switch (why) {
                             // A plain click may pop up the menu at the icon's centre. It then
                             // still reports an event with the default kind and button.
                             case QSystemTrayIcon::Trigger:
                                 if (spec.menu_on_left_click)
                                     menu->popup(icon->geometry().center());
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 event.kind = windowing::TrayEvent::Kind::double_click;
                                 break;
                             case QSystemTrayIcon::MiddleClick:
                                 event.button = windowing::TrayEvent::Button::middle;
                                 break;
                             case QSystemTrayIcon::Context:
                                 event.button = windowing::TrayEvent::Button::right;
                                 break;
                             // Any other reason reports nothing.
                             default: return;
                         }
                         if (spec.on_event) spec.on_event(event);
                     });
    tray->icon->show();
    trays_.push_back(std::move(tray));
    return {};
}

void App::exit(int code) {
    // Posted to the main thread, so exit can be called from any thread and always takes effect
    // from the event loop.
    run_on_main_thread([code] { QCoreApplication::exit(code); });
}

void App::create_windows() {
    // One WebWindow per configured window. Its commands go through dispatch, and its events go to
    // on_window_event_ when one is set.
    for (const auto& config : context_.windows) {
        auto window = std::make_unique<WebWindow>(
            config, profile_, &policy_,
            [this](const std::string& command, const std::string& args, Reply reply) {
                dispatch(command, args, std::move(reply));
            },
            opener_.get(),
            [this](windowing::Window& window, windowing::WindowEvent& event) {
                if (on_window_event_) on_window_event_(*this, window, event);
            });
        windows_.push_back(std::move(window));
        // The window state service is told of each window once the window is stored.
        window_state_->window_created(*windows_.back());
    }
}

void App::run() {
    // The pages start loading before the loop comes up: the web engine starts their render
    // process and their navigation meanwhile, which is the longest wait before a first paint.
    create_windows();
    // A zero-delay timer runs setup on the first turn of the event loop, after the windows exist.
    // A failing setup prints its error and exits the loop with code 101.
    QTimer::singleShot(0, qt_.get(), [this] {
        if (!setup_) return;
        if (auto done = setup_(*this); !done) {
            std::fprintf(stderr, "%s failed to start: %s\n", context_.product_name.c_str(),
                         done.error().c_str());
            exit(101);
        }
    });
    int code = qt_->exec();
    // Work that other threads post from now on is dropped: the program's long commands may
    // still be running, and answer after the toolkit has gone (their table ends at exit).
    end_main_thread_work();
    // The pages go before their profile, and the profile before the toolkit.
    windows_.clear();
    trays_.clear();
    // The profile is a raw pointer deleted by hand, after the windows that use it and before the
    // QApplication.
    delete profile_;
    profile_ = nullptr;
    instance_.reset();
    qt_.reset();
    // The process ends here, so run never returns to its caller.
    std::exit(code);
}

AppBuilder::AppBuilder(int argc, char** argv) : argc_(argc), argv_(argv) {}

AppBuilder& AppBuilder::single_instance(SecondLaunchHandler on_second_launch) {
    on_second_launch_ = std::move(on_second_launch);
    return *this;
}
AppBuilder& AppBuilder::window_state(WindowStateOptions options) {
    window_state_ = std::move(options);
    return *this;
}
AppBuilder& AppBuilder::commands(CommandHandler table) {
    commands_ = std::move(table);
    return *this;
}
AppBuilder& AppBuilder::setup(std::function<Result<>(App&)> setup) {
    setup_ = std::move(setup);
    return *this;
}
AppBuilder& AppBuilder::asset_types(AssetTypes types) {
    asset_types_ = std::move(types);
    return *this;
}
AppBuilder& AppBuilder::on_window_event(
    std::function<void(App&, windowing::Window&, windowing::WindowEvent&)> handler) {
    on_window_event_ = std::move(handler);
    return *this;
}

// Moves the builder's options into the App, which leaves the builder's members moved-from.
Result<std::unique_ptr<App>> AppBuilder::build(AppContext context) {
    std::unique_ptr<App> app(new App);
    app->context_ = std::move(context);
    app->states_ = std::move(states_);
    app->commands_ = std::move(commands_);
    app->setup_ = std::move(setup_);
    app->on_window_event_ = std::move(on_window_event_);

    const AppContext& ctx = app->context_;
    app->policy_.window_label = ctx.command_window;
    // Origin of the pages, served on kPageScheme at kPageHost. With the window label and the
    // command sets, it forms the policy handed to every window.
    app->policy_.origin = std::string(kPageScheme) + "://" + kPageHost;
    app->policy_.program_command = app->commands_.has_command;
    app->policy_.commands.insert(ctx.framework_commands.begin(), ctx.framework_commands.end());

    quiet_toolkit_messages();
    register_url_schemes();
    // The web engine shares its GL contexts with the widgets; this must precede the toolkit.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    app->qt_argv_ = toolkit_arguments(argc_, argv_);
    // argc excludes the trailing null. The vector is kept in the App, so the argv the QApplication
    // holds stays valid.
    app->qt_argc_ = int(app->qt_argv_.size()) - 1;
    app->qt_ = std::make_unique<QApplication>(app->qt_argc_, app->qt_argv_.data());
    QApplication::setApplicationName(QString::fromStdString(ctx.product_name));
    QApplication::setApplicationVersion(QString::fromStdString(ctx.version));
    QApplication::setDesktopFileName(QString::fromStdString(ctx.identifier));
    if (ctx.default_window_icon) QApplication::setWindowIcon(to_qicon(*ctx.default_window_icon));

    // Only when single_instance was given. If another instance takes over the launch, this process
    // exits with code 0; otherwise the App keeps the claimed instance object.
    if (on_second_launch_) {
        App* self = app.get();
        auto claimed = SingleInstance::claim(
            QString::fromStdString(ctx.identifier), QApplication::arguments(),
            [self, handler = std::move(on_second_launch_)](
                const QStringList& args, const QString& folder) { handler(*self, args, folder); });
        if (!claimed) return Failure{claimed.error()};
        if (claimed.value().first == SingleInstance::Role::handed_over) std::exit(0);
        app->instance_ = std::move(claimed.value().second);
    }

    auto data = app->app_data_folder();
    if (!data) return Failure{data.error()};
    std::filesystem::path folder = data.value();

    app->opener_ = std::make_unique<Opener>(
        std::set<std::string>(ctx.opener_url_schemes.begin(), ctx.opener_url_schemes.end()));
    App* self = app.get();
    app->window_state_ = std::make_unique<WindowStateService>(
        folder / kWindowStateFileName, std::move(window_state_),
        [self](const std::string& label) { return self->window(label); });

    // A named profile whose storage and cache live under the data folder's webview folder. The
    // scheme handlers are parented to it and go with it.
    app->profile_ = new QWebEngineProfile(QStringLiteral("webview"));
    app->profile_->setPersistentStoragePath(QString::fromStdString((folder / "webview").string()));
    app->profile_->setCachePath(QString::fromStdString((folder / "webview" / "cache").string()));
    app->profile_->installUrlSchemeHandler(kPageScheme,
                                           new PageSchemeHandler(ctx.assets, app->profile_));
    app->profile_->installUrlSchemeHandler(
        kAssetScheme, new AssetSchemeHandler(AssetScope(ctx.asset_scope, system_scope_resolver()),
                                             std::move(asset_types_), app->profile_));
    return app;
}

}  // namespace kavo::framework
