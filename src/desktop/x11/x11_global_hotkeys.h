// The global hotkey service on X11: a key grab on the root window for every NumLock/CapsLock
// combination, presses read through a native event filter on the main thread.
#pragma once

#include <QAbstractNativeEventFilter>
#include <map>
#include <memory>

#include "desktop/desktop_app.h"
#include "desktop/shortcut_text.h"

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace kavo::desktop::x11 {

class X11GlobalHotkeys : public GlobalHotkeys, public QAbstractNativeEventFilter {
public:
    // Uses the application's X11 connection, taken at the first registration (the application
    // may not exist yet when this is made); without one every registration fails saying why.
    X11GlobalHotkeys();
    ~X11GlobalHotkeys() override;

    bool is_registered(const Shortcut& shortcut) override;
    Result<> register_shortcut(const Shortcut& shortcut, Handler handler) override;
    Result<> unregister_shortcut(const Shortcut& shortcut) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        uint8_t keycode = 0;
        uint16_t modifiers = 0;
        Shortcut shortcut;
        Handler handler;
        bool down = false;  // auto-repeat sends presses without releases: toggle once
    };
    void connect_display();
    Result<> grab(uint8_t keycode, uint16_t modifiers);
    void ungrab(uint8_t keycode, uint16_t modifiers);
    std::optional<std::pair<uint8_t, uint16_t>> combination(const Shortcut& shortcut,
                                                            std::string& why);

    bool tried_ = false;
    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    _XCBKeySymbols* symbols_ = nullptr;
    std::map<std::string, Grab> grabs_;  // by canonical text
};

}  // namespace kavo::desktop::x11
