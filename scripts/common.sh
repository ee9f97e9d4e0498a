# Shared by scripts/run and scripts/test: system packages, the build, and a virtual display.
# Source it; it defines functions only.

QUORLITH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUORLITH_BUILD=${QUORLITH_BUILD:-$QUORLITH_ROOT/build}

# Installs the packages of scripts/packages.txt that are missing. Not as root, prints the
# apt-get command to run and fails instead.
ensure_packages() {
    local wanted missing=()
    wanted=$(grep -v -E '^\s*(#|$)' "$QUORLITH_ROOT/scripts/packages.txt")
    for package in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Run:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

build_quorlith() {
    cmake -S "$QUORLITH_ROOT" -B "$QUORLITH_BUILD" -G Ninja >/dev/null &&
        cmake --build "$QUORLITH_BUILD"
}

# Starts Xvfb on a free display when there is no DISPLAY, exports DISPLAY and stops the server
# when the calling script exits. Llvmpipe is forced so that a stray GPU driver cannot change
# what the tests see.
ensure_display() {
    export LIBGL_ALWAYS_SOFTWARE=1
    [ -n "${DISPLAY:-}" ] && return 0
    local number_file
    number_file=$(mktemp)
    # -noreset: between two test processes no client may be connected, and a server that resets
    # then refuses the next connection for a moment.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
    QUORLITH_XVFB_PID=$!
    trap 'kill "$QUORLITH_XVFB_PID" 2>/dev/null' EXIT
    for _ in $(seq 100); do
        [ -s "$number_file" ] && break
        sleep 0.1
    done
    if [ ! -s "$number_file" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$number_file")"
    rm -f "$number_file"
}
