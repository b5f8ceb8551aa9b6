#!/bin/sh
# Runs one command with a private session bus and the desktop's accessibility bus (the AT-SPI
# bus launcher, which starts the registry), all started here and ended when the command ends.
set -u
workdir=$(mktemp -d)
launcher=""
bus=""
trap 'kill $launcher $bus 2>/dev/null; wait 2>/dev/null; rm -rf "$workdir"' EXIT INT TERM

dbus-daemon --session --nofork --nopidfile --address="unix:path=$workdir/bus" \
    --print-address=3 3>"$workdir/address" 2>"$workdir/dbus.log" &
bus=$!
tries=0
while [ ! -s "$workdir/address" ] && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$workdir/address")
export DBUS_SESSION_BUS_ADDRESS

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
