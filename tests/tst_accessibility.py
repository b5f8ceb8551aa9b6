#!/usr/bin/python3
"""Reads the running program through the desktop's accessibility bus, as a screen reader does.

Started by run-with-atspi.sh under run-under-xvfb.sh: a private session bus, the AT-SPI bus and
registry, and a real X display are there. Drives the window with real keys (xdotool) and the
accessible actions, and checks the tree and the events that reach the bus.
"""
import os
import signal
import subprocess
import sys
import time
import unittest
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

PROGRAM = sys.argv.pop(1)
# pyatspi still calls the older names of some libatspi functions.
warnings.filterwarnings("ignore", category=DeprecationWarning)

STOPPED = "Обмен остановлен"
PERIOD_LABEL = "Скорость обмена данных с объектом "
LABELS = ['"Управление"', '"Готовность"', "CPU", "PPI", "I8255", "D", "WR", "RD", "A1", "A0",
          "CS", "PC(4)", "PC(0)", "OBJ", PERIOD_LABEL]
# Each indicator group: what it shows, and its members' colours in layout order.
GROUPS = {
    "Системная шина": ["чёрный", "зелёный"],
    "Линия управления от PC4": ["чёрный", "зелёный", "красный"],
    "Линия готовности к PC0": ["чёрный", "зелёный"],
    "Состояние устройства": ["чёрный", "зелёный", "красный"],
}


def running(period):
    return f"Обмен идёт, период {period} мс"


