#!/usr/bin/env bash
# Times the batch tool's Find All Clicks (the defaults and every factory
# preset) and declick on one recording against a plain read (cat), a copy
# (cp) and `sox FILE -n stats`, all in one run with the file in the cache, and
# prints the ratios beside their goals.
#
#   bench/compare_tools.sh [FILE.wav] [VORNEL-CLI]
#
# Without FILE a 60-minute demo recording is made once in build/bench/. The
# best of three runs counts for each command.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${2:-$here/build/release/src/cli/vornel-cli}
[ -x "$cli" ] || cli=$here/build/dev/src/cli/vornel-cli
[ -x "$cli" ] || { echo "no vornel-cli: build first, or name it as the second argument" >&2; exit 2; }
file=${1:-}
if [ -z "$file" ]; then
    mkdir -p "$here/build/bench"
    file=$here/build/bench/demo-60min.wav
    [ -f "$file" ] || "$cli" make-demo "$file" --seconds 3600
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best SECONDS of three runs of a command (after one to warm the cache)
best() {
    "$@" >/dev/null 2>&1 || true
    local b="" t s e
    for _ in 1 2 3; do
        s=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        e=$(date +%s.%N)
        t=$(echo "$e - $s" | bc -l)
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    done
    echo "$b"
}
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

echo "file: $file ($(du -h "$file" | cut -f1)), $(nproc) cores"
read=$(best cat "$file")
copy=$(best cp "$file" "$work/copy.wav")
sox=""
if command -v sox >/dev/null; then sox=$(best sox "$file" -n stats); fi
printf 'cat %.3f s, cp %.3f s, sox stats %s\n' "$read" "$copy" "${sox:+$(printf '%.3f s' "$sox")}"
[ -n "$sox" ] || echo "(sox is not installed: its ratios are left out)"

report() { # NAME SECONDS READ-GOAL SOX-GOAL
    local line
    line=$(printf '%-44s %7.3f s  %5sx cat' "$1" "$2" "$(ratio "$2" "$read")")
    [ -n "$3" ] && line+=" (goal $3x)"
    [ -n "$sox" ] && line+=$(printf '  %5sx sox stats (goal %sx)' "$(ratio "$2" "$sox")" "$4")
    echo "$line"
}

report "find-clicks (defaults)" "$(best "$cli" find-clicks "$file")" 2 0.1
while IFS= read -r preset; do
    report "find-clicks --preset '$preset'" "$(best "$cli" find-clicks "$file" --preset "$preset")" "" 0.5
done <<'EOF'
Severe LP Clicks
Mild LP Clicks (1)
Mild LP Clicks (2)
Subtle Ticks (1)
Subtle Ticks (2)
Tiny Ticks (1)
Tiny Ticks (2)
Tiny Ticks (3)
EOF
declick=$(best "$cli" declick "$file" -o "$work/out.wav")
printf '%-44s %7.3f s  %5sx cp (goal 2x)\n' "declick" "$declick" "$(ratio "$declick" "$copy")"
