#!/bin/sh
# What the Debian package promises a lab, checked on the built package without installing it:
#   check-package.sh DEB
# It depends on the package of the condensed bold face its labels are drawn in; its menu entry
# keeps its Russian name; its software centre entry names the menu entry installed beside it; its
# manual page shows the package's version; and lintian finds nothing of warning level or above in
# its changelog (the test command's own lintian run fails on errors only).
set -eu
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() {
    echo "check-package: $*" >&2
    exit 1
}

dpkg-deb -x "$deb" "$root"

# Where "MS Sans Serif" is missing the labels take DejaVu Sans Condensed Bold; without it they
# fall back to a wider face and run into their neighbours. An alternative would not bring it.
face=$(fc-list 'DejaVu Sans Condensed:style=Bold' file | sed -n '1s/: *$//p')
[ -n "$face" ] || fail "this machine has no DejaVu Sans Condensed Bold to look the package up by"
font_package=$(dpkg-query -S "$face" 2>/dev/null | sed -n '1s/[,:].*//p')
[ -n "$font_package" ] || fail "no package of this machine holds $face"
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/[[:space:]]//g' |
    grep -qx "$font_package" ||
    fail "the package does not depend on $font_package, which holds the labels' face ($face)"

# The menu entry's own group (not one of its actions) names the program in Russian.
applications=$root/usr/share/applications
for entry in "$applications"/*.desktop; do
    [ -f "$entry" ] || fail "the package installs no menu entry"
    awk '/^\[/ { group = $0 } group == "[Desktop Entry]" && $0 == "Name[ru]=Квитирование" { found = 1 }
         END { exit !found }' "$entry" ||
        fail "$(basename "$entry") does not name the program «Квитирование» in Russian"
done

# The software centre's entry names the menu entry it launches, which is installed; and it holds
# with the rest of what is installed (a warning fails as an error does; no address is fetched).
launchables=$(sed -n 's|.*<launchable type="desktop-id">\([^<]*\)</launchable>.*|\1|p' \
    "$root"/usr/share/metainfo/*.xml)
[ -n "$launchables" ] || fail "the software centre's entry names no menu entry to launch"
for launchable in $launchables; do
    [ -f "$applications/$launchable" ] ||
        fail "the software centre's entry names $launchable, which the package does not install"
done
appstreamcli validate-tree --no-net "$root" >&2 ||
    fail "the software centre's entry does not hold with what the package installs"

# The page as man shows it carries the version the package has, whatever its form.
version=$(dpkg-deb -f "$deb" Version)
page=$(find "$root/usr/share/man/man1" -name 'handshake.1*' | head -n 1)
[ -n "$page" ] || fail "the package installs no manual page"
MANWIDTH=120 man -l "$page" 2>/dev/null | grep -qF "$version" ||
    fail "the manual page does not show the package's version $version"

# A malformed date in the changelog is only a warning to lintian.
changelog_tags=$(lintian-explain-tags --list-tags | grep changelog | paste -sd, -)
lintian --fail-on warning --tags "$changelog_tags" "$deb" ||
    fail "lintian finds fault with the package's changelog"
