#!/usr/bin/python3
"""What a blind student hears: the running program read by Orca, driven by real keys.

Started by run-with-atspi.sh under run-under-xvfb.sh. The program starts as a desktop starts it,
with the session's accessibility flags off; then the screen reader is turned on (the flags set,
Orca started in Russian with its speech written to a file, orca_session.py), and later started
again. A table of steps follows: the keys of each step, the words that must then be spoken (each
within its deadline, some exactly once), and words that must not be; at a long period the phases
must be spoken in order, each as the screen shows it at that moment.
"""
import os
import subprocess
import sys
import time
import unittest

import gi
import pyatspi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orca_session import ScreenReader, set_accessibility_flags  # noqa: E402

PROGRAM = sys.argv.pop(1)

CAPTION = "Скорость обмена данных с объектом"
STOPPED = "Обмен остановлен"
STALLED = "Обмен стоит"
PLACES = ["Системная шина", "Линия управления от PC4", "Линия готовности к PC0",
          "Состояние устройства"]
BLACK, GREEN, RED = "чёрный", "зелёный", "красный"
# What the news of a phase calls each place, and where the place is in the window's client area.
READINESS, BUS, CONTROL, DEVICE = "Готовность", "Шина", "Управление", "Устройство"
BOXES = {READINESS: (440, 264, 129, 9), BUS: (120, 72, 153, 265), CONTROL: (440, 168, 129, 9),
         DEVICE: (568 + 40, 72 + 88, 65, 57)}
# The colours a picture's line work or disc is drawn in.
PIXELS = {GREEN: (0, 128, 0), RED: (255, 0, 0)}
LONG_PERIOD = 4000


def running(period):
    return f"Обмен идёт, период {period} мс"


def change(places, colour):
    """What a phase's news says: the places that changed (first capitalised) and their colour."""
    names = [places[0]] + [name.lower() for name in places[1:]]
    return f"{' и '.join(names)}: {colour}"


def keys(*names):
    return lambda: subprocess.run(["xdotool", "key", "--delay", "150", *names], check=True)


def typed(text):
    return lambda: subprocess.run(["xdotool", "type", "--delay", "150", text], check=True)


def held(key, seconds):
    def hold():
        subprocess.run(["xdotool", "keydown", key], check=True)
        time.sleep(seconds)
        subprocess.run(["xdotool", "keyup", key], check=True)
    return hold


def then(*acts):
    def both():
        for act in acts:
            act()
    return both


