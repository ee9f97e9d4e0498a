# Shared by scripts/run and scripts/test: system packages, the build, a virtual display, and
# running a long command so that Ctrl-C ends it and everything it started. Source it; it
# defines functions only.

QUORLITH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUORLITH_BUILD=${QUORLITH_BUILD:-$QUORLITH_ROOT/build}

# The packages of the named parts of scripts/packages.txt ("run", "test"): the lines after a
# "# [part]" header up to the next header, comments and blank lines left out.
packages_of() {
    local parts=" $* "
    awk -v parts="$parts" '
        /^# \[[a-z]+\]/ { part = substr($2, 2, length($2) - 2); next }
        /^[[:space:]]*(#|$)/ { next }
        index(parts, " " part " ") > 0 { print $1 }
    ' "$QUORLITH_ROOT/scripts/packages.txt"
}

# Installs the packages of the named parts that are missing. Not as root, prints the apt-get
# command to run and fails instead.
ensure_packages() {
    local missing=()
    for package in $(packages_of "$@"); do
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

# Configures the build with the given cmake options, then builds the given targets (all when
# none). Usage: build_quorlith [-DOPTION=VALUE ...] [--] [target ...]
build_quorlith() {
    local options=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    cmake -S "$QUORLITH_ROOT" -B "$QUORLITH_BUILD" -G Ninja "${options[@]}" >/dev/null || return
    if [ $# -gt 0 ]; then
        cmake --build "$QUORLITH_BUILD" --target "$@"
    else
        cmake --build "$QUORLITH_BUILD"
    fi
}

# True when DISPLAY names an X server that answers.
display_answers() {
    [ -n "${DISPLAY:-}" ] && timeout 10 xdpyinfo >/dev/null 2>&1
}

# Starts Xvfb on a free display when DISPLAY is unset or names a server that does not answer,
# exports DISPLAY and stops the server when the calling script exits. Llvmpipe is forced so
# that a stray GPU driver cannot change what the tests see. A server that ends before it has
# named its display, or names none within ten seconds, fails the call with its log shown.
ensure_display() {
    export LIBGL_ALWAYS_SOFTWARE=1
    display_answers && return 0
    if [ -n "${DISPLAY:-}" ]; then
        echo "DISPLAY=$DISPLAY does not answer: using a private Xvfb instead"
    fi
    # The display number and the server's log, removed when the calling script exits.
    QUORLITH_XVFB_WORK=$(mktemp -d)
    # -noreset: between two test processes no client may be connected, and a server that resets
    # then refuses the next connection for a moment. Its own process group (set -m) keeps a
    # Ctrl-C at the terminal from reaching it: the script ends it, last.
    set -m
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$QUORLITH_XVFB_WORK/display" >"$QUORLITH_XVFB_WORK/xvfb.log" 2>&1 &
    QUORLITH_XVFB_PID=$!
    set +m
    trap 'kill "$QUORLITH_XVFB_PID" 2>/dev/null || true; rm -rf "$QUORLITH_XVFB_WORK"' EXIT
    for _ in $(seq 100); do
        [ -s "$QUORLITH_XVFB_WORK/display" ] && break
        kill -0 "$QUORLITH_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$QUORLITH_XVFB_WORK/display" ]; then
        if kill -0 "$QUORLITH_XVFB_PID" 2>/dev/null; then
            echo "Xvfb did not name its display within 10 s; its log:" >&2
        else
            echo "Xvfb did not start; its log:" >&2
        fi
        cat "$QUORLITH_XVFB_WORK/xvfb.log" >&2
        kill "$QUORLITH_XVFB_PID" 2>/dev/null || true
        rm -rf "$QUORLITH_XVFB_WORK"
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$QUORLITH_XVFB_WORK/display")"
}

# Runs a command in a process group of its own and waits for it; returns its status. A Ctrl-C
# at the terminal reaches only the calling script, which then ends the whole group (the
# command and everything it started, so no test goes on against a display that is gone) and
# exits 130.
run_interruptible() {
    set -m
    "$@" &
    QUORLITH_JOB_PID=$!
    set +m
    trap 'kill -TERM -- "-$QUORLITH_JOB_PID" 2>/dev/null; wait "$QUORLITH_JOB_PID" || true; exit 130' INT TERM
    local status=0
    wait "$QUORLITH_JOB_PID" || status=$?
    trap - INT TERM
    return "$status"
}
