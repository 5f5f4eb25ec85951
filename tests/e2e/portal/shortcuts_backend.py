#!/usr/bin/python3
"""A stand-in desktop for the global-shortcuts portal: the backend side
(org.freedesktop.impl.portal.GlobalShortcuts) that the real xdg-desktop-portal
frontend calls. Instead of asking a user, it grants what the test set, and a
control interface lets the test press and release the bound shortcuts.

Control (object /org/sbtest/control, interface org.sbtest.Control):
  SetGrant(s)   forgets the last declaration; "*" grants every shortcut as asked; else a comma list of ids,
                each optionally "=TRIGGER" (the user changed it); "" refuses;
                "no-session" never answers the request for a session.
  Declared() -> s   JSON: [[id, description, preferred_trigger], ...] of the
                    last BindShortcuts, "" before any.
  Activate(s id), Deactivate(s id)   the shortcut's key went down / up.
Needs python3-dbus and python3-gi (GLib main loop)."""

import json
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.impl.portal.desktop.sbtest"
PATH = "/org/freedesktop/portal/desktop"
IMPL = "org.freedesktop.impl.portal.GlobalShortcuts"
SESSION = "org.freedesktop.impl.portal.Session"
CONTROL = "org.sbtest.Control"


class Session(dbus.service.Object):
    def __init__(self, bus, path, backend):
        super().__init__(bus, path)
        self.path = path
        self.backend = backend

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.backend.sessions.pop(self.path, None)
        self.remove_from_connection()

    @dbus.service.signal(SESSION, signature="")
    def Closed(self):
        pass


class Backend(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.sessions = {}
        self.grant = "*"
        self.declared = None
        self.bound = {}   # session -> [(id, props)]
        self.unanswered = []

    @dbus.service.method(IMPL, in_signature="oosa{sv}", out_signature="ua{sv}",
                         async_callbacks=("reply", "error"))
    def CreateSession(self, handle, session_handle, app_id, options, reply, error):
        if self.grant == "no-session":
            self.unanswered.append((reply, error))  # a desktop that never answers
            return
        self.sessions[str(session_handle)] = Session(self.bus, session_handle, self)
        reply(dbus.UInt32(0), dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(IMPL, in_signature="ooa(sa{sv})sa{sv}", out_signature="ua{sv}")
    def BindShortcuts(self, handle, session_handle, shortcuts, parent_window, options):
        self.declared = [[str(i), str(p.get("description", "")), str(p.get("preferred_trigger", ""))]
                         for i, p in shortcuts]
        if self.grant == "":
            return dbus.UInt32(1), dbus.Dictionary({}, signature="sv")
        if self.grant == "*":
            chosen = {i: t for i, _, t in self.declared}
        else:
            chosen = {}
            for item in self.grant.split(","):
                sid, _, trigger = item.partition("=")
                chosen[sid] = trigger
        granted = []
        for sid, description, preferred in self.declared:
            if sid in chosen:
                granted.append(dbus.Struct(
                    (sid, dbus.Dictionary({"description": description,
                                           "trigger_description": chosen[sid] or preferred},
                                          signature="sv")), signature="sa{sv}"))
        self.bound[str(session_handle)] = granted
        return dbus.UInt32(0), dbus.Dictionary(
            {"shortcuts": dbus.Array(granted, signature="(sa{sv})")}, signature="sv")

    @dbus.service.method(IMPL, in_signature="oo", out_signature="ua{sv}")
    def ListShortcuts(self, handle, session_handle):
        return dbus.UInt32(0), dbus.Dictionary(
            {"shortcuts": dbus.Array(self.bound.get(str(session_handle), []),
                                     signature="(sa{sv})")}, signature="sv")

    @dbus.service.signal(IMPL, signature="osta{sv}")
    def Activated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(IMPL, signature="osta{sv}")
    def Deactivated(self, session_handle, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(IMPL, signature="oa(sa{sv})")
    def ShortcutsChanged(self, session_handle, shortcuts):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, backend):
        super().__init__(bus, "/org/sbtest/control")
        self.backend = backend

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def SetGrant(self, grant):
        """Also forgets the last declaration: the next board declares afresh."""
        self.backend.grant = str(grant)
        self.backend.declared = None

    @dbus.service.method(CONTROL, in_signature="", out_signature="s")
    def Declared(self):
        return "" if self.backend.declared is None else json.dumps(self.backend.declared)

    def _emit(self, signal, sid):
        if not self.backend.sessions:
            raise dbus.exceptions.DBusException("no session open", name=CONTROL + ".NoSession")
        stamp = dbus.UInt64(int(time.monotonic() * 1000))
        for session in list(self.backend.sessions):
            signal(dbus.ObjectPath(session), sid, stamp, dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def Activate(self, sid):
        self._emit(self.backend.Activated, sid)

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def Deactivate(self, sid):
        self._emit(self.backend.Deactivated, sid)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    backend = Backend(bus)
    Control(bus, backend)
    # Owned last, so that an owner means every object is in place.
    keep = dbus.service.BusName(NAME, bus, do_not_queue=True)
    print("stand-in shortcuts backend on the bus as %s" % NAME, flush=True)
    loop = GLib.MainLoop()
    bus.add_signal_receiver(loop.quit, signal_name="Disconnected",
                            dbus_interface="org.freedesktop.DBus.Local")
    loop.run()
    del keep


if __name__ == "__main__":
    sys.exit(main())
