# A GTK 3 window that accepts dropped URI lists, through GTK's own drop handling: it asks for
# text/uri-list at the drop and finishes the drop. Prints "ready" once mapped, "over" at the first
# motion of each drag over it, and for each drop "drop " and the bytes it received, in hexadecimal.
import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk


def say(line):
    print(line, flush=True)


over = False  # since the drag entered


def on_motion(*_):
    global over
    if not over:
        over = True
        say("over")
    return False  # GTK's default answers the motion with a copy


def on_leave(*_):
    global over
    over = False


def on_received(_widget, _context, _x, _y, data, _info, _time):
    say("drop " + (data.get_data() or b"").hex())


window = Gtk.Window(title="KavoDropTarget GTK")
window.set_default_size(320, 240)
window.drag_dest_set(
    Gtk.DestDefaults.ALL, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY
)
window.connect("drag-motion", on_motion)
window.connect("drag-leave", on_leave)
window.connect("drag-data-received", on_received)
window.connect("map-event", lambda *_: say("ready"))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
