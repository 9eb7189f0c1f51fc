# Shared by the project's scripts: package installation and the CMake build.
# shellcheck shell=bash
set -euo pipefail

KAVO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KAVO_BUILD="$KAVO_ROOT/build"
KAVO_JOBS=${KAVO_JOBS:-$(nproc)}

log() { printf '== %s\n' "$*" >&2; }

# Installs the Debian packages named in the given list files that are not installed yet.
ensure_packages() {
    local missing=() pkg
    while read -r pkg; do
        [ -n "$pkg" ] || continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done < <(sed -e 's/#.*//' -e '/^\s*$/d' "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# How long an install waits for the package manager's lock, in seconds.
KAVO_APT_LOCK_WAIT=${KAVO_APT_LOCK_WAIT:-300}

# apt-get as root. Another package run may hold the package manager's lock (on a freshly booted
# machine the automatic upgrades often do): then it says so and waits for the lock, up to
# KAVO_APT_LOCK_WAIT seconds, and fails with a line that says why when the wait ends.
apt_get() {
    local run=(env DEBIAN_FRONTEND=noninteractive apt-get) errors status=0
    [ "$(id -u)" -eq 0 ] || run=(sudo "${run[@]}")
    errors=$(mktemp)
    # A first try that does not wait tells whether the lock is held.
    "${run[@]}" -o DPkg::Lock::Timeout=0 "$@" 2>"$errors" || status=$?
    if [ "$status" -ne 0 ] && lock_refused "$errors"; then
        log "another package run holds the package manager's lock: waiting for it" \
            "(up to $KAVO_APT_LOCK_WAIT s)"
        status=0
        "${run[@]}" -o DPkg::Lock::Timeout="$KAVO_APT_LOCK_WAIT" "$@" 2>"$errors" || status=$?
        if [ "$status" -ne 0 ] && lock_refused "$errors"; then
            log "the package manager's lock was still held after $KAVO_APT_LOCK_WAIT s:" \
                "run this again once the other package run has ended"
            rm -f "$errors"
            return "$status"
        fi
    fi
    [ "$status" -eq 0 ] || cat "$errors" >&2
    rm -f "$errors"
    return "$status"
}

# Whether apt-get's error output says it could not take its lock.
lock_refused() { grep -q -e 'Could not get lock' -e 'Unable to acquire' "$1"; }

# configure_build DIR [cmake options...]: configured every time, so that the options given reach
# an existing build folder too.
configure_build() {
    local dir="$KAVO_BUILD/$1"
    shift
    cmake -S "$KAVO_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    configure_build "$@"
    cmake --build "$KAVO_BUILD/$1" -j "$KAVO_JOBS"
}
