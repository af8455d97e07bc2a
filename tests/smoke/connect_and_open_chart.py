"""The program as scripts/run builds it, used as a new user first uses it: Drive > Connect, Ethernet to
the simulated drive, then a form that draws a chart (Limits > Temperature) from the System Browser.

Runs inside what scripts/smoke prepares (an X server, a D-Bus session with the accessibility bus, the
simulated drive at DRIVE_IP, QOR started with accessibility on). Widgets are found by role and name
over the accessibility bus, as a user reads them; the clicks and keys go through xdotool."""
import os
import subprocess
import sys
import time

import pyatspi


def fail(message):
    print("smoke: " + message, file=sys.stderr)
    sys.exit(1)


def walk(node, depth=0):
    if depth > 40:
        return
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        if child is not None:
            yield child
            yield from walk(child, depth + 1)


def find_all(root, role=None, name=None):
    found = []
    for node in walk(root):
        try:
            if role and node.getRoleName() != role:
                continue
            if name is not None and (node.name or "") != name:
                continue
            found.append(node)
        except Exception:
            continue
    return found


def wait_for(what, probe, timeout):
    end = time.time() + timeout
    while time.time() < end:
        result = probe()
        if result:
            return result
        time.sleep(0.25)
    fail("%s did not appear within %d s" % (what, timeout))


def messages(app):
    """The texts of the message boxes open now."""
    texts = []
    for window in app:
        if window is not None and window.getRoleName() == "alert":
            labels = [label.name for label in find_all(window, "label") if label.name]
            texts.append("%s: %s" % (window.name, " / ".join(labels)))
    return texts


def act(node):
    try:
        node.queryAction().doAction(0)
    except Exception as error:  # an action that opens a modal dialog answers only when it closes
        if "reply" not in str(error):
            raise


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def click(node, clicks=1):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + min(w // 2, 40)), str(y + h // 2),
                    "click", "--repeat", str(clicks), "1"], check=True)


def choose(combo, entry):
    """Opens the combo box's list with a click and clicks the entry, as a user picks it."""
    if combo.name == entry:
        return
    if entry not in [item.name for item in find_all(combo, "list item")]:
        fail("no entry %s in %s" % (entry, [item.name for item in find_all(combo, "list item")]))
    click(combo)
    time.sleep(0.5)
    click(wait_for("the list of " + entry, lambda: next(
        (item for item in find_all(combo, "list item", entry)
         if item.getState().contains(pyatspi.STATE_SHOWING)), None), 5))
    wait_for("%s chosen (the box shows %s)" % (entry, combo.name), lambda: combo.name == entry, 5)


def main():
    app = wait_for("QOR on the accessibility bus",
                   lambda: next((a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "QOR"), None),
                   60)
    connect = wait_for("Drive > Connect", lambda: next(iter(find_all(app, "menu item", "Connect")), None), 30)
    act(connect)
    dialog = wait_for("the connect dialog",
                      lambda: next((w for w in app if w is not None and "Connect To Drive" in (w.name or "")), None), 15)
    choose(find_all(dialog, "combo box")[0], "Ethernet")
    address = wait_for("the IP address field",
                       lambda: [t for t in find_all(dialog, "text") if "EditableText" in t.get_interfaces()], 5)[0]
    click(address)
    keys("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "30", os.environ["DRIVE_IP"]], check=True)
    keys("Tab")
    access = [c for c in find_all(dialog, "combo box") if find_all(c, "list item", "Read/Write")]
    if access:
        choose(access[0], "Read/Write")
    act(find_all(dialog, "push button", "Connect")[0])

    def connected():
        if messages(app):
            fail("connecting showed " + "; ".join(messages(app)))
        return "CONNECTED" in [label.name.strip() for label in find_all(app, "label") if label.name]
    wait_for("CONNECTED in the status bar", connected, 60)
    print("smoke: connected to the simulated drive at " + os.environ["DRIVE_IP"], flush=True)

    browser = wait_for("the System Browser", lambda: next(
        (t for t in find_all(app, "tree") if find_all(t, "table cell", "Limits")), None), 15)
    limits = find_all(browser, "table cell", "Limits")[0]
    click(limits)
    keys("Right")
    click(wait_for("Limits > Temperature", lambda: next(iter(find_all(browser, "table cell", "Temperature")), None), 10), clicks=2)

    def chart_form():
        if messages(app):
            fail("opening Limits > Temperature showed " + "; ".join(messages(app)))
        return [f for f in find_all(app, "frame") if "Thermal" in (f.name or "") or "Temperature" in (f.name or "")]
    form = wait_for("the Temperature form", chart_form, 30)[0]
    time.sleep(1)  # a chart library that fails to load says so in a box just after the form opens
    if messages(app):
        fail("the Temperature form showed " + "; ".join(messages(app)))
    print("smoke: opened the chart form " + form.name)


main()
