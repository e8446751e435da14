#!/usr/bin/env python3
"""A stand-in for the desktop session around the reader, for the end-to-end
tests: the screen saver service (org.freedesktop.ScreenSaver) on the session
bus, and logind (org.freedesktop.login1) with one session on a second bus
that plays the system bus.

    session_standin.py LOG SYSTEM_BUS_ADDRESS

The session bus is $DBUS_SESSION_BUS_ADDRESS. LOG gets one line for each
thing that happens, in order:

    ready                       both names are owned
    Inhibit COOKIE APP          a program asked the screen to stay on
    UnInhibit COOKIE            ... and let it go
    Dropped COOKIE              ... by leaving the bus (an end, a crash)
    Session PID                 a program asked logind for its session

Signals make the session change: SIGUSR1 starts the screen saver
(ActiveChanged true), SIGHUP stops it (ActiveChanged false), SIGUSR2 locks
the session (logind's Lock), SIGTERM ends the stand-in.
"""
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SAVER = "org.freedesktop.ScreenSaver"
LOGIN = "org.freedesktop.login1"
SESSION_PATH = "/org/freedesktop/login1/session/_31"

log = open(sys.argv[1], "a", buffering=1)


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.next_cookie = 1
        self.held = {}  # cookie -> the unique name of whoever holds it
        bus.add_signal_receiver(self.owner_changed, "NameOwnerChanged",
                                "org.freedesktop.DBus", "org.freedesktop.DBus",
                                "/org/freedesktop/DBus")

    @dbus.service.method(SAVER, in_signature="ss", out_signature="u",
                         sender_keyword="sender")
    def Inhibit(self, app, reason, sender=None):
        cookie = self.next_cookie
        self.next_cookie += 1
        self.held[cookie] = sender
        log.write(f"Inhibit {cookie} {app}\n")
        return dbus.UInt32(cookie)

    @dbus.service.method(SAVER, in_signature="u", out_signature="")
    def UnInhibit(self, cookie):
        if self.held.pop(int(cookie), None) is not None:
            log.write(f"UnInhibit {cookie}\n")

    @dbus.service.signal(SAVER, signature="b")
    def ActiveChanged(self, active):
        pass

    def owner_changed(self, name, old, new):
        # A connection that goes takes its inhibits with it.
        if new:
            return
        for cookie, holder in list(self.held.items()):
            if holder == name:
                del self.held[cookie]
                log.write(f"Dropped {cookie}\n")


class Manager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/login1")

    @dbus.service.method(LOGIN + ".Manager", in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        log.write(f"Session {pid}\n")
        return dbus.ObjectPath(SESSION_PATH)


class Session(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, SESSION_PATH)

    @dbus.service.signal(LOGIN + ".Session", signature="")
    def Lock(self):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    session_bus = dbus.SessionBus()
    system_bus = dbus.bus.BusConnection(sys.argv[2])
    names = [dbus.service.BusName(SAVER, session_bus),
             dbus.service.BusName(LOGIN, system_bus)]
    saver = ScreenSaver(session_bus)
    Manager(system_bus)
    session = Session(system_bus)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1,
                         lambda: saver.ActiveChanged(True) or True)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGHUP,
                         lambda: saver.ActiveChanged(False) or True)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR2,
                         lambda: session.Lock() or True)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM,
                         lambda: loop.quit() or False)
    log.write("ready\n")
    loop.run()
    del names


if __name__ == "__main__":
    main()
