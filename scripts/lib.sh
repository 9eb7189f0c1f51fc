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
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir="$KAVO_BUILD/$1"
    shift
    # Configured every time, so that the options given reach an existing build folder too.
    cmake -S "$KAVO_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$KAVO_JOBS"
}
