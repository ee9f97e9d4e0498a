# The stages of scripts/test and how they run: the build and the suite, the whole suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer with leak detection, and the mode-string
# fuzzer. Source it after common.sh; it defines functions only.

QUORLITH_SANITIZE_BUILD=${QUORLITH_SANITIZE_BUILD:-$QUORLITH_ROOT/build-sanitize}
QUORLITH_FUZZ_SECONDS=${QUORLITH_FUZZ_SECONDS:-60}

# Prints a stage heading, so a CI log shows which stage failed.
stage() {
    echo
    echo "=== $* ==="
}

# Stages run in the background, each in a process group of its own with its output in a log of
# its own, and are shown one after another, each whole under its heading: the stage being shown
# streams its log as it grows, the others are shown when their turn comes. A stage may wait for
# others to succeed first, so the same calls run the stages one at a time or side by side.
declare -A QUORLITH_STAGE_PIDS=() QUORLITH_STAGE_TITLES=()
QUORLITH_STAGE_LOGS=
QUORLITH_STAGE_TAIL=

# Ends every stage still running (each whole process group: ctest and every test it started).
stop_stages() {
    local name
    [ -z "$QUORLITH_STAGE_TAIL" ] || kill "$QUORLITH_STAGE_TAIL" 2>/dev/null || true
    for name in "${!QUORLITH_STAGE_PIDS[@]}"; do
        kill -TERM -- "-${QUORLITH_STAGE_PIDS[$name]}" 2>/dev/null || true
    done
    for name in "${!QUORLITH_STAGE_PIDS[@]}"; do
        wait "${QUORLITH_STAGE_PIDS[$name]}" 2>/dev/null || true
    done
    QUORLITH_STAGE_PIDS=()
}
# Call once before the first stage. A Ctrl-C at the terminal reaches the calling script only
# (the stages have process groups of their own): it ends the stages and exits 130. However the
# script ends, no stage outlives it.
init_stages() {
    QUORLITH_STAGE_LOGS=$(mktemp -d)
    trap 'stop_stages; exit 130' INT TERM
    trap 'stop_stages; rm -rf "$QUORLITH_STAGE_LOGS"' EXIT
}

# Starts a stage in the background; it runs COMMAND once every stage named after --after has
# succeeded, and not at all if one of them failed. With --nice, the stage and everything it
# starts run at that scheduling priority (a higher number yields the processor to the others).
# Usage: start_stage NAME TITLE [--after NAME ...] [--nice N] -- COMMAND [ARGUMENT ...]
start_stage() {
    local name=$1 title=$2
    shift 2
    local after=() niceness=
    while [ "$1" != "--" ]; do
        case $1 in
            --after) after+=("$2") ;;
            --nice) niceness=$2 ;;
            *) echo "start_stage: --after, --nice or -- expected, not $1" >&2; return 2 ;;
        esac
        shift 2
    done
    shift
    local logs=$QUORLITH_STAGE_LOGS
    set -m
    (
        status=0
        [ -z "$niceness" ] || renice -n "$niceness" -p "$BASHPID" >/dev/null
        for other in "${after[@]}"; do
            until [ -s "$logs/$other.status" ]; do sleep 0.2; done
            if [ "$(cat "$logs/$other.status")" != 0 ]; then
                echo "Not run: the stage it follows failed."
                echo 1 >"$logs/$name.status"
                exit 1
            fi
        done
        started=$SECONDS
        "$@" || status=$?
        echo "($title: $((SECONDS - started)) s, status $status)"
        echo "$status" >"$logs/$name.status"
        exit "$status"
    ) >"$logs/$name.log" 2>&1 &
    QUORLITH_STAGE_PIDS[$name]=$!
    set +m
    QUORLITH_STAGE_TITLES[$name]=$title
}

# Shows a stage under its heading, streaming its output until it ends, and returns its status.
finish_stage() {
    local name=$1 status=0
    stage "${QUORLITH_STAGE_TITLES[$name]}"
    # In the background, so that the script's wait (unlike a command in the foreground) gives
    # way at once to a signal's trap.
    tail -n +1 -f -s 0.2 --pid="${QUORLITH_STAGE_PIDS[$name]}" "$QUORLITH_STAGE_LOGS/$name.log" &
    QUORLITH_STAGE_TAIL=$!
    wait "$QUORLITH_STAGE_TAIL" || true
    wait "${QUORLITH_STAGE_PIDS[$name]}" || status=$?
    unset "QUORLITH_STAGE_PIDS[$name]"
    return "$status"
}

# The plain build: everything, the benchmarks too.
build_plain() {
    build_quorlith -DQUORLITH_BUILD_TESTS=ON -DQUORLITH_BUILD_BENCHMARKS=ON
}

