#!/bin/sh
# The Windows package as a lab installs it, in a Wine prefix of its own: installed silently
# (msiexec /i FILE /qn), the installed program's test run on it, upgraded in place by the next
# build's MSI, the older MSI refused while the newer is installed, and the newer removed
# (msiexec /x) with nothing of it left: not its folder in Program Files, not its Start-menu entry,
# not its uninstall entry. Meant to run inside run-under-xvfb.sh, whose display the program opens
# on.
#   run-installed-wine.sh MSI NEXT-BUILD-MSI TEST-PROGRAM
# Everything Wine writes goes to a temporary folder (its prefix, and HOME), removed at the end with
# every Wine process of the prefix.
set -eu
msi=$(realpath "$1")
next_msi=$(realpath "$2")
test_program=$3
work=$(mktemp -d)
WINEPREFIX=$work/prefix
HOME=$work/home
# Quiet; no prompts for Wine's .NET and HTML engines; no Linux menu entries for the Start menu.
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Windows has none of the host's fonts, DejaVu among them: Wine, which would show them through
# fontconfig, gets an empty font configuration, and the program has only the fonts it ships.
FONTCONFIG_FILE=$work/fonts.conf
export WINEPREFIX HOME WINEDEBUG WINEDLLOVERRIDES FONTCONFIG_FILE
mkdir "$HOME" "$WINEPREFIX"
echo "<fontconfig><cachedir>$work/fontconfig</cachedir></fontconfig>" >"$FONTCONFIG_FILE"
trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; rm -rf "$work"' EXIT INT TERM

fail() {
    echo "run-installed-wine: $*" >&2
    exit 1
}

program_folder="$WINEPREFIX/drive_c/Program Files/Handshake"
start_menu_entries() {
    find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/*' -name 'Квитирование.lnk'
}
# The versions of the installed products that are ours, one a line.
installed_versions() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r' | awk '/^HKEY/ { ours = 0; version = "" }
            /Publisher .*The Handshake developers/ { ours = 1 }
            /DisplayVersion/ { version = $NF }
            ours && version != "" { print version; ours = 0 }'
}
msi_version() {
    msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p'
}
installed_as() { # installed_as VERSION: it alone, with its files and its Start-menu entry
    [ "$(installed_versions)" = "$1" ] || fail "installed: '$(installed_versions)', not $1 alone"
    [ -f "$program_folder/handshake.exe" ] || fail "nothing is installed in $program_folder"
    [ "$(start_menu_entries | wc -l)" -eq 1 ] || fail "not one Start-menu entry \"Квитирование\""
}

# One server for the prefix for the whole run, started before anything else uses the prefix:
# each Wine start then skips starting its own.
wineserver -p || fail "wineserver did not start"
wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot could not make the prefix: $(cat "$work/wineboot.log")"

wine msiexec /i "$msi" /qn || fail "msiexec /i $msi /qn failed: $?"
installed_as "$(msi_version "$msi")"
HANDSHAKE_WINDOWS_PROGRAM='C:\Program Files\Handshake\handshake.exe' "$test_program" ||
    fail "the installed program's test failed"

wine msiexec /i "$next_msi" /qn || fail "the upgrade to $next_msi failed: $?"
installed_as "$(msi_version "$next_msi")"
if wine msiexec /i "$msi" /qn; then
    fail "the older $msi was installed over the newer"
fi
installed_as "$(msi_version "$next_msi")"

wine msiexec /x "$next_msi" /qn || fail "msiexec /x $next_msi /qn failed: $?"
[ ! -e "$program_folder" ] || fail "left behind: $(find "$program_folder")"
[ -z "$(start_menu_entries)" ] || fail "left behind: $(start_menu_entries)"
[ -z "$(installed_versions)" ] || fail "its uninstall entry is left"
