"""A private screen reader for one test: speech-dispatcher writing each utterance to a file, and
Orca in Russian with the desktop keyboard layout, both started here and ended by process id.

Needs what run-under-xvfb.sh and run-with-atspi.sh give: a real X display, a private session bus
and the AT-SPI bus.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time

# Orca will not start while any other Orca of the same user runs anywhere on the machine (it asks
# pgrep), though each one here has a session of its own; so its pgrep finds none.
PGREP = """\
#!/bin/sh
exit 1
"""
SPEECHD_CONF = """\
AddModule "filelog" "sd_generic" "filelog.conf"
DefaultModule filelog
DefaultLanguage "ru"
LogDir "{logs}"
LogLevel 1
AudioOutputMethod "libao"
"""
# The module opens an audio device though it only writes text; libao's null driver is one that
# every machine has.
LIBAO = "default_driver=null\n"
# sd_generic hands the text over in $DATA; one utterance becomes one line of the file.
FILELOG_CONF = """\
GenericExecuteSynth "printf '%s\\n' \\"$DATA\\" | tr '\\n' ' ' >> {speech}; echo >> {speech}"
GenericCmdDependency "sh"
GenericLanguage "ru" "ru" "utf-8"
AddVoice "ru" "MALE1" "ru"
"""
CUSTOMIZATIONS = """\
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
"""


def set_accessibility_flags(enabled):
    """Sets the session's accessibility flags, as a desktop's settings do."""
    value = "true" if enabled else "false"
    for name in ("IsEnabled", "ScreenReaderEnabled"):
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                        "string:org.a11y.Status", f"string:{name}", f"variant:boolean:{value}"],
                       check=True, capture_output=True)


def wait_for(condition, seconds, what):
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            raise RuntimeError(f"gave up waiting for {what}")
        time.sleep(0.05)


class ScreenReader:
    """Orca and its speech. `spoken()` lists the utterances so far, in order."""

    def __init__(self, debug=True):
        self.dir = tempfile.mkdtemp(prefix="orca-")
        self.processes = []
        self.debug = os.path.join(self.dir, "orca-debug.txt")
        runtime = os.path.join(self.dir, "run")
        config = os.path.join(self.dir, "config")
        prefs = os.path.join(self.dir, "orca")
        logs = os.path.join(self.dir, "logs")
        for folder in (runtime, os.path.join(config, "speech-dispatcher", "modules"), prefs, logs):
            os.makedirs(folder, mode=0o700)
        self.speech = os.path.join(self.dir, "speech.txt")
        open(self.speech, "w").close()
        speechd = os.path.join(config, "speech-dispatcher")
        with open(os.path.join(speechd, "speechd.conf"), "w") as file:
            file.write(SPEECHD_CONF.format(logs=logs))
        with open(os.path.join(speechd, "modules", "filelog.conf"), "w") as file:
            file.write(FILELOG_CONF.format(speech=self.speech))
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as file:
            file.write(CUSTOMIZATIONS)
        with open(os.path.join(self.dir, ".libao"), "w") as file:
            file.write(LIBAO)
        tools = os.path.join(self.dir, "bin")
        os.makedirs(tools)
        with open(os.path.join(tools, "pgrep"), "w") as file:
            file.write(PGREP)
        os.chmod(os.path.join(tools, "pgrep"), 0o755)
        self.env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=config, LANG="ru_RU.UTF-8", LANGUAGE="ru",
                        LC_ALL="ru_RU.UTF-8")
        try:
            set_accessibility_flags(True)
            self.start(["speech-dispatcher", "-s", "-t", "0"], "speechd.log")
            socket = os.path.join(runtime, "speech-dispatcher", "speechd.sock")
            wait_for(lambda: os.path.exists(socket), 30, "speech-dispatcher")
            # Orca's debug log reads every object it mentions, which costs the program too.
            logging = [f"--debug-file={self.debug}"] if debug else []
            self.start(["orca", *logging, "-u", prefs, "-d", "braille"], "orca.log",
                       PATH=tools + os.pathsep + self.env["PATH"])
            wait_for(lambda: self.spoken(), 60, "Orca's first words")
        except BaseException:
            self.close(keep=True)
            raise

    def start(self, command, log, **env):
        with open(os.path.join(self.dir, log), "w") as output:
            self.processes.append(subprocess.Popen(command, env=dict(self.env, **env),
                                                   stdout=output, stderr=subprocess.STDOUT))

    def spoken(self):
        """Every utterance so far, in the order speech-dispatcher spoke them."""
        with open(self.speech, encoding="utf-8", errors="replace") as file:
            return [line.strip() for line in file if line.strip()]

    def close(self, keep=False):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if not keep:
            shutil.rmtree(self.dir, ignore_errors=True)
