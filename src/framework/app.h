// The application: built once from an AppBuilder and the application context, it owns the
// windows, the web profile, the services and the managed state, and runs the event loop.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/page_channel.h"
#include "framework/context.h"
#include "framework/opener.h"
#include "base/result.h"
#include "framework/schemes.h"
#include "framework/single_instance.h"
#include "windowing/tray.h"
#include "windowing/window.h"
#include "framework/window_state.h"

class QApplication;
class QWebEngineProfile;
class QSystemTrayIcon;
class QMenu;
class QObject;

namespace kavo::framework {

class App;
class WebWindow;

// The program's command table: which names it answers and the handler that answers them.
struct CommandHandler {
    std::function<bool(std::string_view)> has_command;
    std::function<void(App&, const std::string& command, const std::string& args_json, Reply)>
        handler;
};

class App {
public:
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The managed state of type T; registered with AppBuilder::manage.
    template <typename T>
    T& state() const {
        return *static_cast<T*>(states_.at(std::type_index(typeid(T))).get());
    }

    const AppContext& context() const { return context_; }
    // <roaming application data>/<identifier>
    Result<std::filesystem::path> app_data_folder() const;

    // The open window of that label, or null.
    windowing::Window* window(std::string_view label) const;
    // The Qt object of that open window, or null; main thread only.
    QObject* native_window(std::string_view label) const;
    // An event to the pages of every open window.
    Result<> emit_event(const std::string& event, const std::string& payload_json);

    WindowStateService& window_state() { return *window_state_; }
    Result<> create_tray(windowing::TraySpec spec);
    // Whether the desktop has a system tray to show icons in, now.
    bool tray_available() const;

    // Ends the event loop; the process then exits with the code.
    void exit(int code);
    // Creates the configured windows, which start loading their pages at once, and runs the
    // setup once the loop is up; never returns.
    [[noreturn]] void run();

private:
    friend class AppBuilder;
    App() = default;
    void dispatch(const std::string& command, const std::string& args_json, Reply reply);
    void create_windows();

    AppContext context_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    CommandHandler commands_;
    CallPolicy policy_;
    std::function<Result<>(App&)> setup_;
    std::function<void(App&, windowing::Window&, windowing::WindowEvent&)> on_window_event_;
    // The toolkit's arguments: the program's, with the web engine's switches of a quiet start.
    int qt_argc_ = 0;
    std::vector<char*> qt_argv_;
    std::unique_ptr<QApplication> qt_;
    std::unique_ptr<SingleInstance> instance_;
    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<Opener> opener_;
    std::unique_ptr<WindowStateService> window_state_;
    std::vector<std::unique_ptr<WebWindow>> windows_;
    struct Tray;
    std::vector<std::unique_ptr<Tray>> trays_;
};

using SecondLaunchHandler =
    std::function<void(App&, const QStringList& arguments, const QString& working_folder)>;

class AppBuilder {
public:
    // The strings of argv must outlive the application.
    AppBuilder(int argc, char** argv);

    template <typename T>
    AppBuilder& manage(std::shared_ptr<T> state) {
        states_[std::type_index(typeid(T))] = std::move(state);
        return *this;
    }
    AppBuilder& single_instance(SecondLaunchHandler on_second_launch);
    AppBuilder& window_state(WindowStateOptions options);
    AppBuilder& commands(CommandHandler table);
    AppBuilder& setup(std::function<Result<>(App&)> setup);
    // The program's own content types of the asset scheme's files, before the system's.
    AppBuilder& asset_types(AssetTypes types);
    AppBuilder& on_window_event(
        std::function<void(App&, windowing::Window&, windowing::WindowEvent&)> handler);

    // Starts the toolkit and the services. A launch that finds an instance running hands over
    // to it and ends the process here with exit code 0.
    Result<std::unique_ptr<App>> build(AppContext context);

private:
    int argc_;
    char** argv_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    SecondLaunchHandler on_second_launch_;
    WindowStateOptions window_state_;
    CommandHandler commands_;
    std::function<Result<>(App&)> setup_;
    AssetTypes asset_types_;
    std::function<void(App&, windowing::Window&, windowing::WindowEvent&)> on_window_event_;
};

}  // namespace kavo::framework
