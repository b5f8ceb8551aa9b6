#!/usr/bin/python3
"""A listening accessibility client for the on-screen benchmark, as a screen reader is one.

Starts a private session bus and the desktop's accessibility bus (the AT-SPI bus launcher, which
starts the registry) and registers for every object, window and focus event. Once it listens, it
writes "ready" and the session bus's address to the file it is given, then one line for each
event it receives: the time it came (CLOCK_MONOTONIC, seconds), its type and the process id of
the application that sent it. Ends the buses it started
when it ends, and they end with it when it is killed.

    atspi_listener.py EVENT_FILE
"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)
PR_SET_PDEATHSIG = 1


def end_with_parent():
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def start_buses(workdir):
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--nopidfile",
         f"--address=unix:path={workdir}/bus", "--print-address=1"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=end_with_parent)
    address = bus.stdout.readline().decode().strip()
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=end_with_parent)
    for _ in range(200):
        if subprocess.call(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                            "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0:
            break
        time.sleep(0.05)
    return address, [launcher, bus]


def main():
    events = open(sys.argv[1], "w", buffering=1)
    with tempfile.TemporaryDirectory() as workdir:
        address, children = start_buses(workdir)

        senders = {}

        def sender(source):
            """The sending application's process id, asked of the bus once per application."""
            try:
                name = source.app.bus_name
            except (AttributeError, TypeError):
                name = None
            if name not in senders or name is None:
                try:
                    senders[name] = source.get_process_id()
                except GLib.Error:
                    senders[name] = -1
            return senders[name]

        def on_event(event):
            at = time.clock_gettime(time.CLOCK_MONOTONIC)
            events.write(f"{at:.6f} {event.type} {sender(event.source)}\n")

        def end(*_):
            for child in children:
                child.terminate()
            for child in children:
                child.wait()
            os._exit(0)

        signal.signal(signal.SIGTERM, end)
        signal.signal(signal.SIGINT, end)
        pyatspi.Registry.registerEventListener(on_event, "object", "window", "focus")
        events.write(f"ready {address}\n")
        # Signals reach Python only between GLib's iterations, so the loop wakes now and then.
        GLib.timeout_add(200, lambda: True)
        pyatspi.Registry.start()


if __name__ == "__main__":
    main()
