#!/usr/bin/env bash
# scripts/run as a new user on a machine without a display meets it: a fresh clone of the
# repository (its committed state), DISPLAY naming a server that does not answer. It must build
# the viewer, tour the ten layouts on its own Xvfb, print the progress, the report and the paths,
# leave every picture and the report under out/tour/ and exit 0. Then `scripts/run --probe`
# with no DISPLAY at all: the matrix printed, out/probe/probe.json and probe.md written, exit 0.
# Needs no network.
#
#   run-headless-in-clone.sh REPOSITORY
#
# Exits 77 (skipped) when REPOSITORY is not a git work tree.
set -euo pipefail
repository=$1
git -C "$repository" rev-parse --is-inside-work-tree >/dev/null 2>&1 || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet "$repository" "$work/clone"
tour="$work/clone/out/tour"

status=0
# A build directory chosen for the calling scripts/test is not the clone's.
output=$(cd "$work" && env -u QUORLITH_BUILD DISPLAY=:1999 "$work/clone/scripts/run" 2>&1) ||
    status=$?
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
expect_line() {
    grep -q -x -F -- "$1" <<<"$output" || fail "no line \"$1\""
}

[ "$status" -eq 0 ] || fail "scripts/run exited with $status"
expect_line "DISPLAY=:1999 does not answer: using a private Xvfb instead"
modes=("rgb=8t depth=32t" "rgba=8t depth=24t" "rgba=16t depth=24t" "rgba=32t depth=24t"
    "rgba=8t" "rgba=16t" "rgba=32t" "rgba=4x8t depth=24t stencil=t"
    "rgba=4x16t depth=24t stencil=t" "rgba=4x32t depth=24t stencil=t")
for n in "${!modes[@]}"; do
    expect_line "[$((n + 1))/10] ${modes[$n]}"
    [ -s "$tour/mode-$n.png" ] || fail "no $tour/mode-$n.png"
    [ -s "$tour/mode-$n/color-0.png" ] || fail "no $tour/mode-$n/color-0.png"
    # Entries 4 to 6 have no depth attachment, so no depth image.
    if [ "$n" -ge 4 ] && [ "$n" -le 6 ]; then
        [ ! -e "$tour/mode-$n/depth.png" ] || fail "$tour/mode-$n/depth.png without depth"
    else
        [ -s "$tour/mode-$n/depth.png" ] || fail "no $tour/mode-$n/depth.png"
    fi
done
for file in contact-sheet.png report.json report.md; do
    [ -s "$tour/$file" ] || fail "no $tour/$file"
done
grep -q "capability report" <<<"$output" || fail "no report printed"
expect_line "contact sheet: $tour/contact-sheet.png"
expect_line "report: $tour/report.json, $tour/report.md"
# Only the viewer was built: no tests, no benchmarks.
[ ! -e "$work/clone/build/tests" ] || fail "scripts/run built the tests"

# The probe needs no X server at all: with no DISPLAY it runs in an EGL context.
probe="$work/clone/out/probe"
probe_status=0
output=$(cd "$work" && env -u QUORLITH_BUILD -u DISPLAY "$work/clone/scripts/run" --probe 2>&1) ||
    probe_status=$?
[ "$probe_status" -eq 0 ] || fail "scripts/run --probe exited with $probe_status"
grep -q "probe: what this GL renders into" <<<"$output" || fail "no probe table printed"
expect_line "window system                       EGL"
expect_line "probe: $probe/probe.json, $probe/probe.md"
for file in probe.json probe.md; do
    [ -s "$probe/$file" ] || fail "no $probe/$file"
done

if [ "$failures" -ne 0 ]; then
    echo "--- scripts/run printed:"
    echo "$output"
    exit 1
fi
echo "scripts/run toured headless in a fresh clone"
