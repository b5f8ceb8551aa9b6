#!/bin/sh
# Installs a build into a temporary prefix, runs the installed-program test on it and removes the
# prefix again.
#   run-installed.sh BUILD-DIR TEST-PROGRAM
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
HANDSHAKE_INSTALLED_PREFIX=$prefix "$2"
