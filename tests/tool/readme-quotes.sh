#!/usr/bin/env bash
# The README's quotes of what the program prints: every indented block whose first line is
# "$ quorlith ARGUMENTS" (and nothing before the program's name) is run, with no display, and
# the rest of the block must be what the program prints on standard output, line for line.
#
#   readme-quotes.sh QUORLITH README
set -uo pipefail
quorlith=$1
readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each quote as a file: the command line first, then the quoted output. A block runs while its
# lines are indented by four spaces or empty; its trailing empty lines are not part of it.
awk -v work="$work" '
    function finish() { if (file != "") { close(file); file = "" } }
    /^    \$ quorlith / { finish(); file = sprintf("%s/quote-%03d", work, ++n); print substr($0, 7) > file; next }
    file != "" && /^    / { print substr($0, 5) > file; next }
    file != "" && /^$/ { print "" > file; next }
    { finish() }
    END { finish() }
' "$readme"

checked=0
failures=0
for quote in "$work"/quote-*; do
    [ -e "$quote" ] || break
    command=$(head -n 1 "$quote")
    expected=$(tail -n +2 "$quote")
    # The command as the README writes it, quotes and all: the README is this project's own.
    actual=$(eval "env DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 \"\$quorlith\" ${command#quorlith }" 2>/dev/null)
    # $(...) drops trailing newlines on both sides alike.
    if [ "$actual" != "$expected" ]; then
        echo "FAIL the README quotes \"$command\" otherwise than the program prints it:"
        diff -u <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
        failures=$((failures + 1))
    else
        echo "ok   $command"
    fi
    checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || { echo "FAIL the README quotes no \"\$ quorlith\" block"; exit 1; }
[ "$failures" -eq 0 ]
