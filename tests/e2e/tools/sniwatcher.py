#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A desktop tray for the end-to-end tests: it owns org.kde.StatusNotifierWatcher on the session
# bus, as a panel that shows StatusNotifierItems does, and drives the items that register.
#
# Prints, one line each, flushed at once:
#   ready                  it owns the watcher's name
#   registered SERVICE     an item registered
# Commands on standard input, one a line; each answers one line ("ok ...", or "error ...")
# after its result lines:
#   labels                 the item's menu labels, one "label TEXT" line each
#   checked LABEL          "ok 1" when the check item with this label is checked, "ok 0" if not
#   icon                   "ok WIDTHxHEIGHT ..." for each picture of the item's IconPixmap
#   activate               a left click on the item (Activate)
#   click LABEL            a click on the menu item with this label
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
items = []  # (bus name, object path)


def say(line):
    print(line, flush=True)


def on_call(connection, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        service = params.unpack()[0]
        # The argument is a bus name (the item lives at /StatusNotifierItem) or an object path
        # on the caller's connection.
        if service.startswith("/"):
            items.append((sender, service))
        else:
            items.append((service, "/StatusNotifierItem"))
        connection.emit_signal(None, path, interface, "StatusNotifierItemRegistered",
                               GLib.Variant("(s)", (service,)))
        say("registered " + service)
    invocation.return_value(None)


def on_get(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", [name for name, _ in items])
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def item_call(interface, method, args, path=None):
    name, item_path = items[-1]
    return bus.call_sync(name, path or item_path, interface, method, args, None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def item_property(name):
    reply = item_call("org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)))
    return reply.unpack()[0]


def menu_entries():
    menu = item_property("Menu")
    # As a panel does before it shows the menu: the program may bring its items up to date.
    item_call("com.canonical.dbusmenu", "AboutToShow", GLib.Variant("(i)", (0,)), path=menu)
    layout = item_call("com.canonical.dbusmenu", "GetLayout",
                       GLib.Variant("(iias)", (0, -1, [])), path=menu).unpack()[1]
    found = []

    def walk(node):
        ident, props, children = node
        if props.get("type") != "separator" and "label" in props:
            found.append((ident, props["label"], props.get("toggle-state", -1)))
        for child in children:
            walk(child)

    walk(layout)
    return menu, found


def command(line):
    words = line.strip().split(" ", 1)
    if not items:
        return "error no item registered"
    if words[0] == "labels":
        for _, label, _ in menu_entries()[1]:
            say("label " + label)
        return "ok"
    if words[0] == "checked" and len(words) == 2:
        for _, label, state in menu_entries()[1]:
            if label == words[1]:
                return "ok %d" % (1 if state == 1 else 0)
        return "error no menu item " + words[1]
    if words[0] == "icon":
        sizes = ["%dx%d" % (w, h) for w, h, _ in item_property("IconPixmap")]
        return "ok " + " ".join(sizes)
    if words[0] == "activate":
        item_call("org.kde.StatusNotifierItem", "Activate", GLib.Variant("(ii)", (0, 0)))
        return "ok"
    if words[0] == "click" and len(words) == 2:
        menu, entries = menu_entries()
        for ident, label, _ in entries:
            if label == words[1]:
                item_call("com.canonical.dbusmenu", "Event",
                          GLib.Variant("(isvu)", (ident, "clicked", GLib.Variant("i", 0), 0)),
                          path=menu)
                return "ok"
        return "error no menu item " + words[1]
    return "error unknown command " + line.strip()


def on_input(channel, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    try:
        say(command(line))
    except GLib.Error as error:
        say("error " + error.message)
    return True


node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
bus.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)
Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher",
                               Gio.BusNameOwnerFlags.NONE, lambda *a: say("ready"), None)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
loop = GLib.MainLoop()
loop.run()
