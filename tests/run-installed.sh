#!/bin/sh
# Installs a build into a temporary prefix, runs the installed-program test on it and removes the
# prefix again.
#   run-installed.sh CMAKE BUILD-DIR TEST-PROGRAM
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$1" --install "$2" --prefix "$prefix" >/dev/null
HANDSHAKE_INSTALLED_PREFIX=$prefix "$3"
