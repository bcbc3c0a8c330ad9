#!/usr/bin/python3
"""Finds the editor's widgets through the accessibility bus and prints where they are.

  atspi.py wait APP SECONDS        until the application APP shows a frame
  atspi.py find APP ROLE NAME      centre "x y" of the first shown ROLE named NAME
  atspi.py press APP ROLE NAME     does the first action (a click) of the first shown ROLE
                                   named NAME, wherever its window stands
  atspi.py sliders APP             "x y w h value" of every shown slider, left to right
  atspi.py scroll-end APP          every shown vertical scroll bar to its end, and waits
                                   until each reads back its end

APP is the application's name, or NAME@PID for the one of that process (two copies of a
program share its name). Coordinates are screen pixels, for xdotool. Exit status 1 when
nothing matches.
"""
import sys
import time

import pyatspi


def application(name):
    name, _, pid = name.partition("@")
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name and (
                not pid or app.get_process_id() == int(pid)):
            return app
    return None


def extents(obj):
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def shown(obj):
    return obj.getState().contains(pyatspi.STATE_SHOWING)


def walk(obj, depth=0):
    if obj is None or depth > 40:
        return
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from walk(child, depth + 1)


def main(argv):
    cmd, app_name = argv[1], argv[2]
    if cmd == "wait":
        deadline = time.monotonic() + float(argv[3])
        while time.monotonic() < deadline:
            app = application(app_name)
            if app is not None and any(c.getRoleName() == "frame" and shown(c)
                                       for c in walk(app)):
                return 0
            time.sleep(0.1)
        return 1
    app = application(app_name)
    if app is None:
        return 1
    if cmd == "find":
        role, name = argv[3], argv[4]
        for obj in walk(app):
            if obj.getRoleName() == role and obj.name == name and shown(obj):
                x, y, w, h = extents(obj)
                print(x + w // 2, y + h // 2)
                return 0
        return 1
    if cmd == "press":
        role, name = argv[3], argv[4]
        for obj in walk(app):
            if obj.getRoleName() == role and obj.name == name and shown(obj):
                obj.queryAction().doAction(0)
                return 0
        return 1
    if cmd == "sliders":
        rows = []
        for obj in walk(app):
            if obj.getRoleName() == "slider" and shown(obj):
                value = obj.queryValue().currentValue
                rows.append(extents(obj) + (int(value),))
        for row in sorted(rows):
            print(*row)
        return 0 if rows else 1
    if cmd == "scroll-end":
        bars = []
        for obj in walk(app):
            if obj.getRoleName() == "scroll bar" and shown(obj):
                x, y, w, h = extents(obj)
                if h > w:
                    value = obj.queryValue()
                    value.currentValue = value.maximumValue
                    bars.append(value)
        # Done when every bar reads back its end: the page has moved by then.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if all(v.currentValue == v.maximumValue for v in bars):
                return 0 if bars else 1
            time.sleep(0.05)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
