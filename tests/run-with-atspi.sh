#!/bin/sh
# Runs one command with the desktop's accessibility bus (the AT-SPI bus launcher, which starts the
# registry) on the session bus it is given, started here and ended when the command ends. Run
# under run-under-xvfb.sh, which gives it a private session bus.
set -u
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || {
    echo "run-with-atspi.sh: no session bus (run it under run-under-xvfb.sh)" >&2
    exit 1
}
workdir=$(mktemp -d)
launcher=""
trap 'kill $launcher 2>/dev/null; wait 2>/dev/null; rm -rf "$workdir"' EXIT INT TERM

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$workdir/launcher.log" 2>&1 &
launcher=$!
# Wait until the launcher answers on the session bus, so that programs started now find it.
tries=0
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || [ $tries -ge 100 ]; do
    sleep 0.05
    tries=$((tries + 1))
done

"$@"
