#!/bin/sh
# The lab's repository as the PCs see it. Two builds are added by `./dev repo` and apt reads them
# through file:, with a configuration of its own in a temporary folder (no root; the machine's apt
# is not touched): a new PC takes the newest build, an older build upgrades to it, a pin or
# `apt install handshake=VERSION` goes back to the older one, and a repository signed with
# another key, or changed after it was signed, is refused. The builds are stand-ins made with
# dpkg-deb, so the repository's workings are tried without building the program twice.
#   test-repository.sh DEV [PACKAGE]
# With PACKAGE, a real build, that one goes through a repository of its own and must come back
# from it unchanged.
set -eu
dev=$1
real=${2:-}
work=$(mktemp -d)
export HANDSHAKE_REPO_GNUPGHOME="$work/key"
other_key_home="$work/other-key"
cleanup() {
    for home in "$HANDSHAKE_REPO_GNUPGHOME" "$other_key_home"; do
        [ ! -d "$home" ] || gpgconf --homedir "$home" --kill gpg-agent
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

architecture=$(dpkg --print-architecture)
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")

stand_in_control() { # stand_in_control VERSION: the control fields of a stand-in build
    cat <<EOF
Package: handshake
Version: $1
Architecture: $architecture
Maintainer: The lab's administrator <admin@lab.invalid>
Section: education
Priority: optional
Installed-Size: 1
Description: a stand-in for the program, to try the repository with
EOF
}

stand_in() { # stand_in VERSION: makes a stand-in build and prints its path
    mkdir -p "$work/stand-in-$1/DEBIAN"
    stand_in_control "$1" >"$work/stand-in-$1/DEBIAN/control"
    dpkg-deb --build --root-owner-group "$work/stand-in-$1" "$work" >/dev/null
    echo "$work/handshake_$1_$architecture.deb"
}

# A PC's apt, in a folder of its own: reads only REPOSITORY, through file:, trusting KEYRING, as
# README's set-up does, with INSTALLED (a version, or nothing) as the installed handshake. Sets
# APT_CONFIG.
pc() { # pc NAME REPOSITORY KEYRING [INSTALLED]
    dir="$work/pc-$1"
    mkdir -p "$dir/etc/sources.list.d" "$dir/etc/apt.conf.d" "$dir/etc/preferences.d" \
        "$dir/state/lists/partial" "$dir/cache/archives/partial" "$dir/log"
    cat >"$dir/etc/sources.list.d/handshake.sources" <<EOF
Types: deb
URIs: file:$2
Suites: $codename
Components: main
Signed-By: $3
EOF
    cat >"$dir/apt.conf" <<EOF
Dir::Etc "$dir/etc";
Dir::State "$dir/state";
Dir::State::status "$dir/status";
Dir::Cache "$dir/cache";
Dir::Log "$dir/log";
Debug::NoLocking "true";
APT::Sandbox::User "$(id -un)";
Acquire::Languages "none";
EOF
    if [ -n "${4:-}" ]; then
        { stand_in_control "$4" && echo "Status: install ok installed"; } >"$dir/status"
    else
        : >"$dir/status"
    fi
    APT_CONFIG=$dir/apt.conf
    export APT_CONFIG
}

update() { # apt-get update, which must succeed without a warning
    LC_ALL=C apt-get update -q >"$work/update.log" 2>&1 || fail "apt-get update: $(cat "$work/update.log")"
    ! grep -q '^[WE]:' "$work/update.log" || fail "apt-get update warned: $(cat "$work/update.log")"
}

# What apt would do: its "Inst" line for handshake, which must be EXPECTED.
expect_inst() { # expect_inst EXPECTED APT-GET-ARGUMENTS...
    expected=$1
    shift
    inst=$(LC_ALL=C apt-get --simulate -q "$@" 2>&1 | grep '^Inst handshake ' || true)
    echo "apt-get $*: $inst"
    case $inst in
    "Inst handshake $expected"*) ;;
    *) fail "apt-get $* should give \"Inst handshake $expected\"" ;;
    esac
}

