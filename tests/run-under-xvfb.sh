#!/bin/sh
# Runs one test program in a desktop session of its own: a real X server (Xvfb) on a display the
# server picks itself, a real window manager (openbox), a private session bus, and private
# runtime, cache, configuration and data folders, all made here and ended or removed when the
# test ends, so that nothing is autolaunched and nothing is written to the home folder.
# XVFB_SCREEN sets the screen's size in device pixels (1280x1024 unless set); XFT_DPI, if set, is
# the desktop's text density, put in the X resources before anything starts, the way a desktop's
# scaling setting does.
set -u
workdir=$(mktemp -d)
server=""
wm=""
bus=""
probe=""
trap 'kill $probe $wm $bus $server 2>/dev/null; wait 2>/dev/null; rm -rf "$workdir"' EXIT INT TERM

for folder in runtime cache config data; do mkdir -m 700 "$workdir/$folder"; done
XDG_RUNTIME_DIR=$workdir/runtime XDG_CACHE_HOME=$workdir/cache XDG_CONFIG_HOME=$workdir/config
XDG_DATA_HOME=$workdir/data
export XDG_RUNTIME_DIR XDG_CACHE_HOME XDG_CONFIG_HOME XDG_DATA_HOME

# Waits until COMMAND... succeeds; after a minute (a loaded machine can be that slow to start a
# server) the session is broken, and the test would only fail in it for the wrong reason.
wait_until() { # wait_until WHAT COMMAND...
    what=$1
    shift
    deadline=$(($(date +%s) + 60))
    until "$@"; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "run-under-xvfb: $what did not happen within 60 s" >&2
            cat "$workdir"/*.log >&2
            exit 1
        fi
        sleep 0.05
    done
}

dbus-daemon --session --nofork --nopidfile --address="unix:path=$workdir/runtime/bus" \
    --print-address=3 3>"$workdir/address" 2>"$workdir/dbus.log" &
bus=$!
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024}x24" -nolisten tcp 3>"$workdir/display" 2>"$workdir/xvfb.log" &
server=$!
wait_until "the session bus started" test -s "$workdir/address"
wait_until "the X server started" test -s "$workdir/display"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$workdir/address")
DISPLAY=:$(cat "$workdir/display")
export DBUS_SESSION_BUS_ADDRESS DISPLAY QT_QPA_PLATFORM=xcb

# The server names its display before it takes clients; a client that comes too soon is refused.
answers() { xprop -root >/dev/null 2>&1; }
wait_until "the X server answered" answers

# Wait until the window manager owns the screen, so that windows get their frames. One that
# could not open the display (seen on a loaded machine) is started again.
start_window_manager() {
    openbox --sm-disable --config-file "$(dirname "$0")/support/openbox-rc.xml" \
        >>"$workdir/openbox.log" 2>&1 &
    wm=$!
}
owns_screen() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    kill -0 "$wm" 2>/dev/null || start_window_manager
    return 1
}
start_window_manager
wait_until "the window manager took the screen" owns_screen
# It owns the screen before it has grabbed its keys (Alt+F4 among them); it frames a new window
# only once it is fully up, so wait for it to frame a probe.
xmessage -title run-under-xvfb-probe probe >/dev/null 2>&1 &
probe=$!
framed() { xprop -name run-under-xvfb-probe _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }
wait_until "the window manager framed a window" framed
kill $probe 2>/dev/null
wait $probe 2>/dev/null

# After the window manager, which would otherwise replace the resources with its own.
if [ -n "${XFT_DPI:-}" ]; then
    # -nocpp: one plain line needs no C preprocessor, which a fresh machine may lack.
    echo "Xft.dpi: $XFT_DPI" | xrdb -nocpp -merge -
fi

"$@"
