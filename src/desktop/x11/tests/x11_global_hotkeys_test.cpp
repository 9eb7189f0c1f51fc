// Runs against a real X server: the one in DISPLAY, or an Xvfb started for the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "desktop/x11/key_symbols.h"
#include "desktop/x11/x11_global_hotkeys.h"

namespace kavo::desktop::x11 {
namespace {

Shortcut parse(const char* text) { return parse_shortcut(text).value(); }

// A second client of the same display, standing for another program and for the keyboard.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        symbols_ = xcb_key_symbols_alloc(connection_);
    }
    ~OtherClient() {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }
    uint8_t keycode(const char* code) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, *keysym_of_code(code));
        const uint8_t keycode = codes[0];
        free(codes);
        return keycode;
    }
    bool grab(const char* code, uint16_t modifiers) {
        const auto cookie = xcb_grab_key_checked(connection_, 1, root_, modifiers, keycode(code),
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
        free(error);
        return error == nullptr;
    }
    // Presses (and releases) keys as a keyboard would, modifiers first.
    void type(std::vector<const char*> keys, bool release = true) {
        for (const char* key : keys) fake(XCB_KEY_PRESS, key);
        if (release)
            for (auto it = keys.rbegin(); it != keys.rend(); ++it) fake(XCB_KEY_RELEASE, *it);
        xcb_aux_sync();
    }
    void fake(uint8_t type, const char* key) {
        const uint8_t code = std::string_view(key) == "Shift" ? shift_code() : keycode(key);
        xcb_test_fake_input(connection_, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

private:
    uint8_t shift_code() {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, 0xffe1);  // Shift_L
        const uint8_t keycode = codes[0];
        free(codes);
        return keycode;
    }
    void xcb_aux_sync() {
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_key_symbols_t* symbols_ = nullptr;
};

bool wait_for(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

TEST(X11GlobalHotkeys, PressesReachTheHandlerOnceAndReleasesAreReported) {
    X11GlobalHotkeys hotkeys;
    std::vector<GlobalHotkeys::KeyState> seen;
    const Shortcut shortcut = parse("Shift+F7");
    ASSERT_TRUE(hotkeys
                    .register_shortcut(shortcut,
                                       [&](const Shortcut&, auto state) { seen.push_back(state); })
                    .ok());
    EXPECT_TRUE(hotkeys.is_registered(shortcut));
    OtherClient keyboard;
    keyboard.type({"Shift", "F7"}, false);
    keyboard.fake(XCB_KEY_PRESS, "F7");  // auto-repeat: a second press with no release
    keyboard.type({}, false);
    keyboard.fake(XCB_KEY_RELEASE, "F7");
    keyboard.fake(XCB_KEY_RELEASE, "Shift");
    keyboard.type({});
    ASSERT_TRUE(wait_for([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen,
              (std::vector{GlobalHotkeys::KeyState::pressed, GlobalHotkeys::KeyState::released}));

    ASSERT_TRUE(hotkeys.unregister_shortcut(shortcut).ok());
    EXPECT_FALSE(hotkeys.is_registered(shortcut));
}

// However long the keys are held, a press is reported once; the key's release ends it in either
// release order, so the next press is reported again.
TEST(X11GlobalHotkeys, EveryPressIsReportedWhicheverKeyIsReleasedFirst) {
    struct Case {
        const char* name;
        std::vector<const char*> releases;
    };
    const Case cases[] = {{"key first", {"F9", "Shift"}}, {"modifiers first", {"Shift", "F9"}}};
    using State = GlobalHotkeys::KeyState;
    for (const Case& c : cases) {
        X11GlobalHotkeys hotkeys;
        std::vector<State> seen;
        const Shortcut shortcut = parse("Shift+F9");
        ASSERT_TRUE(hotkeys
                        .register_shortcut(
                            shortcut, [&](const Shortcut&, auto state) { seen.push_back(state); })
                        .ok());
        OtherClient keyboard;
        for (int press = 0; press < 2; ++press) {
            keyboard.type({"Shift", "F9"}, false);
            keyboard.fake(XCB_KEY_PRESS, "F9");  // held: auto-repeated presses
            keyboard.fake(XCB_KEY_PRESS, "F9");
            for (const char* key : c.releases) keyboard.fake(XCB_KEY_RELEASE, key);
            keyboard.type({});
        }
        wait_for([&] { return seen.size() >= 4; });
        EXPECT_EQ(seen,
                  (std::vector{State::pressed, State::released, State::pressed, State::released}))
            << c.name;
    }
}

TEST(X11GlobalHotkeys, ACombinationHeldByAnotherProgramIsRefusedAndRolledBack) {
    OtherClient other;
    ASSERT_TRUE(other.grab("F8", XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2));  // the NumLock variant
    X11GlobalHotkeys hotkeys;
    const Shortcut shortcut = parse("Ctrl+F8");
    EXPECT_EQ(hotkeys.register_shortcut(shortcut, [](auto&, auto) {}).error(),
              "The shortcut is held by another program");
    EXPECT_FALSE(hotkeys.is_registered(shortcut));
    // The variants grabbed before the refusal were released: a third client can take them.
    OtherClient third;
    EXPECT_TRUE(third.grab("F8", XCB_MOD_MASK_CONTROL));
}

// An Xvfb of the tests' own on a display it finds free itself. It lasts as long as the tests:
// the destructor stops it, and should the tests die first (an abort, a timeout's kill), the
// kernel kills it with them.
class PrivateDisplay {
public:
    PrivateDisplay() = default;
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    // The display's name once the server accepts clients; empty when it does not start in time.
    std::string start(std::chrono::seconds deadline) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return {};
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            // Descriptor 3 without close-on-exec, for the server to write to.
            if (ready[1] == 3 ? fcntl(3, F_SETFD, 0) != 0 : dup2(ready[1], 3) != 3) _exit(127);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                   "1280x1024x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display's number once it is ready, and closes the pipe if it
        // ends first.
        std::string number;
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd wait{ready[0], POLLIN, 0};
            const int polled =
                left.count() > 0 ? poll(&wait, 1, static_cast<int>(left.count())) : 0;
            if (polled < 0 && errno == EINTR) continue;
            char chunk[16];
            const ssize_t got = polled > 0 ? read(ready[0], chunk, sizeof chunk) : 0;
            if (got <= 0) break;
            number.append(chunk, static_cast<size_t>(got));
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos) return {};
        return ":" + number.substr(0, number.find('\n'));
    }

private:
    pid_t pid_ = -1;
};

}  // namespace
}  // namespace kavo::desktop::x11

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // no display to list them
    kavo::desktop::x11::PrivateDisplay xvfb;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        const std::string display = xvfb.start(std::chrono::seconds(60));
        if (display.empty()) {
            std::fprintf(stderr, "Xvfb is needed for these tests and did not start\n");
            return 1;
        }
        qputenv("DISPLAY", display.c_str());
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