older=1.0.20261226073643+gc1252cedfd08
newer=1.0.20261227090512+g0123456789ab
repository="$work/lab repository"
"$dev" repo "$repository" "$(stand_in $older)" >/dev/null
"$dev" repo "$repository" "$(stand_in $newer)" >/dev/null
# The key is copied to the PC as README says, and a path with a space is written as a URI.
mkdir "$work/keyrings"
keyring=$work/keyrings/handshake-archive-keyring.gpg
cp "$repository/handshake-archive-keyring.gpg" "$keyring"
uri=$(echo "$repository" | sed 's/ /%20/g')

pc new "$uri" "$keyring"
update
expect_inst "($newer " install handshake

# An upgrade, then a rollback by version and by pin; the lists already fetched are reused.
for name in upgrading rolling-back pinned; do
    mkdir -p "$work/pc-$name/state/lists"
    cp "$work/pc-new/state/lists/"* "$work/pc-$name/state/lists/" 2>/dev/null || true
done
pc upgrading "$uri" "$keyring" $older
expect_inst "[$older] ($newer " upgrade
pc rolling-back "$uri" "$keyring" $newer
expect_inst "[$newer] ($older " install handshake=$older
pc pinned "$uri" "$keyring" $newer
printf 'Package: handshake\nPin: version %s\nPin-Priority: 1001\n' "$older" \
    >"$work/pc-pinned/etc/preferences.d/handshake"
expect_inst "[$newer] ($older " upgrade
(cd "$work/pc-pinned" && apt-get download -q handshake=$older >/dev/null 2>&1) ||
    fail "apt-get download handshake=$older failed"
cmp "$work/pc-pinned/"handshake_*.deb "$work/handshake_${older}_$architecture.deb" ||
    fail "the build fetched is not the one added"

# Refused: a keyring that is not the lab's, and an index changed after it was signed.
mkdir -m 700 "$other_key_home"
gpg --homedir "$other_key_home" --batch --quiet --passphrase '' \
    --quick-generate-key "Someone else's archive" ed25519 sign never 2>/dev/null
gpg --homedir "$other_key_home" --batch --export >"$work/other-keyring.gpg"
cp -r "$repository" "$work/changed"
sed -i "s/^Label: Handshake lab$/Label: Handshake lab, changed/" \
    "$work/changed/dists/$codename/InRelease"
for case in "wrong-key $uri $work/other-keyring.gpg" "changed $work/changed $keyring"; do
    # shellcheck disable=SC2086
    set -- $case
    pc "$@"
    if LC_ALL=C apt-get update -q >"$work/refused.log" 2>&1; then
        fail "apt-get update took the repository ($1): $(cat "$work/refused.log")"
    fi
    grep -q "is not signed\|NO_PUBKEY\|BADSIG" "$work/refused.log" ||
        fail "apt-get update failed ($1), but not on the signature: $(cat "$work/refused.log")"
    echo "$1: refused: $(grep '^E:' "$work/refused.log" | head -1)"
    LC_ALL=C apt-get --simulate -q install handshake >/dev/null 2>&1 &&
        fail "a PC offered a repository it refused ($1) would install from it"
done

if [ -n "$real" ]; then
    version=$(dpkg-deb -f "$real" Version)
    "$dev" repo "$work/real" "$real" >/dev/null
    pc real "$work/real" "$work/real/handshake-archive-keyring.gpg"
    update
    (cd "$work/pc-real" && apt-get download -q "handshake=$version" >/dev/null 2>&1) ||
        fail "apt-get download handshake=$version failed"
    cmp "$work/pc-real/"handshake_*.deb "$real" || fail "the package fetched is not the one added"
    echo "$real: fetched back unchanged through the repository"
fi
