#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A screen reader's view of one program, for the end-to-end tests: reads and works the program's
# accessible tree on the desktop's accessibility bus (AT-SPI, through Debian's pyatspi), as Orca
# does. The program is the one with the given process id.
#
#   a11yreader.py PID tree
#       one line per control that is showing: ROLE|NAME|STATES|DESCRIPTION|VALUE, where STATES
#       is a comma-separated subset of checkable, checked, focusable, focused, editable,
#       selected, enabled; VALUE is the value interface's current value or empty
#   a11yreader.py PID nameless
#       ROLE|PARENT ROLE of each showing control without a name that a screen reader would have
#       to read: anything but a separator, one of a text area's scroll bars or viewport, or a
#       container (a node with children that takes no focus)
#   a11yreader.py PID focused
#       ROLE|NAME of the control that has the focus (a list, not its current cell), or nothing
#   a11yreader.py PID text ROLE NAME
#       the whole text of the control through the text interface
#   a11yreader.py PID label ROLE NAME
#       the names of the controls that label it (the labelled-by relation), one a line
#   a11yreader.py PID act ROLE NAME ACTION [EVENT]
#       does the named action (as the program names it: Toggle, Press, Increase...) on the
#       showing control with that role and name; with EVENT (an AT-SPI event such as
#       object:state-changed:checked) waits until the control raises it
#   a11yreader.py PID set ROLE NAME VALUE [EVENT]
#       sets the value through the value interface, then as act
# Exits 0 when done, 1 with a message on standard error when the program, the control, the
# action or the event is not found (within 10 seconds).
import sys
import time

import pyatspi
from gi.repository import GLib

STATES = [
    ("checkable", pyatspi.STATE_CHECKABLE),
    ("checked", pyatspi.STATE_CHECKED),
    ("focusable", pyatspi.STATE_FOCUSABLE),
    ("focused", pyatspi.STATE_FOCUSED),
    ("editable", pyatspi.STATE_EDITABLE),
    ("selected", pyatspi.STATE_SELECTED),
    ("enabled", pyatspi.STATE_ENABLED),
]


def die(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def find_app(pid, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that went away meanwhile
                pass
        time.sleep(0.2)
    die(f"no application with process {pid} on the accessibility bus")


def showing(acc):
    states = acc.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def walk(acc, depth=0):
    """The showing controls below acc, depth first, in the order the program gives them."""
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        yield child
        yield from walk(child, depth + 1)


def clean(text):
    return (text or "").replace("\n", "\\n").replace("|", "/")


def line(acc):
    states = acc.getState()
    names = [name for name, state in STATES if states.contains(state)]
    value = ""
    try:
        value = "%g" % acc.queryValue().currentValue
    except NotImplementedError:
        pass
    return "|".join(
        [acc.getRoleName(), clean(acc.name), ",".join(names), clean(acc.description), value]
    )


def find(app, role, name, seconds=10):
    deadline = time.monotonic() + seconds
    while True:
        for acc in walk(app):
            if acc.getRoleName() == role and acc.name == name:
                return acc
        if time.monotonic() >= deadline:
            die(f"no showing {role} named '{name}'")
        time.sleep(0.2)


def wait_for_event(acc, event_type, work):
    seen = []

    def listener(event):
        if event.source == acc:
            seen.append(event.type)

    pyatspi.Registry.registerEventListener(listener, event_type)
    context = GLib.MainContext.default()

    def spin(seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if not context.iteration(False):
                time.sleep(0.02)

    try:
        # The program hears of a new listener through the registry and sends only the events
        # someone listens to: give it a moment before the change.
        spin(0.5)
        work()
        deadline = time.monotonic() + 10
        while not seen and time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.02)
    finally:
        pyatspi.Registry.deregisterEventListener(listener, event_type)
    if not seen:
        die(f"no {event_type} from {acc.getRoleName()} '{acc.name}'")


def main(argv):
    if len(argv) < 3:
        die(__doc__ if __doc__ else "usage: a11yreader.py PID COMMAND ...")
    app = find_app(int(argv[1]))
    command, args = argv[2], argv[3:]
    if command == "tree":
        for acc in walk(app):
            print(line(acc))
    elif command == "nameless":
        for acc in walk(app):
            role = acc.getRoleName()
            parent = acc.parent.getRoleName() if acc.parent else ""
            if acc.name or role == "separator":
                continue
            # Qt's own parts of a text area: its scroll bars, read by their value, and the
            # viewport the text is drawn on (the area itself has the name and the text).
            if role == "scroll bar" or (role == "filler" and parent == "text"):
                continue
            focusable = acc.getState().contains(pyatspi.STATE_FOCUSABLE)
            if acc.childCount > 0 and not focusable:
                continue
            print(f"{role}|{parent}")
    elif command == "focused":
        for acc in walk(app):
            # A list's current cell says it is focused whether or not the list is: the list
            # itself tells.
            if acc.getRoleName() == "table cell":
                continue
            if acc.getState().contains(pyatspi.STATE_FOCUSED):
                print(f"{acc.getRoleName()}|{clean(acc.name)}")
                break
    elif command == "text":
        acc = find(app, args[0], args[1])
        text = acc.queryText()
        print(text.getText(0, text.characterCount))
    elif command == "label":
        acc = find(app, args[0], args[1])
        for relation in acc.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                for i in range(relation.getNTargets()):
                    print(relation.getTarget(i).name)
    elif command == "act":
        acc = find(app, args[0], args[1])
        action = acc.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if args[2] not in names:
            die(f"{args[0]} '{args[1]}' has no action {args[2]}, only {names}")

        def work():
            action.doAction(names.index(args[2]))

        if len(args) > 3:
            wait_for_event(acc, args[3], work)
        else:
            work()
    elif command == "set":
        acc = find(app, args[0], args[1])
        value = acc.queryValue()

        def work():
            value.currentValue = float(args[2])

        if len(args) > 3:
            wait_for_event(acc, args[3], work)
        else:
            work()
    else:
        die(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv)
