#!/usr/bin/env bash
# Runs one test program on an X server of its own: starts Xvfb on a free display (-displayfd
# lets the server pick one no other server holds), runs the command with DISPLAY naming it,
# stops the server and exits with the command's status. CTest starts every test program through
# this (see the top-level CMakeLists.txt), so no two tests share a screen, a pointer or a
# keyboard focus, and the suite runs in parallel.
#
#   run-on-own-display.sh COMMAND [ARGUMENT ...]
#
# An entry of a program that can open a display but does not in that entry (an EGL context in a
# program that also makes GLX ones) sets QUORLITH_NO_DISPLAY=1: the command then runs at once,
# with no server and DISPLAY unset, so that an attempt to open one fails instead of finding one.
set -uo pipefail

if [ "${QUORLITH_NO_DISPLAY:-}" = 1 ]; then
    exec env -u DISPLAY "$@"
fi

work=$(mktemp -d)
xvfb=
stop_server() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap stop_server EXIT

# -noreset: between two of the test's clients (the test, the viewer it starts, a window manager)
# none may be connected for a moment, and a server that resets then refuses the next connection.
# The parent-death signal ends the server with this script even when the script is killed.
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
# Thirty seconds: fifteen servers starting at once on a loaded machine take a while.
for _ in $(seq 3000); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.01
done
if [ ! -s "$work/display" ]; then
    echo "run-on-own-display.sh: Xvfb did not start; its log:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

status=0
DISPLAY=":$(head -n 1 "$work/display")" "$@" || status=$?
exit "$status"
