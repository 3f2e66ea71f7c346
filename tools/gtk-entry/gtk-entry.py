#!/usr/bin/python3
"""A GTK 3 text entry for the typing tests: a toolkit other than Qt.

Reports on stdout, one line each:
  READY <window id>       once the window is shown
  FOCUS in | FOCUS out    when the window gains or loses the keyboard
  TEXT <percent-encoded>  whenever the entry's text changes
  CARET <n>               answer to "caret": the cursor position in code points
  NOW <percent-encoded>   answer to "text": the entry's text now
  GRABBED | UNGRABBED     with --grab, once it holds the keyboard / let it go
Commands on stdin, one per line: caret, text, clear, release (with --grab), quit.
With --grab it takes the whole keyboard, as a password prompt does.
"""
import sys
import urllib.parse

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def main():
    grab = "--grab" in sys.argv[1:]
    names = [a for a in sys.argv[1:] if not a.startswith("--")]
    title = names[0] if names else "vd-gtk-entry"

    win = Gtk.Window(title=title)
    win.set_default_size(400, 60)
    entry = Gtk.Entry()
    win.add(entry)
    win.connect("destroy", Gtk.main_quit)
    entry.connect("changed", lambda e: say("TEXT " + urllib.parse.quote(e.get_text(), safe="")))
    win.connect("focus-in-event", lambda *a: say("FOCUS in") or False)
    win.connect("focus-out-event", lambda *a: say("FOCUS out") or False)
    win.show_all()
    entry.grab_focus()

    seat = Gdk.Display.get_default().get_default_seat()

    def take_keyboard():
        status = seat.grab(win.get_window(), Gdk.SeatCapabilities.KEYBOARD, False, None, None,
                           None, None)
        if status == Gdk.GrabStatus.SUCCESS:
            say("GRABBED")
            return False
        return True  # try again: the window may not be viewable yet

    def command(source, condition):
        line = sys.stdin.readline()
        if not line:
            Gtk.main_quit()
            return False
        line = line.strip()
        if line == "caret":
            say("CARET %d" % entry.get_position())
        elif line == "text":
            say("NOW " + urllib.parse.quote(entry.get_text(), safe=""))
        elif line == "clear":
            entry.set_text("")
            say("CLEARED")
        elif line == "release":
            seat.ungrab()
            Gdk.Display.get_default().flush()
            say("UNGRABBED")
        elif line == "quit":
            Gtk.main_quit()
            return False
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)

    def ready():
        say("READY %d" % win.get_window().get_xid())
        if grab:
            GLib.timeout_add(20, take_keyboard)
        return False

    GLib.idle_add(ready)
    Gtk.main()


if __name__ == "__main__":
    main()