# Runs the plain build's ctest with as many tests at once as there are processors.
run_plain_suite() {
    cd "$QUORLITH_BUILD" && ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@"
}

# A clang build of the suite with both sanitizers (and the fuzzer), in its own directory, that
# checks every vouched context as well (the plain build trusts them: both ways are tested). The
# packaging tests are left out: the programs they build carry no sanitizer runtime to link the
# sanitized class against.
build_sanitized() {
    CXX=clang++ QUORLITH_BUILD="$QUORLITH_SANITIZE_BUILD" build_quorlith \
        -DQUORLITH_BUILD_TESTS=ON -DQUORLITH_SANITIZE=ON -DQUORLITH_BUILD_FUZZERS=ON \
        -DQUORLITH_CHECK_VOUCHES=ON \
        -DQUORLITH_BUILD_BENCHMARKS=OFF -DQUORLITH_INSTALL=OFF
}

# Runs the sanitized build's ctest; any sanitizer report fails its test: ASan and UBSan stop the
# process at the first error, LeakSanitizer ends it non-zero at exit. The variables reach every
# test and every program a test starts (the viewer of the end-to-end tests among them). The
# preloaded dlclose keeps Mesa's driver loaded so that its leaks symbolize and lsan.supp can
# name it; it carries no sanitizer, so ctest and the X programs load it harmlessly. The loader
# splits LD_PRELOAD at spaces and the sanitizers split their options at them, so both files go
# through a directory of their own under /tmp: a clone whose path has a space works too. Others
# may read it (not write it): some tests run the viewer as another user.
run_sanitized_suite() {
    local staged status=0
    staged=$(mktemp -d /tmp/quorlith-sanitize.XXXXXX)
    chmod 755 "$staged"
    cp "$QUORLITH_SANITIZE_BUILD/tests/sanitize/keep_loaded.so" \
        "$QUORLITH_ROOT/tests/sanitize/lsan.supp" "$staged/"
    (
        cd "$QUORLITH_SANITIZE_BUILD" || exit
        export LD_PRELOAD="$staged/keep_loaded.so"
        # The runtime's watch of __tls_get_addr is off: it exists to learn the extent of each
        # module's dynamic thread-local block, and with this glibc it learns nothing (every
        # block's extent comes out empty) except for a block that happens to begin 16 bytes
        # into a page, which it takes for an old glibc's with a header before it. That header is
        # the allocator's chunk header, so the leak check was given a range from a stack id (a
        # small number) onwards and its tracer died on the first word ("Tracer caught signal
        # 11: addr=0xbc0"), failing a test that had passed. Mesa's driver gets such a block by
        # chance: it was seen once in some 26,000 test runs under load. The blocks stay checked
        # as before: the C library allocates them, and the leak check counts what the loader
        # allocated as reachable and follows the pointers in it
        # (tests/sanitize/DynamicTlsLeakCheck.cpp).
        export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0
        export LSAN_OPTIONS="suppressions=$staged/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
        # Mesa starts threads of its own in every process that makes a context: llvmpipe's
        # rasterizer and compute threads (one each per processor) and the shader cache's writer,
        # which are ended at exit just before the leak check. Here llvmpipe draws on the calling
        # thread and nothing is cached, so a test process has only its own threads when the
        # check runs and each run's check scans the same threads: every allocation is checked
        # as before, only Mesa's scheduling differs (the plain suite runs llvmpipe with its
        # threads).
        export LP_NUM_THREADS=0
        export MESA_SHADER_CACHE_DISABLE=true
        ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
    ) || status=$?
    rm -rf "$staged"
    return "$status"
}

# Fuzzes the mode-string parse from the committed seed corpus for QUORLITH_FUZZ_SECONDS. New
# inputs go to a scratch corpus, never into the committed one; a crash leaves its input and the
# log in the build directory and fails the stage with status 1. Not the fuzzer's own status:
# libFuzzer ends a run that found a crash with 77, which ctest and this project's tests read as
# "skipped".
fuzz_mode_strings() {
    local scratch log status=0
    scratch=$(mktemp -d)
    log="$QUORLITH_SANITIZE_BUILD/fuzz.log"
    (
        cd "$QUORLITH_SANITIZE_BUILD" || exit
        tests/fuzz/mode_string_fuzzer -max_total_time="$QUORLITH_FUZZ_SECONDS" -max_len=256 \
            -print_final_stats=1 "$scratch" "$QUORLITH_ROOT/tests/fuzz/corpus"
    ) >"$log" 2>&1 || status=$?
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)|invariant|ERROR|SUMMARY' "$log" || true
    rm -rf "$scratch"
    if [ "$status" -ne 0 ]; then
        echo "The fuzzer failed (status $status); its log: $log" >&2
        return 1
    fi
}
