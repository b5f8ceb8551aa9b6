#!/usr/bin/python3
"""What a blind student hears: the running program read by Orca, driven by real keys.

Started by run-with-atspi.sh under run-under-xvfb.sh. Starts Orca in Russian with its speech
written to a file (orca_session.py), starts the program, and goes through a table of steps: the
keys of each step, the words that must then be spoken (each within its deadline, some exactly
once), and words that must not be.
"""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orca_session import ScreenReader  # noqa: E402

PROGRAM = sys.argv.pop(1)

CAPTION = "Скорость обмена данных с объектом"
STOPPED = "Обмен остановлен"
PLACES = ["Системная шина", "Линия управления от PC4", "Линия готовности к PC0",
          "Состояние устройства"]


def running(period):
    return f"Обмен идёт, период {period} мс"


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


# Each step: what it is, what the student does, the words that must be spoken (in any order) within
# `within` seconds of the last key, those of them that must be spoken exactly once, and words that
# no utterance may hold; `quiet` asks for silence for that many seconds instead.
STEPS = [
    dict(name="window opens", act=None, say=["Form1", "Start"]),
    dict(name="Tab to Stop", act=keys("Tab"), say=["Stop"]),
    dict(name="Tab to the spin box", act=keys("Tab"), say=[CAPTION, "400", "кнопка вращения"],
         once=[CAPTION], never=["выделен"]),
    dict(name="Tab back to Start", act=keys("Tab"), say=["Start"], never=["Текст не выделен"]),
    # Reading the pictures once makes Orca keep copies of their states, which must stay true.
    dict(name="flat review in Idle", act=keys("KP_Subtract", "KP_Add", "KP_Add"), say=PLACES,
         within=15),
    dict(name="leave flat review in Idle", act=keys("KP_Subtract"), say=[]),
    dict(name="Start", act=keys("space"), say=[running(400)], once=[running(400)], within=2.5),
    dict(name="nothing on its own while running", act=None, quiet=2.0),
    # Enter presses only the focused button: there is no default button to name.
    dict(name="read the status bar", act=keys("Insert+KP_Enter", "Insert+KP_Enter"),
         say=[running(400)], never=["по умолчанию"]),
    dict(name="flat review while running", act=keys("KP_Subtract", "KP_Add", "KP_Add"),
         say=PLACES, within=15),
    # Read all ends on the last line; the one above holds PC(0) and the readiness line.
    dict(name="the readiness line's colour while running",
         act=keys("KP_Home", "KP_Right", "Insert+KP_Begin"),
         say=["Линия готовности к PC0 изображение", "зелёный"]),
    dict(name="leave flat review", act=keys("KP_Subtract"), say=[]),
    dict(name="Shift+Tab into the spin box", act=keys("shift+Tab"), say=[CAPTION]),
    dict(name="period typed while running", act=typed("100"), say=[running(100)],
         once=[running(100)], never=[running(1), running(10)], within=2.5),
    dict(name="Tab to Start and back selects the period", act=keys("Tab", "shift+Tab"),
         say=[CAPTION, "100"]),
    dict(name="period of 2 ms", act=typed("2"), say=[running(2)], once=[running(2)],
         within=2.5),
    dict(name="nothing on its own at 2 ms", act=None, quiet=2.0),
    dict(name="Tab to Start, then Stop", act=keys("Tab", "Tab"), say=["Stop"]),
    dict(name="Stop", act=keys("space"), say=[STOPPED], once=[STOPPED], within=2.5),
    dict(name="Tab into the spin box", act=keys("Tab"), say=[CAPTION]),
    dict(name="Up held for 3 s", act=held("Up", 3.0), say=[]),
    dict(name="focus change after the held Up", act=keys("Tab"), say=["Start"], within=5),
]


class OrcaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reader = ScreenReader()
        env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        cls.program = subprocess.Popen([PROGRAM], env=env)
        cls.heard = []  # (time, utterance)
        window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Form1$"],
                                check=True, capture_output=True, text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.program.terminate()
        cls.program.wait(10)
        cls.reader.close(keep=bool(os.environ.get("KEEP_ORCA_LOGS")))

    def listen(self, seconds, until=None):
        """Collects utterances for up to `seconds`, or until `until(spoken so far)` holds."""
        start = len(self.heard)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            spoken = self.reader.spoken()
            now = time.monotonic()
            for utterance in spoken[len(self.heard):]:
                self.heard.append((now, utterance))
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
        if step["act"]:
            step["act"]()
        sent = time.monotonic()
        if "quiet" in step:
            heard = self.listen(step["quiet"])
            self.report(heard, sent)
            self.assertEqual([u for _, u in heard], [], "spoken on its own")
            return

        def said(words, spoken):
            return any(words in utterance for utterance in spoken)

        wanted = step["say"]
        heard = self.listen(step.get("within", 10),
                            until=lambda spoken: all(said(w, spoken) for w in wanted))
        # Whatever else follows at once belongs to this step too.
        heard += self.listen(1.5)
        self.report(heard, sent)
        spoken = [u for _, u in heard]
        for words in wanted:
            self.assertTrue(said(words, spoken), f"{words!r} not spoken; heard {spoken}")
        for words in step.get("once", []):
            self.assertEqual(sum(words in u for u in spoken), 1, f"{words!r} in {spoken}")
        for words in step.get("never", []):
            self.assertFalse([u for u in spoken if words in u], f"{words!r} spoken")

    @staticmethod
    def report(heard, sent):
        for when, utterance in heard:
            print(f"    {when - sent:+6.2f} s  {utterance}", file=sys.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2, warnings=False)
