#!/usr/bin/env bash
# The shared shell functions of scripts/ under bad conditions, each case one ctest entry (see
# CMakeLists.txt). Each case copies the scripts into a private directory whose path has a space,
# as a clone's may, and replaces the programs they start (Xvfb, ctest, the fuzzer) with small
# stand-ins that fail as the real ones do, so nothing here needs a display or a build.
#
#   scripts-test.sh CASE SOURCE_DIR
#
# Cases:
#   fuzz-failure        a failing fuzzer fails its stage with 1, never 77 ("skipped")
#   xvfb-fails          ensure_display says why Xvfb did not start and leaves no file behind
#   sanitizer-paths     the sanitizer stage's LD_PRELOAD and LSAN_OPTIONS hold no space
#   sanitizer-threads   the sanitizer stage's tests start no Mesa thread of their own
set -uo pipefail
case_name=$1 source_dir=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/clone with space"
mkdir -p "$root/scripts" "$root/tests/sanitize" "$scratch/bin" "$scratch/tmp"
cp "$source_dir/scripts/common.sh" "$source_dir/scripts/checks.sh" "$source_dir/scripts/packages.txt" \
    "$root/scripts/"
cp "$source_dir/tests/sanitize/lsan.supp" "$root/tests/sanitize/"

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# A stand-in program on PATH: stand_in NAME SCRIPT-BODY.
stand_in() {
    printf '#!/bin/sh\n%s\n' "$2" >"$scratch/bin/$1"
    chmod +x "$scratch/bin/$1"
}

# Runs the shell commands $1 with the copied scripts sourced, the stand-ins first on PATH and a
# private TMPDIR; sets status, output (standard output) and errors (standard error).
run_sourced() {
    status=0
    env -u DISPLAY PATH="$scratch/bin:$PATH" TMPDIR="$scratch/tmp" QUORLITH_FUZZ_SECONDS=1 \
        bash -c 'set -euo pipefail; source "$1/scripts/common.sh"; source "$1/scripts/checks.sh"; '"$1" \
        sh "$root" >"$scratch/out" 2>"$scratch/err" || status=$?
    output=$(cat "$scratch/out")
    errors=$(cat "$scratch/err")
}

case $case_name in
fuzz-failure)
    # libFuzzer ends a run that found a crash with 77.
    mkdir -p "$root/build-sanitize/tests/fuzz"
    printf '#!/bin/sh\necho "==1==ERROR: libFuzzer: deadly signal"\nexit 77\n' \
        >"$root/build-sanitize/tests/fuzz/mode_string_fuzzer"
    chmod +x "$root/build-sanitize/tests/fuzz/mode_string_fuzzer"
    run_sourced 'fuzz_mode_strings'
    [ "$status" -eq 1 ] || fail "the failed fuzz stage returned $status, not 1"
    grep -q -F 'ERROR: libFuzzer: deadly signal' <<<"$output" || fail "no fuzzer error shown: $output"
    grep -q -F "its log: $root/build-sanitize/fuzz.log" <<<"$errors" ||
        fail "the log is not named: $errors"
    ;;
xvfb-fails)
    stand_in Xvfb 'echo "(EE) Fatal server error: no screens found" >&2; exit 1'
    run_sourced 'ensure_display'
    [ "$status" -ne 0 ] || fail "ensure_display succeeded without a server"
    grep -q -F 'Xvfb did not start; its log:' <<<"$errors" || fail "no reason given: $errors"
    grep -q -F '(EE) Fatal server error: no screens found' <<<"$errors" ||
        fail "the server's log is not shown: $errors"
    leftovers=$(ls -A "$scratch/tmp")
    [ -z "$leftovers" ] || fail "temporary files left behind: $leftovers"
    ;;
sanitizer-paths)
    mkdir -p "$root/build-sanitize/tests/sanitize"
    echo "preload" >"$root/build-sanitize/tests/sanitize/keep_loaded.so"
    # The stand-in ctest checks what the loader and the sanitizers would read: each path whole,
    # naming the file it must.
    stand_in ctest '
case "$LD_PRELOAD" in *" "*) echo "LD_PRELOAD has a space: $LD_PRELOAD"; exit 3 ;; esac
[ "$(cat "$LD_PRELOAD")" = preload ] || { echo "LD_PRELOAD names no copy: $LD_PRELOAD"; exit 3; }
suppressions=${LSAN_OPTIONS#suppressions=}
suppressions=${suppressions%%:*}
case "$suppressions" in *" "*) echo "LSAN_OPTIONS has a space: $LSAN_OPTIONS"; exit 3 ;; esac
cmp -s "$suppressions" "'"$root"'/tests/sanitize/lsan.supp" ||
    { echo "LSAN_OPTIONS names no copy of lsan.supp: $LSAN_OPTIONS"; exit 3; }
# Some tests run the viewer as another user, who must read both, and write neither.
for file in "$(dirname "$LD_PRELOAD")" "$LD_PRELOAD" "$suppressions"; do
    case $(stat -c %A "$file") in ???????r-?) ;; *) echo "others cannot read $file"; exit 3 ;; esac
done
dirname "$LD_PRELOAD" >"'"$scratch"'/staged"
echo "ctest ran in $PWD"'
    run_sourced 'run_sanitized_suite -L something'
    [ "$status" -eq 0 ] || fail "the sanitizer stage returned $status: $output $errors"
    grep -q -x -F "ctest ran in $root/build-sanitize" <<<"$output" || fail "ctest did not run: $output"
    staged=$(cat "$scratch/staged" 2>/dev/null)
    [ -z "$staged" ] || [ ! -e "$staged" ] || fail "staged files left behind in $staged"
    ;;
sanitizer-threads)
    mkdir -p "$root/build-sanitize/tests/sanitize"
    echo "preload" >"$root/build-sanitize/tests/sanitize/keep_loaded.so"
    # LeakSanitizer's tracer stops and scans every thread at exit: the tests' processes leave
    # it none of Mesa's, so that each run's check scans the same threads, whatever the
    # caller's environment said.
    stand_in ctest 'echo "threads=${LP_NUM_THREADS-unset} cache=${MESA_SHADER_CACHE_DISABLE-unset}"'
    status=0
    LP_NUM_THREADS=8 MESA_SHADER_CACHE_DISABLE=false run_sourced 'run_sanitized_suite'
    [ "$status" -eq 0 ] || fail "the sanitizer stage returned $status: $output $errors"
    grep -q -x -F "threads=0 cache=true" <<<"$output" ||
        fail "llvmpipe's threads or the shader cache's are left on: $output"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ]
