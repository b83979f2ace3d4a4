#!/usr/bin/python3
"""A stand-in for the desktop's notification service on the test's session bus.

It owns org.freedesktop.Notifications and prints one line per call it gets:
  ready
  notify ID {"app_name": ..., "app_icon": ..., "summary": ..., "body": ..., "actions": [...]}
  close ID
Tests make it act as a person at the desktop would, through its own interface org.corvel.TestDesktop
(same object): Click(u id) sends ActionInvoked(id, "default"); Dismiss(u id) sends
NotificationClosed(id, 2).
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


def say(line):
    print(line, flush=True)


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.next_id = 1

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        nid = self.next_id
        self.next_id += 1
        say("notify %d %s" % (nid, json.dumps({"app_name": str(app_name), "app_icon": str(app_icon),
                                               "summary": str(summary), "body": str(body),
                                               "actions": [str(a) for a in actions]})))
        return nid

    @dbus.service.method(NAME, in_signature="u")
    def CloseNotification(self, nid):
        say("close %d" % nid)

    @dbus.service.method(NAME, out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NAME, out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "corvel tests", "1", "1.2")

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, nid, action):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    @dbus.service.method("org.corvel.TestDesktop", in_signature="u")
    def Click(self, nid):
        self.ActionInvoked(nid, "default")

    @dbus.service.method("org.corvel.TestDesktop", in_signature="u")
    def Dismiss(self, nid):
        self.NotificationClosed(nid, 2)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    service = Notifications(bus)
    say("ready")
    GLib.MainLoop().run()
    del name, service


if __name__ == "__main__":
    main()
