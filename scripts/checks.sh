# The reliability stages of scripts/test: the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak detection, and the mode-string fuzzer. Source it after
# common.sh; it defines functions only.

QUORLITH_SANITIZE_BUILD=${QUORLITH_SANITIZE_BUILD:-$QUORLITH_ROOT/build-sanitize}
QUORLITH_FUZZ_SECONDS=${QUORLITH_FUZZ_SECONDS:-60}

# Prints a stage heading, so a CI log shows which stage failed.
stage() {
    echo
    echo "=== $* ==="
}

# A clang build of the suite with both sanitizers (and the fuzzer), in its own directory. The
# packaging tests are left out: the programs they build carry no sanitizer runtime to link the
# sanitized class against.
build_sanitized() {
    CXX=clang++ QUORLITH_BUILD="$QUORLITH_SANITIZE_BUILD" build_quorlith \
        -DQUORLITH_BUILD_TESTS=ON -DQUORLITH_SANITIZE=ON -DQUORLITH_BUILD_FUZZERS=ON \
        -DQUORLITH_BUILD_BENCHMARKS=OFF -DQUORLITH_INSTALL=OFF
}

# Runs the sanitized build's ctest; any sanitizer report fails its test: ASan and UBSan stop the
# process at the first error, LeakSanitizer ends it non-zero at exit. The variables reach every
# test and every program a test starts (the viewer of the end-to-end tests among them). The
# preloaded dlclose keeps Mesa's driver loaded so that its leaks symbolize and lsan.supp can
# name it; it carries no sanitizer, so ctest and the X programs load it harmlessly.
run_sanitized_suite() {
    (
        cd "$QUORLITH_SANITIZE_BUILD"
        export LD_PRELOAD="$QUORLITH_SANITIZE_BUILD/tests/sanitize/keep_loaded.so"
        export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
        export LSAN_OPTIONS="suppressions=$QUORLITH_ROOT/tests/sanitize/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
        run_interruptible ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
    )
}

# Fuzzes the mode-string parse from the committed seed corpus for QUORLITH_FUZZ_SECONDS. New
# inputs go to a scratch corpus, never into the committed one; a crash leaves its input and the
# log in the build directory and fails the stage.
fuzz_mode_strings() {
    local scratch log status=0
    scratch=$(mktemp -d)
    log="$QUORLITH_SANITIZE_BUILD/fuzz.log"
    (
        cd "$QUORLITH_SANITIZE_BUILD"
        tests/fuzz/mode_string_fuzzer -max_total_time="$QUORLITH_FUZZ_SECONDS" -max_len=256 \
            -print_final_stats=1 "$scratch" "$QUORLITH_ROOT/tests/fuzz/corpus"
    ) >"$log" 2>&1 || status=$?
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)|invariant|ERROR|SUMMARY' "$log" || true
    rm -rf "$scratch"
    return "$status"
}
