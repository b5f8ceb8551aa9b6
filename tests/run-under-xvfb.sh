#!/bin/sh
# Runs one test program in a real X server (Xvfb) with a real window manager (openbox), both
# started here on a free display and ended when the test ends. XVFB_SCREEN sets the screen's size
# in device pixels (1280x1024 unless set); XFT_DPI, if set, is the desktop's text density, put in
# the X resources before anything starts, the way a desktop's scaling setting does.
set -u
workdir=$(mktemp -d)
trap 'kill $wm $server 2>/dev/null; wait 2>/dev/null; rm -rf "$workdir"' EXIT INT TERM

Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024}x24" -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
server=$!
tries=0
while [ ! -s "$workdir/display" ] && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
DISPLAY=:$(cat "$workdir/display")
export DISPLAY QT_QPA_PLATFORM=xcb

openbox --sm-disable --config-file /dev/null >"$workdir/openbox.log" 2>&1 &
wm=$!
# Wait until the window manager owns the screen, so that windows get their frames.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || [ $tries -ge 100 ]; do
    sleep 0.05
    tries=$((tries + 1))
done
# It owns the screen before it has grabbed its keys (Alt+F4 among them); it frames a new window
# only once it is fully up, so wait for it to frame a probe.
xmessage -title run-under-xvfb-probe probe >/dev/null 2>&1 &
probe=$!
tries=0
until xprop -name run-under-xvfb-probe _NET_FRAME_EXTENTS 2>/dev/null | grep -q = || [ $tries -ge 200 ]; do
    sleep 0.05
    tries=$((tries + 1))
done
kill $probe 2>/dev/null
wait $probe 2>/dev/null

# After the window manager, which would otherwise replace the resources with its own.
if [ -n "${XFT_DPI:-}" ]; then
    # -nocpp: one plain line needs no C preprocessor, which a fresh machine may lack.
    echo "Xft.dpi: $XFT_DPI" | xrdb -nocpp -merge -
fi

"$@"
