#!/bin/sh
# Installs the Windows package as a lab PC does (msiexec /i FILE /qn) into a Wine prefix of its own,
# runs the installed-program test on it, uninstalls it (msiexec /x) and checks that nothing of it is
# left: not its folder in Program Files, not its Start-menu entry, not its uninstall entry. Meant to
# run inside run-under-xvfb.sh, whose display the program opens on.
#   run-installed-wine.sh MSI TEST-PROGRAM
# Everything Wine writes goes to a temporary folder (its prefix, and HOME), removed at the end with
# every Wine process of the prefix.
set -eu
msi=$(realpath "$1")
test_program=$2
work=$(mktemp -d)
WINEPREFIX=$work/prefix
HOME=$work/home
# Quiet; no prompts for Wine's .NET and HTML engines; no Linux menu entries for the Start menu.
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX HOME WINEDEBUG WINEDLLOVERRIDES
mkdir "$HOME" "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; rm -rf "$work"' EXIT INT TERM

fail() {
    echo "run-installed-wine: $*" >&2
    exit 1
}

program_folder="$WINEPREFIX/drive_c/Program Files/Handshake"
start_menu_entries() {
    find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/*' -name 'Квитирование.lnk'
}
uninstall_entries() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        grep -c "Publisher.*The Handshake developers" || true
}

# One server for the prefix for the whole run, started before anything else uses the prefix:
# each Wine start then skips starting its own.
wineserver -p || fail "wineserver did not start"
wineboot -i || fail "wineboot could not make the prefix"
wine msiexec /i "$msi" /qn || fail "msiexec /i $msi /qn failed: $?"
[ -f "$program_folder/handshake.exe" ] || fail "nothing was installed into $program_folder"
[ -n "$(start_menu_entries)" ] || fail "no Start-menu entry \"Квитирование\""
[ "$(uninstall_entries)" -eq 1 ] || fail "not one uninstall entry"

HANDSHAKE_WINDOWS_PROGRAM='C:\Program Files\Handshake\handshake.exe' "$test_program" ||
    fail "the installed program's test failed"

wine msiexec /x "$msi" /qn || fail "msiexec /x $msi /qn failed: $?"
[ ! -e "$program_folder" ] || fail "left behind: $(find "$program_folder")"
[ -z "$(start_menu_entries)" ] || fail "left behind: $(start_menu_entries)"
[ "$(uninstall_entries)" -eq 0 ] || fail "its uninstall entry is left"
