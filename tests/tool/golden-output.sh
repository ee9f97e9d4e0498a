#!/usr/bin/env bash
# What the program prints, compared with what it printed when this record was made: every
# command of the table below is run, its exit status, standard output, standard error and the
# files it wrote (their names, and the text of the JSON and Markdown ones) are put in one record
# per case, with what differs from run to run masked (timings, the GL's own strings, the
# scratch directory's path), and the record is compared with tests/tool/golden/CASE.txt.
#
#   golden-output.sh QUORLITH GROUP [--update]
#
# GROUP is windowless (no display: the report and the probe in an EGL context, the explanation,
# the help) or window (the tour and the frames: run on a display of its own, DISPLAY set).
# --update writes the records instead of comparing: a change of what the program prints is
# then seen, and reviewed, in the records' diff.
set -uo pipefail

quorlith=$1
group=$2
update=${3:-}
golden=$(cd "$(dirname "$0")" && pwd)/golden
# Earlier probes' probe.json, made by hand, for --baseline (@BASELINES@ in an argument).
baselines=$(cd "$(dirname "$0")" && pwd)/baselines
export LIBGL_ALWAYS_SOFTWARE=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Run-dependent values: timings, the GL's version, vendor and renderer (Mesa's release, the
# processor's vector width), and the scratch directory.
mask() {
    sed -E \
        -e "s#$work/dir#DIR#g" \
        -e "s#$baselines#BASELINES#g" \
        -e 's/^(OpenGL (version|vendor|renderer):?) +.*/\1 <GL string>/' \
        -e 's/^(OpenGL (version|vendor|renderer):) .*/\1 <GL string>/' \
        -e 's/"(version|vendor|renderer)": "[^"]*"/"\1": "<GL string>"/' \
        -e 's/^\| (version|vendor|renderer) \| .* \|$/| \1 | <GL string> |/' \
        -e 's/"(buildMilliseconds|seconds)": [0-9.]+/"\1": <time>/g' \
        -e 's/ in [0-9]+\.[0-9]+ s(\.?)$/ in <time> s\1/' \
        -e 's/ [0-9]+\.[0-9]{2}$/ <ms>/' \
        -e 's/\| [0-9]+\.[0-9]{2} \|/| <ms> |/g'
}

