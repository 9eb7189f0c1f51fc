/*
 * Grabs global shortcuts on the X11 root window and turns the matching key events into handler
 * calls. A registration first resolves the shortcut through combination: this lazily attaches to
 * the application's X11 connection, then maps the key to a keycode and the flags to a modifier
 * mask. The combination is grabbed once for each NumLock/CapsLock variant, and the grab is stored
 * under the shortcut's display text. The native event filter is installed when the connection is
 * taken. It checks each key press and release against the stored grabs and calls a handler once
 * per press and once for its release.
 */
#include "desktop/x11/x11_global_hotkeys.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QGuiApplication>

#include "desktop/x11/key_symbols.h"

namespace kavo::desktop::x11 {
namespace {

// NumLock is Mod2 and CapsLock is Lock on every common layout; a grab must ignore both.
constexpr uint16_t kIgnoredLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                      XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Only these bits are compared on a press, and lock bits in the event state are masked out. A
// press with NumLock on therefore still matches a grab made without it.
constexpr uint16_t kRelevant =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// A grab failing with this error code means another client already holds the combination; any
// other code is reported by its number.
constexpr uint8_t kBadAccess = 10;

// Alt maps to Mod1 and super to Mod4, so control+alt gives CONTROL|MOD_1. These are exactly the
// bits of kRelevant, so this mask compares directly with a press's masked state.
uint16_t modifiers_of(const Shortcut& s) {
    return static_cast<uint16_t>((s.shift ? XCB_MOD_MASK_SHIFT : 0) |
                                 (s.control ? XCB_MOD_MASK_CONTROL : 0) |
                                 (s.alt ? XCB_MOD_MASK_1 : 0) | (s.super ? XCB_MOD_MASK_4 : 0));
}

}  // namespace

X11GlobalHotkeys::X11GlobalHotkeys() = default;

// tried_ is set before any early return. A session without an X11 connection is therefore checked
// only once, and every later registration fails at the connection_ null check.
void X11GlobalHotkeys::connect_display() {
    if (tried_) return;
    tried_ = true;
    // Other platforms (offscreen, wayland) may still answer the interface, without a connection.
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    connection_ = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Grabs go on the root window of the first screen in the setup.
    root_ = xcb_setup_roots_iterator(setup).data->root;
    symbols_ = xcb_key_symbols_alloc(connection_);
    // The filter is installed only once connection_ is set, which is the same condition the
    // destructor uses to remove it.
    qGuiApp->installNativeEventFilter(this);
}

X11GlobalHotkeys::~X11GlobalHotkeys() {
    if (qGuiApp && connection_) qGuiApp->removeNativeEventFilter(this);
    if (symbols_) xcb_key_symbols_free(symbols_);
}

std::optional<std::pair<uint8_t, uint16_t>> X11GlobalHotkeys::combination(const Shortcut& shortcut,
                                                                          std::string& why) {
    connect_display();
    if (connection_ == nullptr) {
        why = "Global shortcuts need an X11 display; this session has none";
        return std::nullopt;
    }
    // With no keysym, codes stays null and the key gets the same "not on this keyboard" answer as
    // one without a keycode.
    const auto keysym = keysym_of_code(shortcut.code);
    xcb_keycode_t* codes = keysym ? xcb_key_symbols_get_keycode(symbols_, *keysym) : nullptr;
    // The returned keycode list ends with XCB_NO_SYMBOL, so an empty list starts with it. Only the
    // first keycode is used.
    if (codes == nullptr || codes[0] == XCB_NO_SYMBOL) {
        free(codes);
        why = "The key " + shortcut.code + " is not on this keyboard";
        return std::nullopt;
    }
    const uint8_t keycode = codes[0];
    free(codes);
    return std::pair{keycode, modifiers_of(shortcut)};
}

// Sends one checked grab per lock variant and waits for its reply before sending the next. On
// failure at variant i, the i variants already grabbed are released. For example, a failure on the
// third ungrabs the first two, so nothing of this registration stays behind.
Result<> X11GlobalHotkeys::grab(uint8_t keycode, uint16_t modifiers) {
    for (size_t i = 0; i < std::size(kIgnoredLocks); ++i) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection_, 1, root_, modifiers | kIgnoredLocks[i], keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            const uint8_t code = error->error_code;
            free(error);
            for (size_t k = 0; k < i; ++k)  // roll back what this registration grabbed
                xcb_ungrab_key(connection_, keycode, root_, modifiers | kIgnoredLocks[k]);
            // The ungrabs are unchecked requests; the flush sends them now instead of with some
            // later request.
            xcb_flush(connection_);
            if (code == kBadAccess) return Failure{"The shortcut is held by another program"};
            return Failure{"The shortcut could not be grabbed (X11 error " + std::to_string(code) +
                           ")"};
        }
    }
    return {};
}

void X11GlobalHotkeys::ungrab(uint8_t keycode, uint16_t modifiers) {
    for (const uint16_t locks : kIgnoredLocks)
        xcb_ungrab_key(connection_, keycode, root_, modifiers | locks);
    xcb_flush(connection_);
}

// Looks up by display text, the same key register_shortcut stores under. Shortcuts with equal text
// therefore count as one registration.
bool X11GlobalHotkeys::is_registered(const Shortcut& shortcut) {
    return grabs_.contains(display_shortcut(shortcut));
}

// Nothing is stored unless the grab succeeds. A registration with text already present replaces
// the stored Grab, and its down state starts over as false.
Result<> X11GlobalHotkeys::register_shortcut(const Shortcut& shortcut, Handler handler) {
    std::string why;
    const auto keys = combination(shortcut, why);
    if (!keys) return Failure{why};
    if (Result<> failed = grab(keys->first, keys->second); !failed) return failed;
    grabs_[display_shortcut(shortcut)] =
        Grab{keys->first, keys->second, shortcut, std::move(handler)};
    return {};
}

Result<> X11GlobalHotkeys::unregister_shortcut(const Shortcut& shortcut) {
    const auto found = grabs_.find(display_shortcut(shortcut));
    // Unregistering a shortcut that was never registered succeeds and does nothing.
    if (found == grabs_.end()) return {};
    ungrab(found->second.keycode, found->second.modifiers);
    grabs_.erase(found);
    return {};
}

// Returning true consumes the event, so a matched key never reaches the application's own widgets.
bool X11GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit marks an event sent by another client; masking it lets such events match as
    // well.
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    const bool press = type == XCB_KEY_PRESS;
    // The first grab with this keycode that passes the test below handles the event. Grabs are
    // visited in the order of their display text.
    for (auto& [name, grab] : grabs_) {
        if (grab.keycode != key->detail) continue;
        // A release of the key ends its press whatever the modifiers are by then: they may have
        // been released first.
        if (press ? (key->state & kRelevant) != grab.modifiers : !grab.down) continue;
        // A release reaches here only when down is true, so only a press can match this test.
        if (press == grab.down) return true;  // an auto-repeated press
        grab.down = press;
        // Copied: the handler may re-register and so replace this grab.
        const Handler handler = grab.handler;
        const Shortcut shortcut = grab.shortcut;
        // The loop returns right after the call, so grabs_ is not touched again after the handler
        // may have changed it.
        handler(shortcut, press ? KeyState::pressed : KeyState::released);
        return true;
    }
    return false;
}

}  // namespace kavo::desktop::x11
