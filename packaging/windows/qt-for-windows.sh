#!/bin/sh
# Builds Qt for 64-bit Windows from Debian's own qt6-base source package, against the host's Qt
# tools, and prints the installed prefix. The prefix is kept outside the source tree, keyed by the
# Debian version of qt6-base and a hash of the configure options, and built again only when that
# key has no prefix yet. A build goes into a temporary folder and is moved into place only once
# installed, so a killed build leaves nothing that looks finished.
#
#   packaging/windows/qt-for-windows.sh     JOBS sets the compilers run at once (all processors)
#
# The source comes through a private apt configuration: a deb-src line for each archive the
# machine's own apt configuration names, with lists and cache of its own. The machine's apt
# configuration is left as it is, and no root is needed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$(cd "$here/../../cmake" && pwd)/windows-x86_64.cmake
jobs=${JOBS:-$(nproc)}

fail() {
    echo "$*" >&2
    exit 1
}

# Debian's host tools run inside this build, so the source is the version of the host's Qt.
version=$(dpkg-query -W -f '${source:Version}' qt6-base-dev 2>/dev/null) ||
    fail "qt6-base-dev is not installed: Qt for Windows is built against the host's Qt tools."

# Only what the program and its tests use: Core, Gui, Widgets, Test, the windows platform plugin
# and the windowsvista style. Qt 6.4 needs INPUT_opengl=no (FEATURE_opengl alone leaves dynamic GL
# on), directwrite3 off when Direct2D is off, and tabletevent off (Debian's source lacks wintab).
# The bundled copies of zlib, pcre2, libpng, harfbuzz, freetype, md4c and double-conversion are
# built, since MinGW's sysroot has none of them.
configure_options="-DCMAKE_BUILD_TYPE=Release
-DBUILD_SHARED_LIBS=ON
-DQT_BUILD_EXAMPLES=OFF
-DQT_BUILD_TESTS=OFF
-DQT_HOST_PATH=/usr
-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
-DQT_QMAKE_TARGET_MKSPEC=win32-g++
-DFEATURE_sql=OFF
-DFEATURE_network=OFF
-DFEATURE_dbus=OFF
-DFEATURE_printsupport=OFF
-DFEATURE_concurrent=OFF
-DFEATURE_xml=OFF
-DFEATURE_opengl=OFF
-DINPUT_opengl=no
-DFEATURE_vulkan=OFF
-DFEATURE_jpeg=OFF
-DFEATURE_icu=OFF
-DFEATURE_zstd=OFF
-DFEATURE_qmake=OFF
-DFEATURE_direct2d=OFF
-DFEATURE_directwrite3=OFF
-DFEATURE_tabletevent=OFF
-DFEATURE_pkg_config=OFF
-DFEATURE_system_zlib=OFF
-DFEATURE_system_pcre2=OFF
-DFEATURE_system_png=OFF
-DFEATURE_system_harfbuzz=OFF
-DFEATURE_system_freetype=OFF
-DFEATURE_system_doubleconversion=OFF
-DFEATURE_system_textmarkdownreader=OFF"
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion) ||
    fail "The MinGW-w64 POSIX-threads compiler (g++-mingw-w64-x86-64-posix) is missing."
hash=$(printf '%s\n%s\n' "$configure_options" "$compiler" | sha256sum | cut -c1-12)

store=${XDG_CACHE_HOME:-$HOME/.cache}/handshake/qt-windows
prefix=$store/$version-$hash
mkdir -p "$store"

# Two builds at once (two worktrees, two test runs) wait for each other rather than both building.
exec 9>"$store/.lock"
flock 9
if [ -d "$prefix" ]; then
    echo "$prefix"
    exit 0
fi

# Holding the lock, any build folder left is a killed build's.
rm -rf "$store"/.build-*
work=$(mktemp -d "$store/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# A deb-src line for every archive apt already uses, in both of apt's formats.
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$file" >"$work/apt/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file"
done >"$work/apt/sources.list"
apt_private() {
    apt-get -q \
        -o Dir::Etc::SourceList="$work/apt/sources.list" \
        -o Dir::Etc::SourceParts="$work/apt/sources.list.d" \
        -o Dir::State::Lists="$work/apt/lists" \
        -o Dir::Cache="$work/apt/cache" \
        -o APT::Sandbox::User="$(id -un)" \
        "$@"
}
echo "Fetching qt6-base $version's source" >&2
apt_private update >&2
(cd "$work" && apt_private source --only-source "qt6-base=$version" >&2)
source=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
[ -n "$source" ] || fail "apt-get source left no qt6-base folder in $work"

echo "Building Qt $version for Windows with $jobs jobs (options $hash)" >&2
# shellcheck disable=SC2086
cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" $configure_options >"$work/configure.log" 2>&1 ||
    fail "Qt's configure failed; its log: $(tail -n 40 "$work/configure.log")"
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 ||
    fail "Qt's build failed; its log: $(tail -n 60 "$work/build.log")"
DESTDIR="$work/install" cmake --install "$work/build" >/dev/null
mv "$work/install$prefix" "$prefix"
echo "$prefix"