def pump(seconds):
    """Lets the bus deliver events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.002)


def until(condition, seconds=10):
    """Lets the bus run until the condition holds, on a loaded machine too; says whether it did."""
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            return False
        pump(0.05)
    return True


def walk(accessible):
    yield accessible
    for child in accessible:
        if child is not None:
            yield from walk(child)


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


class Events:
    """Every event the program puts on the bus, with the time it arrived."""

    def __init__(self):
        self.seen = []
        self.listener = lambda event: self.seen.append(
            (time.monotonic(), event.type, event.source.name if event.source else ""))
        for kind in ("object:", "focus:", "window:"):
            pyatspi.Registry.registerEventListener(self.listener, kind)

    def during(self, seconds, action=None):
        """The events of `action` (a spoken one awaited first, if it acts) and of `seconds`."""
        pump(0.05)
        start = len(self.seen)
        if action:
            action()
            until(lambda: Events.spoken(self.seen[start:]))
        pump(seconds)
        return self.seen[start:]

    def after(self, action, seconds=1.0):
        """The events of `action` and of the `seconds` after it."""
        pump(0.05)
        start = len(self.seen)
        action()
        pump(seconds)
        return self.seen[start:]

    @staticmethod
    def spoken(events):
        """The status sentences told: name changes of the status line."""
        return [source for _, kind, source in events
                if kind == "object:property-change:accessible-name"]


class AccessibilityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        cls.program = subprocess.Popen([PROGRAM], env=env)
        cls.app = None
        for _ in range(200):
            desktop = pyatspi.Registry.getDesktop(0)
            apps = [a for a in desktop if a is not None and a.name == "handshake"]
            if apps and apps[0].childCount > 0:
                cls.app = apps[0]
                break
            time.sleep(0.05)
        if cls.app is None:
            cls.program.kill()
            raise RuntimeError("the program did not appear on the accessibility bus")
        # Read what the program says now, never a copy kept from an earlier event.
        Atspi.Accessible.set_cache_mask(cls.app, Atspi.Cache.NONE)
        cls.events = Events()
        window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Form1$"],
                                check=True, capture_output=True, text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
        pump(0.5)

    @classmethod
    def tearDownClass(cls):
        cls.program.terminate()
        cls.program.wait(10)

    def find(self, role, name=None):
        return [a for a in walk(self.app)
                if a.getRole() == role and (name is None or a.name == name)]

    def one(self, role, name=None):
        found = self.find(role, name)
        self.assertEqual(len(found), 1, f"{role} {name!r}")
        return found[0]

    def colours_showing(self):
        """For each group, the colours of its members that are showing, read until two readings
        agree: members are read one by one, and a phase may end between two of them."""
        reading = None
        for _ in range(5):
            previous, reading = reading, {}
            for name in GROUPS:
                members = self.find(pyatspi.ROLE_IMAGE, name)
                reading[name] = [m.description for m in members if showing(m)]
            if reading == previous:
                break
        return reading

    def press(self, name):
        button = self.one(pyatspi.ROLE_PUSH_BUTTON, name)
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press"))

    def spin_action(self, name):
        action = self.one(pyatspi.ROLE_SPIN_BUTTON).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        self.assertIn(name, names)
        action.doAction(names.index(name))

    def test_1_tree_in_idle(self):
        window = self.one(pyatspi.ROLE_FRAME, "Form1")
        self.assertEqual(window.parent.getRole(), pyatspi.ROLE_APPLICATION)
        labels = [a.name for a in self.find(pyatspi.ROLE_LABEL)]
        self.assertEqual(sorted(labels), sorted(LABELS))
        for name, colours in GROUPS.items():
            members = self.find(pyatspi.ROLE_IMAGE, name)
            self.assertEqual([m.description for m in members], colours, name)
        self.assertEqual(len(self.find(pyatspi.ROLE_IMAGE)), 10)
        self.assertEqual(self.colours_showing(), {name: ["чёрный"] for name in GROUPS})
        self.one(pyatspi.ROLE_PUSH_BUTTON, "Start")
        self.one(pyatspi.ROLE_PUSH_BUTTON, "Stop")
        self.assertEqual(self.one(pyatspi.ROLE_STATUS_BAR).name, STOPPED)

    def test_2_spin_button(self):
        spin = self.one(pyatspi.ROLE_SPIN_BUTTON, PERIOD_LABEL.strip())
        # Its arrow buttons and field are parts of it, not objects of their own.
        self.assertEqual(spin.childCount, 0)
        self.assertTrue(spin.getState().contains(pyatspi.STATE_FOCUSABLE))
        self.assertTrue(spin.getState().contains(pyatspi.STATE_EDITABLE))
        action = spin.queryAction()
        bindings = {action.getName(i): action.getKeyBinding(i) for i in range(action.nActions)}
        self.assertEqual(bindings["Increase"], "Up")
        self.assertEqual(bindings["Decrease"], "Down")
        # Named by its caption, not also labelled by it: a screen reader would say it twice.
        labelled_by = [r for r in spin.getRelationSet()
                       if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
        self.assertEqual(labelled_by, [])
        label = self.one(pyatspi.ROLE_LABEL, PERIOD_LABEL)
        label_for = [r for r in label.getRelationSet()
                     if r.getRelationType() == pyatspi.RELATION_LABEL_FOR]
        self.assertEqual(label_for[0].getTarget(0), spin)

        value = spin.queryValue()
        text = spin.queryText()
        self.assertEqual(value.currentValue, 400)
        self.assertEqual(text.getText(0, -1), "400")
        self.assertEqual(value.minimumIncrement, 10)
        # No bounds: the lower and upper bound are the same, as the window has them.
        self.assertEqual(value.minimumValue, value.maximumValue)

        # Tab from Start to Stop to the spin box, then a real Up key. The focus brings its
        # selection with it, and a step is told as one change of value.
        focusing = self.events.after(lambda: subprocess.run(
            ["xdotool", "key", "--delay", "50", "Tab", "Tab"], check=True))
        self.assertTrue(until(lambda: spin.getState().contains(pyatspi.STATE_FOCUSED)))
        self.assertNotIn("object:text-selection-changed", [kind for _, kind, _ in focusing])
        stepped = self.events.after(lambda: subprocess.run(["xdotool", "key", "Up"], check=True))
        self.assertTrue(until(lambda: value.currentValue != 400))
        self.assertEqual(value.currentValue, 410)
        self.assertEqual(text.getText(0, -1), "410")
        self.assertLessEqual(len(stepped), 2, stepped)

        # A typed digit replaces the selected text; what the bus hears of the field it hears
        # from the spin button, the one object there is.
        typed = self.events.during(0.5, lambda: subprocess.run(["xdotool", "key", "5"],
                                                               check=True))
        self.assertTrue(until(lambda: text.getText(0, -1) == "5"))
        of_text = [(kind, source) for _, kind, source in typed
                   if kind.startswith("object:text-")]
        self.assertTrue(of_text)
        self.assertEqual({source for _, source in of_text}, {PERIOD_LABEL.strip()}, of_text)
        value.currentValue = 410
        self.assertEqual(text.getText(0, -1), "410")

        # A held key steps many times a second; the bus hears a few values, the last one too.
        pressed = time.monotonic()
        subprocess.run(["xdotool", "keydown", "Up"], check=True)
        held = self.events.after(lambda: pump(2.0))
        held += self.events.after(lambda: subprocess.run(["xdotool", "keyup", "Up"], check=True))
        released = held[-1][0] if held else time.monotonic()
        values = [when for when, kind, _ in held
                  if kind == "object:property-change:accessible-value"]
        self.assertGreater(value.currentValue, 410 + 10 * 10)
        # One at once, then one each 250 ms while held, and the last after the release.
        self.assertLessEqual(len(values), 1 + 4 * (released - pressed) + 1, values)
        self.assertGreater(values[-1], pressed + 2.0)
        self.assertEqual(text.getText(0, -1), str(int(value.currentValue)))
        value.currentValue = 410
        self.assertEqual(text.getText(0, -1), "410")

        self.spin_action("Increase")
        self.assertEqual(value.currentValue, 420)
        self.spin_action("Decrease")
        self.spin_action("Decrease")
        self.assertEqual(value.currentValue, 400)
        self.assertEqual(text.getText(0, -1), "400")

    def test_3_exchange_is_announced_once_per_change(self):
        status = self.one(pyatspi.ROLE_STATUS_BAR)

        started = self.events.during(1.5, lambda: self.press("Start"))
        self.assertEqual(Events.spoken(started), [running(400)])
        self.assertEqual(status.name, running(400))
        colours = self.colours_showing()
        self.assertEqual(colours["Системная шина"], ["зелёный"])
        self.assertEqual(colours["Линия готовности к PC0"], ["зелёный"])
        self.assertIn(colours["Линия управления от PC4"], (["зелёный"], ["красный"]))
        self.assertIn(colours["Состояние устройства"], (["зелёный"], ["красный"]))

        value = self.one(pyatspi.ROLE_SPIN_BUTTON).queryValue()
        changed = self.events.during(1.0, lambda: setattr(value, "currentValue", 2))
        self.assertEqual(Events.spoken(changed), [running(2)])

        # At a 2 ms period the pictures change 500 times a second; few events reach the bus.
        flood = self.events.during(1.0)
        print(f"events in one second at a 2 ms period: {len(flood)}", file=sys.stderr)
        self.assertLessEqual(len(flood), 25)
        self.assertEqual(Events.spoken(flood), [])
        colours = self.colours_showing()
        self.assertEqual(colours["Системная шина"], ["зелёный"])
        self.assertEqual(colours["Линия готовности к PC0"], ["зелёный"])

        stopped = self.events.during(1.0, lambda: self.press("Stop"))
        self.assertEqual(Events.spoken(stopped), [STOPPED])
        self.assertEqual(status.name, STOPPED)
        self.assertEqual(self.colours_showing(), {name: ["чёрный"] for name in GROUPS})
        for label, events in (("Start", started), ("period 2 ms", changed), ("Stop", stopped)):
            print(f"events for {label}:", file=sys.stderr)
            for _, kind, source in events:
                print(f"    {kind} {source!r}", file=sys.stderr)

    def test_4_every_colour_change_reaches_a_reader(self):
        """Each place's changes of colour are told as the new description of the graphic that
        stands for it, those where the new picture shows before the old one is hidden too
        (red to green, green to black). Changes that come close together may be told as one, so
        what is checked is what a reader has heard once they have settled."""
        heard = []

        def listener(event):
            # The new description, read as the event arrives: a phase lasts far longer.
            if event.source:
                heard.append((event.source.name, event.source.description))

        kind = "object:property-change:accessible-description"
        pyatspi.Registry.registerEventListener(listener, kind)
        try:
            control, disc = "Линия управления от PC4", "Состояние устройства"
            # Phases long enough for each change to be told on its own.
            self.one(pyatspi.ROLE_SPIN_BUTTON).queryValue().currentValue = 500
            pump(1.0)
            del heard[:]

            def told(place):
                return [colour for name, colour in heard if name == place]

            def turned(place, before, after):
                colours = told(place)
                return any(colours[i:i + 2] == [before, after] for i in range(len(colours) - 1))

            self.press("Start")
            for place in (control, disc):
                self.assertTrue(until(lambda: turned(place, "красный", "зелёный")),
                                f"{place}: red to green never told, heard {told(place)}")
            self.press("Stop")
            self.assertTrue(until(lambda: all(told(place)[-1:] == ["чёрный"] for place in GROUPS)),
                            f"not every place was told its black after Stop, heard {heard}")
            # What was heard last is what is shown.
            self.assertEqual(self.colours_showing(), {name: ["чёрный"] for name in GROUPS})
            for place in ("Системная шина", "Линия готовности к PC0"):
                self.assertEqual(told(place)[-2:], ["зелёный", "чёрный"], place)
        finally:
            pyatspi.Registry.deregisterEventListener(listener, kind)
            self.one(pyatspi.ROLE_SPIN_BUTTON).queryValue().currentValue = 400

    def test_9_found_again_after_the_registry_restarts(self):
        # Last: the listeners of the tests above are registered with the registry that goes.
        session = Gio.bus_get_sync(Gio.BusType.SESSION)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE,
                                    -1).unpack()[0]
        bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

        def ask_bus(method, reply):
            return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", method,
                                 GLib.Variant("(s)", ("org.a11y.atspi.Registry",)),
                                 GLib.VariantType(reply), Gio.DBusCallFlags.NONE, -1).unpack()[0]

        os.kill(ask_bus("GetConnectionUnixProcessID", "(u)"), signal.SIGKILL)
        self.assertTrue(until(lambda: not ask_bus("NameHasOwner", "(b)")))

        # A reader's next call starts the registry again, as the bus starts it on demand.
        def programs():
            return [a.name for a in pyatspi.Registry.getDesktop(0) if a is not None]
        self.assertTrue(until(lambda: "handshake" in programs()), programs())


if __name__ == "__main__":
    unittest.main(verbosity=2, warnings=False)