# Each step: what it is, what the student does, the words that must be spoken (in any order; a
# tuple is any one of its words) within `within` seconds of the last key, those of them that
# must be spoken exactly once, and words that no utterance may hold; `quiet` asks for silence for
# that many seconds instead; `phases` asks for those pieces of news in that order, each true on
# the screen as it is spoken.
STEPS = [
    dict(name="window found when the reader comes", act=None, say=["Form1", "Start"]),
    dict(name="Tab to Stop", act=keys("Tab"), say=["Stop"]),
    dict(name="Tab to the spin box", act=keys("Tab"), say=[CAPTION, "400", "кнопка вращения"],
         once=[CAPTION], never=["выделен"]),
    dict(name="where am I on the spin box", act=keys("KP_Enter"),
         say=[CAPTION, "400", "кнопка вращения"], once=[CAPTION], never=["Вверх", "Вниз"]),
    dict(name="Tab back to Start", act=keys("Tab"), say=["Start"], never=["Текст не выделен"]),
    # Reading the pictures once makes Orca keep copies of their states, which must stay true.
    dict(name="flat review in Idle", act=keys("KP_Subtract", "KP_Add", "KP_Add"),
         say=[f"{place}: {BLACK}" for place in PLACES], within=15),
    dict(name="leave flat review in Idle", act=keys("KP_Subtract"), say=[]),
    dict(name="Start", act=keys("space"), say=[running(400)], once=[running(400)], within=2.5),
    dict(name="nothing on its own at 400 ms", act=None, quiet=10.0),
    # Enter presses only the focused button: there is no default button to name.
    dict(name="read the status bar", act=keys("Insert+KP_Enter", "Insert+KP_Enter"),
         say=[running(400), f"{READINESS}: {GREEN}", f"{BUS}: {GREEN}",
              (f"{CONTROL}: {GREEN}", f"{CONTROL}: {RED}")],
         never=["по умолчанию"]),
    # The readiness line and the bus stay green; the control line and the disc alternate.
    dict(name="flat review while running", act=keys("KP_Subtract", "KP_Add", "KP_Add"),
         say=[f"{PLACES[0]}: {GREEN}", f"{PLACES[2]}: {GREEN}",
              (f"{PLACES[1]}: {GREEN}", f"{PLACES[1]}: {RED}"),
              (f"{PLACES[3]}: {GREEN}", f"{PLACES[3]}: {RED}")], within=15),
    # Read all ends on the last line; the one above holds PC(0) and the readiness line.
    dict(name="the readiness line's colour while running",
         act=keys("KP_Home", "KP_Right", "Insert+KP_Begin"),
         say=["Линия готовности к PC0 изображение", GREEN]),
    dict(name="leave flat review", act=keys("KP_Subtract"), say=[]),
    dict(name="Shift+Tab into the spin box", act=keys("shift+Tab"), say=[CAPTION]),
    dict(name="period typed while running", act=typed("100"), say=[running(100)],
         once=[running(100)], never=[running(1), running(10)], within=2.5),
    dict(name="Tab to Start and back selects the period", act=keys("Tab", "shift+Tab"),
         say=[CAPTION, "100"]),
    dict(name="period of 2 ms", act=typed("2"), say=[running(2)], once=[running(2)],
         within=2.5),
    dict(name="nothing on its own at 2 ms", act=None, quiet=10.0),
    dict(name="Tab to Start and back", act=keys("Tab", "shift+Tab"), say=[CAPTION, "2"]),
    dict(name="period of 0", act=typed("0"), say=[STALLED], once=[STALLED],
         never=[running(0)], within=2.5),
    dict(name="Tab to Start and back again", act=keys("Tab", "shift+Tab"), say=[CAPTION, "0"]),
    # The period's news would come 0.6 s after the last key: the window is left before.
    dict(name="period typed, then Alt+Tab away", act=then(typed("5"), keys("alt+Tab")),
         say=[], never=[running(5), STALLED], within=0.5, wait=3.0),
    dict(name="Alt+Tab back", act=keys("alt+Tab"), say=[CAPTION], never=[running(5)]),
    dict(name="Tab to Start, then Stop", act=keys("Tab", "Tab"), say=["Stop"]),
    dict(name="Stop", act=keys("space"), say=[STOPPED], once=[STOPPED], within=2.5),
    dict(name="Tab into the spin box, a long period",
         act=then(keys("Tab"), keys("ctrl+a"), typed(str(LONG_PERIOD))), say=[CAPTION]),
    dict(name="Tab to Start", act=keys("Tab"), say=["Start"]),
    dict(name="phases at a long period", act=keys("space"),
         phases=[change([READINESS, DEVICE], GREEN), change([BUS], GREEN),
                 change([CONTROL], GREEN), change([CONTROL, DEVICE], RED),
                 change([CONTROL, DEVICE], GREEN)],
         never=[running(LONG_PERIOD)], within=20),
    dict(name="Tab to Stop", act=keys("Tab"), say=["Stop"]),
    dict(name="Stop at a long period", act=keys("space"), say=[STOPPED], once=[STOPPED],
         within=2.5),
    dict(name="Shift+Tab to Start", act=keys("shift+Tab"), say=["Start"]),
    # Stop ends the start delay: the bus never turns green.
    dict(name="Start, then Stop within the start delay",
         act=keys("space", "Tab", "space"), say=[STOPPED], once=[STOPPED],
         never=[change([BUS], GREEN)], within=2.5, wait=2.0),
    dict(name="Shift+Tab twice into the spin box", act=keys("shift+Tab", "shift+Tab"),
         say=[CAPTION]),
    dict(name="Up held for 3 s", act=held("Up", 3.0), say=[]),
    dict(name="focus change after the held Up", act=keys("Tab"), say=["Start"], within=5),
    dict(name="the reader started again", act="restart reader", say=["Form1"], within=15),
    dict(name="Tab to Stop after the restart", act=keys("Tab"), say=["Stop"]),
]


def window_origin(window):
    info = subprocess.run(["xwininfo", "-id", window], check=True, capture_output=True,
                          text=True).stdout
    origin = {}
    for line in info.splitlines():
        for axis in ("X", "Y"):
            if f"Absolute upper-left {axis}" in line:
                origin[axis] = int(line.split()[-1])
    return origin["X"], origin["Y"]


def colour_on_screen(origin, place):
    """The colour the place's pictures show on the screen now."""
    x, y, width, height = BOXES[place]
    root = Gdk.get_default_root_window()
    pixbuf = Gdk.pixbuf_get_from_window(root, origin[0] + x, origin[1] + y, width, height)
    data, channels, stride = pixbuf.get_pixels(), pixbuf.get_n_channels(), pixbuf.get_rowstride()
    seen = {tuple(data[row * stride + column * channels:][:3])
            for row in range(height) for column in range(width)}
    for colour, pixel in PIXELS.items():
        if pixel in seen:
            return colour
    return BLACK


def program_on_the_bus():
    desktop = pyatspi.Registry.getDesktop(0)
    return any(app is not None and app.name == "handshake" for app in desktop)


class OrcaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # As a desktop starts it: accessibility asked for, the bridge not forced on.
        set_accessibility_flags(False)
        env = dict(os.environ, QT_ACCESSIBILITY="1")
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        cls.program = subprocess.Popen([PROGRAM], env=env)
        cls.window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Form1$"],
                                    check=True, capture_output=True,
                                    text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", cls.window], check=True)
        # Another window to leave the program's for.
        cls.other = subprocess.Popen(["xmessage", "-geometry", "+900+700", "another window"])
        subprocess.run(["xdotool", "search", "--sync", "--name", "^xmessage$"], check=True,
                       capture_output=True)
        subprocess.run(["xdotool", "windowactivate", "--sync", cls.window], check=True)
        time.sleep(1.0)
        cls.origin = window_origin(cls.window)
        # Unknown to the accessibility bus while the flags are off; found once they are on.
        assert not program_on_the_bus(), "on the accessibility bus with the flags off"
        turned_on = time.monotonic()
        set_accessibility_flags(True)
        while not program_on_the_bus():
            if time.monotonic() - turned_on > 2.0:
                raise AssertionError("not on the accessibility bus 2 s after the flags were set")
            time.sleep(0.05)
        print(f"on the accessibility bus {time.monotonic() - turned_on:.2f} s after the flags "
              "were set", file=sys.stderr)
        cls.reader = ScreenReader()
        cls.heard = []  # (time, utterance)
        cls.read = 0  # utterances of this reader already in `heard`

    @classmethod
    def tearDownClass(cls):
        cls.other.terminate()
        cls.other.wait(10)
        cls.program.terminate()
        cls.program.wait(10)
        cls.reader.close(keep=bool(os.environ.get("KEEP_ORCA_LOGS")))

    def restart_reader(self):
        type(self).reader.close(keep=bool(os.environ.get("KEEP_ORCA_LOGS")))
        type(self).reader = ScreenReader()
        type(self).read = 0

    def listen(self, seconds, until=None, each=None):
        """Collects utterances for up to `seconds`, or until `until(spoken so far)` holds;
        `each(utterance)` is called as each one is heard."""
        start = len(self.heard)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            spoken = self.reader.spoken()
            now = time.monotonic()
            for utterance in spoken[self.read:]:
                self.heard.append((now, utterance))
                if each:
                    each(utterance)
            type(self).read = len(spoken)
            if until and until([u for _, u in self.heard[start:]]):
                break
            time.sleep(0.02)
        return self.heard[start:]

    def test_steps(self):
        for step in STEPS:
            with self.subTest(step["name"]):
                self.run_step(step)
        print("\nWhat Orca spoke:", file=sys.stderr)
        for _, utterance in self.heard:
            print(f"    {utterance}", file=sys.stderr)

    def run_step(self, step):
        print(f"--- {step['name']}", file=sys.stderr)
        if step["act"] == "restart reader":
            self.restart_reader()
        elif step["act"]:
            step["act"]()
        sent = time.monotonic()
        if "quiet" in step:
            heard = self.listen(step["quiet"])
            self.report(heard, sent)
            self.assertEqual([u for _, u in heard], [], "spoken on its own")
            return
        if "phases" in step:
            self.run_phases(step, sent)
            return

        def said(words, spoken):
            alternatives = words if isinstance(words, tuple) else (words,)
            return any(w in utterance for w in alternatives for utterance in spoken)

        wanted = step["say"]
        heard = self.listen(step.get("within", 10),
                            until=lambda spoken: all(said(w, spoken) for w in wanted))
        # Whatever else follows at once belongs to this step too.
        heard += self.listen(step.get("wait", 1.5))
        self.report(heard, sent)
        spoken = [u for _, u in heard]
        for words in wanted:
            self.assertTrue(said(words, spoken), f"{words!r} not spoken; heard {spoken}")
        for words in step.get("once", []):
            self.assertEqual(sum(words in u for u in spoken), 1, f"{words!r} in {spoken}")
        for words in step.get("never", []):
            self.assertFalse([u for u in spoken if words in u], f"{words!r} spoken")

    def run_phases(self, step, sent):
        """The news of each phase, in order, each checked against the screen when it is heard."""
        screen = []  # (utterance, {place: colour on the screen})

        def look(utterance):
            screen.append((utterance, {place: colour_on_screen(self.origin, place)
                                       for place in BOXES}))

        wanted = step["phases"]
        heard = self.listen(step["within"], each=look,
                            until=lambda spoken: len([u for u in spoken if ":" in u])
                            >= len(wanted))
        self.report(heard, sent)
        for (utterance, shown) in screen:
            print(f"    screen at «{utterance}»: {shown}", file=sys.stderr)
        # Orca ends what it speaks with a full stop.
        news = [(u.rstrip("."), shown) for u, shown in screen
                if any(place in u for place in BOXES)]
        self.assertEqual([u for u, _ in news][:len(wanted)],
                         [w for w in wanted], "the phases in order")
        for utterance, shown in news:
            places, colour = utterance.split(": ")
            for place in BOXES:
                if place.lower() in places.lower():
                    self.assertEqual(shown[place], colour, f"«{utterance}» on {shown}")
        for words in step.get("never", []):
            self.assertFalse([u for _, u in heard if words in u], f"{words!r} spoken")

    @staticmethod
    def report(heard, sent):
        for when, utterance in heard:
            print(f"    {when - sent:+6.2f} s  {utterance}", file=sys.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2, warnings=False)
