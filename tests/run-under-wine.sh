#!/bin/sh
# Runs a program of the Windows build under Wine; the Windows build's tests run through it.
#   run-under-wine.sh STATE_DIR DLL_DIR... -- PROGRAM [ARGUMENTS...]
# STATE_DIR holds the private Wine prefixes, made on first use, and the home and XDG folders Wine
# is given, so that nothing is written to the user's own. DLL_DIRs are where Windows finds the
# program's DLLs (Qt's, MinGW's). One persistent wineserver per prefix serves every program run
# in it (each start would cost some 2.5 s without it); it ends 30 s after its last program, and the
# test command's last test ends it at once (run-under-wine.sh STATE_DIR --end). The screens of a
# prefix are set to the density HANDSHAKE_WINE_DPI (96 unless set), as Windows's display settings
# set it. Programs on Qt's offscreen platform share one prefix; one on a real display (in an Xvfb
# of its own) gets the prefix HANDSHAKE_WINE_PREFIX names, as Wine's desktop stays on the display
# of the program that opened it first.
# Wine hands a program no variable whose name starts with QT_: each one is passed as WINEQT_, which
# Wine hands on as QT_. QtTest writes to the debugger's output unless told otherwise.
set -eu
state=$1
shift

if [ "${1:-}" = "--end" ]; then
    for prefix in "$state"/prefix-*; do
        [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    done
    exit 0
fi

path=""
while [ "$1" != "--" ]; do
    path="$path;Z:$(printf '%s' "$1" | tr / '\\')"
    shift
done
shift

dpi=${HANDSHAKE_WINE_DPI:-96}
prefix=${HANDSHAKE_WINE_PREFIX:-offscreen}-${dpi}dpi
WINEPREFIX=$state/prefix-$prefix
HOME=$state/home
XDG_CONFIG_HOME=$HOME/.config
XDG_CACHE_HOME=$HOME/.cache
XDG_DATA_HOME=$HOME/.local/share
# Windows has none of the host's fonts (the DejaVu faces among them): Wine, which would show them
# through fontconfig, is given an empty font configuration, so a program has only the fonts it
# brings along.
FONTCONFIG_FILE=$state/fonts.conf
export FONTCONFIG_FILE
# No Mono or Gecko installers asked for while the prefix is made; no debug channels on stderr.
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME WINEDLLOVERRIDES WINEDEBUG
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
[ -f "$FONTCONFIG_FILE" ] ||
    echo "<fontconfig><cachedir>$XDG_CACHE_HOME/fontconfig</cachedir></fontconfig>" >"$FONTCONFIG_FILE"

# Made once, by whichever test comes first; the others wait for it.
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1 9>&-
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
            >/dev/null 2>&1 9>&-
        wineserver -w 9>&-
    fi
    # Returns at once; a server that runs already for this prefix is kept.
    wineserver -p30 2>/dev/null 9>&- || true
) 9>"$WINEPREFIX.lock"

# The X tests' session asks for Qt's X platform, which is Linux's; Windows has its own. An offscreen
# program needs no display, and Wine's desktop is kept off the user's.
[ "${QT_QPA_PLATFORM:-}" = xcb ] && unset QT_QPA_PLATFORM
[ "${QT_QPA_PLATFORM:-}" = offscreen ] && unset DISPLAY
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "WINE$name=\$$name"
    export "WINE$name"
done
WINEQT_FORCE_STDERR_LOGGING=1
WINEPATH=${path#;}
export WINEQT_FORCE_STDERR_LOGGING WINEPATH

# The output goes through files: a program Wine starts for the prefix on the way (its desktop
# window, say) would hold a pipe open, and whoever reads it would wait for it to end.
output=$(mktemp -d "$state/output.XXXXXX")
trap 'rm -rf "$output"' EXIT
status=0
wine "$@" >"$output/stdout" 2>"$output/stderr" </dev/null || status=$?
cat "$output/stdout"
cat "$output/stderr" >&2
exit $status