failures=0
# case NAME [ENV=VALUE ...] -- ARGUMENT ...: runs the program, @DIR@ in an argument naming a
# fresh directory, and records or compares the outcome.
case_() {
    local name=$1
    shift
    local environment=()
    while [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    shift
    local arguments=()
    for argument in "$@"; do
        argument=${argument//@DIR@/$work/dir}
        arguments+=("${argument//@BASELINES@/$baselines}")
    done
    rm -rf "$work/dir"
    env "${environment[@]}" "$quorlith" "${arguments[@]}" >"$work/stdout" 2>"$work/stderr"
    local status=$?
    {
        printf 'command: quorlith'
        [ $# -eq 0 ] || printf ' %q' "$@"
        printf '\nexit status: %d\n--- standard output\n' "$status"
        cat "$work/stdout"
        printf -- '--- standard error\n'
        cat "$work/stderr"
        if [ -d "$work/dir" ]; then
            printf -- '--- files\n'
            (cd "$work/dir" && find . -type f | LC_ALL=C sort)
            for file in $(cd "$work/dir" && find . -type f \( -name '*.json' -o -name '*.md' \) |
                LC_ALL=C sort); do
                printf -- '--- file %s\n' "$file"
                cat "$work/dir/$file"
            done
        fi
    } | mask >"$work/record"
    if [ "$update" = --update ]; then
        cp "$work/record" "$golden/$name.txt"
    elif ! diff -u "$golden/$name.txt" "$work/record" >"$work/diff"; then
        echo "FAIL $name: what the program prints differs from the record:"
        cat "$work/diff"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

# The strings --explain is tried on: the layouts the viewer knows, and strings the parse reads
# otherwise than they look.
explain_strings=(
    "rgba=4x8t depth=24t stencil=t" "rgb=8t depth=32t" "rgba=16t" "rgba=4x32t depth=24t stencil=t"
    "rgba=8t depth=24t samples=4" "rgba=4x16t depth=24t stencil=t samples=4" ""
    "   " "rgba=16x8t" "detph=24t" "RGBA=8t" "rgba=8t,depth=24t" "rgba=8t	depth=24t"
    "rgba=1x8t" "rgba=17x8t" "rgba=16x32" "rgba" "depth" "depth=16t stencil=t" "depth=32 stencil"
    "depth=24 stencil=t" "rgba=8t stencil=t" "samples=1" "samples=x" "target=2d" "target=RECT"
    "rgba=8t target=2d" "depth=16 depth=32" "rgba=8t rgba=8t" "stencil=t depth=24t" "rgbx=8"
    "rgba=8t trgt=2d" "rgb=16 rgba=32t" "color=8t" "r32ui=1t" "depth=24T" "rgba=8tT"
    "rgba=4X8t" "rgba = 8t" "rgba:8t depth=24t"
)

windowless() {
    local no_display=(DISPLAY=)
    case_ help "${no_display[@]}" -- --help
    case_ version "${no_display[@]}" -- --version
    case_ unknown-option "${no_display[@]}" -- --nonsense
    case_ missing-value "${no_display[@]}" -- --mode
    case_ empty-mode "${no_display[@]}" -- --mode ""
    case_ no-attachment-mode "${no_display[@]}" -- --mode "stencil=t"
    case_ zero-frames "${no_display[@]}" -- --frames 0
    case_ bad-profile "${no_display[@]}" -- --profile legacy
    case_ core-without-report "${no_display[@]}" -- --profile core
    case_ es-without-report "${no_display[@]}" -- --profile es --mode "rgba=8t"
    case_ empty-probe "${no_display[@]}" -- --probe ""
    case_ bad-geometry "${no_display[@]}" -- -geometry huge
    case_ no-display "${no_display[@]}" --
    case_ json-alone "${no_display[@]}" -- --json
    case_ fresh-without-report "${no_display[@]}" -- --fresh --probe @DIR@
    case_ baseline-without-probe "${no_display[@]}" -- --report --baseline @BASELINES@/worse.json
    case_ json-with-tour "${no_display[@]}" -- --tour @DIR@ --json
    case_ explain-json "${no_display[@]}" -- --explain "rgba=16x8t detph=24t" --json
    case_ explain-json-nothing "${no_display[@]}" -- --explain "" --json
    case_ explain-core "${no_display[@]}" -- --explain "rgba=8t" --profile core
    case_ report "${no_display[@]}" -- --report
    case_ report-json "${no_display[@]}" -- --report --json
    case_ report-fresh "${no_display[@]}" -- --report --fresh
    case_ report-mode "${no_display[@]}" -- --report --mode "rgba=8t depth=16"
    case_ report-core "${no_display[@]}" -- --report --profile core
    case_ report-es "${no_display[@]}" -- --report --profile es
    case_ probe "${no_display[@]}" -- --probe @DIR@
    case_ probe-core "${no_display[@]}" -- --probe @DIR@ --profile core
    case_ probe-es "${no_display[@]}" -- --probe @DIR@ --profile es
    case_ probe-into-file "${no_display[@]}" -- --probe /dev/null
    case_ probe-baseline-missing "${no_display[@]}" -- --probe @DIR@ --baseline @BASELINES@/none.json
    case_ probe-baseline-bad "${no_display[@]}" -- --probe @DIR@ --baseline @BASELINES@/bad-verdict.json
    case_ probe-baseline-better "${no_display[@]}" -- --probe @DIR@ --baseline @BASELINES@/better.json
    case_ probe-baseline-worse "${no_display[@]}" MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_float \
        -- --probe @DIR@ --baseline @BASELINES@/worse.json --json
    local index=0
    for string in "${explain_strings[@]}"; do
        case_ "explain-$index" "${no_display[@]}" -- --explain "$string"
        index=$((index + 1))
    done
}

window() {
    case_ tour-mode -- --tour @DIR@ --mode "rgba=2x16t depth=24t stencil=t"
    case_ frames-mode -- --mode "rgba=8t depth=16" --frames 3
    case_ frames -- --frames 2
}

mkdir -p "$golden"
"$group"
if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) print otherwise than recorded (tests/tool/golden-output.sh with"
    echo "--update records what the program prints now)"
    exit 1
fi
