// A window that speaks XDND itself over Xlib, as a toolkit-less program would: it declares
// XdndAware, accepts every position with a copy, and at the drop asks the source for
// text/uri-list by a selection request, then answers XdndFinished. Prints "ready" once mapped,
// "over" at the first position of each drag over it, then "drop " and the received bytes in
// hexadecimal, or "refused" when the source did not convert the selection.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string>

namespace {

struct Atoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, copy, uri_list, property;
};

Atoms intern(Display* display) {
    auto a = [&](const char* name) { return XInternAtom(display, name, False); };
    return {a("XdndAware"),      a("XdndEnter"),     a("XdndPosition"),  a("XdndStatus"),
            a("XdndLeave"),      a("XdndDrop"),      a("XdndFinished"),  a("XdndSelection"),
            a("XdndActionCopy"), a("text/uri-list"), a("KAVO_DROP_DATA")};
}

void send_to(Display* display, Window to, Atom type, Window self, long l1, long l2, long l3,
             long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(self);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hex(const unsigned char* bytes, unsigned long count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned long i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const Atoms atoms = intern(display);
    const int screen = DefaultScreen(display);
    Window self = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 320, 240, 0,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, self, "KavoDropTarget Xlib");
    const long version = 5;
    XChangeProperty(display, self, atoms.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XSelectInput(display, self, StructureNotifyMask);
    XMapWindow(display, self);

    Window source = None;
    bool over = false;  // since the last enter
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            say("ready");
        } else if (event.type == ClientMessage) {
            const XClientMessageEvent& message = event.xclient;
            if (message.message_type == atoms.enter) {
                source = static_cast<Window>(message.data.l[0]);
                over = false;
            } else if (message.message_type == atoms.position) {
                // Accepted everywhere, and sent every position (bit 1), with a copy.
                send_to(display, static_cast<Window>(message.data.l[0]), atoms.status, self, 3, 0,
                        0, static_cast<long>(atoms.copy));
                if (!over) say("over");
                over = true;
            } else if (message.message_type == atoms.leave) {
                source = None;
                over = false;
            } else if (message.message_type == atoms.drop) {
                over = false;
                source = static_cast<Window>(message.data.l[0]);
                XConvertSelection(display, atoms.selection, atoms.uri_list, atoms.property, self,
                                  static_cast<Time>(message.data.l[2]));
                XFlush(display);
            }
        } else if (event.type == SelectionNotify && source != None) {
            bool received = false;
            if (event.xselection.property != None) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display, self, atoms.property, 0, 1 << 20, True,
                                       AnyPropertyType, &type, &format, &count, &after,
                                       &data) == Success &&
                    format == 8) {
                    say("drop " + hex(data, count));
                    received = true;
                }
                if (data) XFree(data);
            }
            if (!received) say("refused");
            send_to(display, source, atoms.finished, self, received ? 1 : 0,
                    received ? static_cast<long>(atoms.copy) : 0, 0, 0);
            source = None;
        }
    }
}
