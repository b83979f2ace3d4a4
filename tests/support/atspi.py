#!/usr/bin/python3
"""Reads the accessibility tree (AT-SPI) of one running process, as a screen reader does.

  atspi.py PID name                  prints the application's accessible name
  atspi.py PID find ROLE NAME ...    waits until an object of each role and name is in the tree
  atspi.py PID press ROLE NAME       waits for that object and performs its first action (a click)
  atspi.py PID press-in FRAME ROLE NAME   the same, inside the window (frame) named FRAME
  atspi.py PID lacks ROLE NAME ROLE2 NAME2   waits for the first object, then fails if it holds one
                                     of the second role and name (a check box a dialog hides)
  atspi.py PID showing ROLE NAME     waits until that object is on screen (an open menu's item)
  atspi.py PID active FRAME          waits until that window is the active one (it has the focus)
  atspi.py PID close FRAME           presses the close button of that window's own title bar
                                     (client-side decorations: its first panel's last button,
                                     whatever the button is called in the user's language)

Roles are AT-SPI's role names ("frame", "heading", "push button", "menu item"). Every wait is
bounded; on failure the last tree seen is printed, so the report shows what was there instead.
"""
import sys
import time

import pyatspi

TIMEOUT_S = 30.0


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that just left the bus
            continue
    return None


def walk(node, depth=0, limit=60):
    """Yields (depth, object) for the tree below `node`, children in order."""
    if node is None or depth > limit:
        return
    yield depth, node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, limit)


def describe(node):
    try:
        return "%s %r" % (node.getRoleName(), node.name)
    except Exception:
        return "(gone)"


def tree_text(app):
    if app is None:
        return "(no application with that process id on the accessibility bus)"
    return "\n".join("  " * d + describe(n) for d, n in walk(app))


def find(app, role, name):
    for _, node in walk(app):
        try:
            if node.getRoleName() == role and node.name == name:
                return node
        except Exception:
            continue
    return None


def wait_for(pid, wanted, frame=None):
    """Waits until every (role, name) of `wanted` is in the process's tree (in the frame named
    `frame`, if given); the objects found."""
    deadline = time.monotonic() + TIMEOUT_S
    app = None
    while True:
        app = application(pid)
        root = find(app, "frame", frame) if app is not None and frame is not None else app
        found = [find(root, role, name) for role, name in wanted] if root is not None else []
        if root is not None and found and all(found):
            return app, found
        if time.monotonic() > deadline:
            missing = [f"{r} {n!r}" for (r, n), f in zip(wanted, found or [None] * len(wanted)) if not f]
            sys.exit("atspi: after %.0f s still missing %s; the tree:\n%s" % (TIMEOUT_S, ", ".join(missing),
                                                                              tree_text(app)))
        time.sleep(0.2)


def main(argv):
    pid, command, rest = int(argv[1]), argv[2], argv[3:]
    if command == "name":
        deadline = time.monotonic() + TIMEOUT_S
        while (app := application(pid)) is None:
            if time.monotonic() > deadline:
                sys.exit("atspi: no application with process id %d on the accessibility bus after %.0f s"
                         % (pid, TIMEOUT_S))
            time.sleep(0.2)
        print(app.name)
    elif command == "press-in" and len(rest) == 3:
        _, found = wait_for(pid, [(rest[1], rest[2])], frame=rest[0])
        found[0].queryAction().doAction(0)
        print(describe(found[0]))
    elif command == "lacks" and len(rest) == 4:
        _, found = wait_for(pid, [(rest[0], rest[1])])
        if find(found[0], rest[2], rest[3]) is not None:
            sys.exit("atspi: %s has %s %r; its tree:\n%s" % (describe(found[0]), rest[2], rest[3],
                                                            "\n".join("  " * d + describe(n) for d, n in walk(found[0]))))
        print("no %s %r in %s" % (rest[2], rest[3], describe(found[0])))
    elif command == "showing" and len(rest) == 2:
        deadline = time.monotonic() + TIMEOUT_S
        while True:
            node = find(application(pid), rest[0], rest[1])
            try:
                if node is not None and node.getState().contains(pyatspi.STATE_SHOWING):
                    print(describe(node))
                    break
            except Exception:
                pass
            if time.monotonic() > deadline:
                sys.exit("atspi: after %.0f s %s %r is still not showing; the tree:\n%s"
                         % (TIMEOUT_S, rest[0], rest[1], tree_text(application(pid))))
            time.sleep(0.1)
    elif command == "active" and len(rest) == 1:
        deadline = time.monotonic() + TIMEOUT_S
        while True:
            app = application(pid)
            frame = find(app, "frame", rest[0]) if app is not None else None
            try:
                if frame is not None and frame.getState().contains(pyatspi.STATE_ACTIVE):
                    print(describe(frame))
                    break
            except Exception:
                pass
            if time.monotonic() > deadline:
                states = frame.getState().getStates() if frame is not None else "no such window"
                sys.exit("atspi: after %.0f s the window %r is still not active; its states: %s"
                         % (TIMEOUT_S, rest[0], states))
            time.sleep(0.1)
    elif command == "close" and len(rest) == 1:
        deadline = time.monotonic() + TIMEOUT_S
        while True:
            app = application(pid)
            frame = find(app, "frame", rest[0]) if app is not None else None
            bar = find(frame, "panel", "") if frame is not None else None
            buttons = [n for _, n in walk(bar) if describe(n).startswith("push button")] if bar else []
            if buttons:
                buttons[-1].queryAction().doAction(0)
                print(describe(buttons[-1]))
                break
            if time.monotonic() > deadline:
                sys.exit("atspi: after %.0f s no title bar with a button in the window %r; the tree:\n%s"
                         % (TIMEOUT_S, rest[0], tree_text(app)))
            time.sleep(0.2)
    elif command in ("find", "press") and rest and len(rest) % 2 == 0:
        wanted = list(zip(rest[0::2], rest[1::2]))
        _, found = wait_for(pid, wanted)
        if command == "press":
            found[0].queryAction().doAction(0)
        for node in found:
            print(describe(node))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
