#!/bin/sh
# The build's version, as BuildVersion.cmake works it out, in throwaway repositories made here: a
# later commit's build orders after an earlier one's on any branch and in a shallow clone, after
# the counted builds already in the field, two trees never share one, and a tree with changes not
# committed builds a version of its own that orders after its commit's and says it is local.
# Orders are Debian's (dpkg --compare-versions); the Windows Installer version must order the
# same way.
#   test-version.sh BUILD-VERSION-CMAKE
set -eu
build_version=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The throwaway repositories' commits, by one author, unaffected by the user's git settings.
GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
GIT_AUTHOR_NAME=Tester GIT_AUTHOR_EMAIL=t@lab.invalid
GIT_COMMITTER_NAME=Tester GIT_COMMITTER_EMAIL=t@lab.invalid
export GIT_CONFIG_GLOBAL GIT_CONFIG_NOSYSTEM GIT_AUTHOR_NAME GIT_AUTHOR_EMAIL GIT_COMMITTER_NAME \
    GIT_COMMITTER_EMAIL
unset SOURCE_DATE_EPOCH HANDSHAKE_BUILD_NUMBER

commit() { # commit REPOSITORY TIME MESSAGE: a commit changing a file, committed at TIME (UTC)
    echo "$3" >>"$1/notes"
    git -C "$1" add notes
    GIT_AUTHOR_DATE="$2 +0000" GIT_COMMITTER_DATE="$2 +0000" git -C "$1" commit -q -m "$3"
}

# version TREE: the version a build of TREE is given, then its Windows Installer version.
version() {
    cmake -S "$1" -B "$work/build" >/dev/null || fail "cmake could not configure $1"
    cat "$work/build/version"
    rm -rf "$work/build"
}

# expect A OP B: dpkg --compare-versions A OP B holds, for the Debian versions (first lines) and
# the Windows Installer ones (second lines) as Windows compares them, field by field.
expect() {
    a=$(echo "$1" | head -1) b=$(echo "$3" | head -1)
    dpkg --compare-versions "$a" "$2" "$b" || fail "not $a $2 $b"
    echo "$a $2 $b"
}
expect_windows() { # expect_windows A OP B: the same for the Windows Installer versions
    a=$(echo "$1" | sed -n 2p) b=$(echo "$3" | sed -n 2p)
    dpkg --compare-versions "$a" "$2" "$b" || fail "Windows Installer: not $a $2 $b"
    echo "$a" | awk -F. '$1 > 255 || $2 > 255 || $3 > 65535 || NF != 3 { exit 1 }' ||
        fail "$a is no Windows Installer version"
}

origin=$work/origin
mkdir -p "$origin/packaging"
git -C "$origin" init -q -b main
cp "$build_version" "$origin/packaging/BuildVersion.cmake"
cat >"$origin/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(handshake VERSION 1.0 LANGUAGES NONE)
include(packaging/BuildVersion.cmake)
file(WRITE ${CMAKE_BINARY_DIR}/version "${HANDSHAKE_VERSION}\n${HANDSHAKE_MSI_VERSION}\n")
EOF
git -C "$origin" add .
commit "$origin" "2026-12-20 07:36:43" "First"
first=$(version "$origin")
commit "$origin" "2026-12-20 07:36:44" "Second, a second later"
second=$(version "$origin")
echo "full clone:"
expect "1.0.206" lt "$first"
expect "$first" lt "$second"
expect_windows "$first" le "$second"
echo "$second" | grep -q "+g$(git -C "$origin" rev-parse --short=12 HEAD)$" ||
    fail "$second does not name its commit"

echo "shallow clone:"
git clone -q --depth 1 "file://$origin" "$work/shallow"
shallow=$(version "$work/shallow")
expect "$shallow" eq "$second"
expect "$first" lt "$shallow"

echo "changes not committed:"
echo "a change" >>"$work/shallow/notes"
changed=$(version "$work/shallow")
echo "$changed" | grep -q "+local\." || fail "$changed does not say it is local"
expect "$second" lt "$changed"
git -C "$work/shallow" checkout -q notes
echo "a new file" >"$work/shallow/new"
untracked=$(version "$work/shallow")
expect "$second" lt "$untracked"
[ "$untracked" != "$changed" ] || fail "two different trees share $changed"
expect_windows "$second" eq "$changed"

echo "two branches:"
git -C "$origin" checkout -q -b left main~1
commit "$origin" "2026-12-21 10:00:00" "Left"
left=$(version "$origin")
git -C "$origin" checkout -q -b right main~1
commit "$origin" "2026-12-21 10:00:00" "Right, in the same second"
right_same_second=$(version "$origin")
commit "$origin" "2026-12-21 10:05:00" "Right, later"
right=$(version "$origin")
expect "$second" lt "$left"
expect "$left" lt "$right"
expect_windows "$left" lt "$right"
[ "$left" != "$right_same_second" ] || fail "two commits share $left"
expect "$changed" lt "$left"

echo "commits in the same second (a rebase):"
commit "$origin" "2026-12-21 10:05:00" "Right, rebased in the same second"
rebased=$(version "$origin")
expect "$right" lt "$rebased"

echo "a tree without its history:"
git -C "$origin" archive --prefix=exported/ HEAD | tar -x -m -C "$work"
expect "$(version "$work/exported")" eq "1.0.0"
number=$(echo "$rebased" | head -1 | sed 's/^1\.0\.\([0-9.]*\)+.*/\1/')
exported=$(HANDSHAKE_BUILD_NUMBER=$number version "$work/exported")
expect "$right" lt "$exported"
expect_windows "$rebased" eq "$exported"
