#!/usr/bin/env bash
# The declick quality benchmark: plants 40 clicks a minute of five kinds into
# clean music (excerpts of the recordings of a Debian music package, and a
# generated music-like signal), runs every detector setting of the release
# vornel-cli over the damaged file and over the clean one, and ffmpeg's
# adeclick beside them when ffmpeg is there, and prints per setting the recall
# and precision of the damaged places, false alarms a minute on the clean
# music, the SNR inside the damaged windows before and after, the share of
# clean samples changed and the run time. Rows "true extents" rebuild each
# planted click over exactly its samples by the Bezier curve and the AR
# model: the repair alone, as a perfect detector would leave it. Nothing is
# written outside WORK.
#   usage: bench/declick_quality.sh [--seed N] [--tracks N] [--seconds S]
#            [--music DIR] [--build DIR] [--work DIR] [--only REGEX]
#            [--setting 'ARGS'] [--hour] [--losses] [--no-ffmpeg] [--no-generated]
#   --seed N      seed of the clicks and the generated music (default 1)
#   --music DIR   a folder of recordings (.ogg, .mp3, .flac, .wav; default the
#                 drascula-music package's, /usr/share/scummvm/drascula/audio);
#                 the other packages of bench/quality/packages.txt put theirs
#                 in /usr/share/games/wesnoth/1.16/data/core/music (orchestral)
#                 and /usr/share/hyperrogue/music
#   --tracks N    excerpts of recordings in the music file (default 6)
#   --seconds S   length of each excerpt, and of the generated file (default 30
#                 each, 180 generated)
#   --build DIR   the release build holding src/cli/vornel-cli and
#                 bench/quality/declick_quality (default build/dev)
#   --work DIR    where the files go, kept afterwards (default a fresh folder
#                 under /tmp, removed at the end: the files take 200 MB, with
#                 --hour 2 GB)
#   --only REGEX  run only the settings whose label matches (grep -E)
#   --setting 'ARGS'  one more setting: these declick arguments (repeatable;
#                 no argument may hold a space)
#   --losses      below each row, where the error left in the damaged windows
#                 comes from per kind (declick_quality losses: places missed,
#                 samples repaired, damage left beside the repair), against
#                 the "true extents, ar" repair of the same places
#   --hour        also time declick --shape model --ar (or the defaults
#                 without it) against adeclick over a 60-minute file
#   --no-ffmpeg   leave adeclick out
#   --no-generated  leave the generated music out (when there are recordings)
# The optional packages it uses are listed in bench/quality/packages.txt.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kept="" seed=1 tracks=6 seconds=30 build="$root/build/dev" work="" hour=0 ffmpeg=1 generated=1 losses=0
music=/usr/share/scummvm/drascula/audio only="" extra=()
while [ $# -gt 0 ]; do
    case $1 in
    --seed) seed=$2; shift ;;
    --tracks) tracks=$2; shift ;;
    --music) music=$2; shift ;;
    --only) only=$2; shift ;;
    --setting) extra+=("$2"); shift ;;
    --seconds) seconds=$2; shift ;;
    --build) build=$2; shift ;;
    --work) work=$2; shift ;;
    --hour) hour=1 ;;
    --losses) losses=1 ;;
    --no-ffmpeg) ffmpeg=0 ;;
    --no-generated) generated=0 ;;
    *) awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0" >&2; exit 2 ;;
    esac
    shift
done
cli="$build/src/cli/vornel-cli"
tool="$build/bench/quality/declick_quality"
for exe in "$cli" "$tool"; do
    [ -x "$exe" ] || { echo "missing $exe: build vornel-cli and declick_quality first" >&2; exit 1; }
done
command -v ffmpeg >/dev/null || ffmpeg=0
if [ -z "$work" ]; then
    work=$(mktemp -d /tmp/declick-quality.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    kept=" (removed at the end; --work DIR keeps them)"
fi
mkdir -p "$work/config"
# The factory presets, whatever the user's settings file holds.
export VORNEL_CONFIG_DIR="$work/config"

# Seconds since the epoch, with microseconds.
now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# Whether ffmpeg reads the recording and it is long enough for an excerpt
# from 20 s in.
long_enough() {
    local length
    length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1" 2>/dev/null) || return 1
    awk -v l="$length" -v s="$seconds" 'BEGIN { exit !(l + 0 >= 20 + s) }'
}

# Every (count/tracks)-th recording of the music folder (or the next one
# after it that is long enough), an excerpt from 20 s in, decoded to 16-bit
# stereo 44.1 kHz.
music_file() {
    local files=() picked=() names=()
    [ -d "$music" ] && command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null || return 1
    mapfile -t files < <(find "$music" -maxdepth 1 -type f \
        \( -name '*.ogg' -o -name '*.mp3' -o -name '*.flac' -o -name '*.wav' \) | sort)
    [ ${#files[@]} -gt 0 ] || return 1
    local step=$(((${#files[@]} + tracks - 1) / tracks)) i=0 k
    for ((k = 0; k < tracks; k++)); do
        ((i = i > k * step ? i : k * step))
        while ((i < ${#files[@]})) && ! long_enough "${files[i]}"; do ((i += 1)); done
        ((i < ${#files[@]})) || break
        local out="$work/excerpt$i.wav"
        # The length is an output option: given before -i, some Vorbis files
        # end in a few hundred samples that are not the recording.
        ffmpeg -v error -y -ss 20 -i "${files[i]}" -t "$seconds" -ar 44100 -ac 2 -c:a pcm_s16le -map_metadata -1 "$out"
        picked+=("$out")
        names+=("$(basename "${files[i]}")")
        ((i += 1))
    done
    [ ${#picked[@]} -gt 0 ] || return 1
    "$tool" concat "$work/music.wav" "${picked[@]}"
    echo "music: ${#picked[@]} excerpts of ${seconds}s from $music (${names[*]})" >&2
}

has_model=0 has_ar=0
help=$("$cli" find-clicks --help 2>&1 || true)
grep -q -- 'model' <<<"$help" && has_model=1
grep -q -- '--ar' <<<"$help" && has_ar=1

# Each setting: a label, then the arguments given to vornel-cli declick.
settings=("defaults|" "defaults --linear|--linear")
for p in "Severe LP Clicks" "Mild LP Clicks (1)" "Mild LP Clicks (2)" "Subtle Ticks (1)" "Subtle Ticks (2)" \
         "Tiny Ticks (1)" "Tiny Ticks (2)" "Tiny Ticks (3)" "Model (Records)"; do
    settings+=("$p|--preset|$p")
done
[ "$has_ar" = 1 ] && settings+=("defaults --ar|--ar" "Model (Records) --ar|--preset|Model (Records)|--ar")
[ "$has_model" = 1 ] && settings+=("--shape model|--shape|model")
[ "$has_model" = 1 ] && [ "$has_ar" = 1 ] && settings+=("--shape model --ar|--shape|model|--ar")
for a in "${extra[@]}"; do settings+=("$a|${a// /|}"); done
adeclicks=("" "m=s" "t=4:m=s")

# Runs one setting over DAMAGED and CLEAN; prints the row.
row() {
    local corpus=$1 label=$2 kind=$3; shift 3
    local start end
    start=$(now)
    if [ "$kind" = ffmpeg ]; then
        ffmpeg -v error -y -i "$work/$corpus.damaged.wav" -af "adeclick${1:+=$1}" -c:a pcm_s16le "$work/out.wav"
        end=$(now)
        ffmpeg -v error -y -i "$work/$corpus.wav" -af "adeclick${1:+=$1}" -c:a pcm_s16le "$work/clean-out.wav"
    elif [ "$kind" = truth ]; then
        "$tool" repair "$work/$corpus.damaged.wav" "$work/$corpus.truth.txt" "$work/out.wav" "$1"
        end=$(now)
        cp "$work/$corpus.wav" "$work/clean-out.wav" # nothing planted, nothing rebuilt
    else
        nice "$cli" declick "$work/$corpus.damaged.wav" -o "$work/out.wav" "$@" 2>/dev/null
        end=$(now)
        nice "$cli" declick "$work/$corpus.wav" -o "$work/clean-out.wav" "$@" 2>/dev/null
    fi
    local s
    s=$("$tool" score "$work/$corpus.wav" "$work/$corpus.damaged.wav" "$work/$corpus.truth.txt" \
        "$work/out.wav" "$work/clean-out.wav")
    awk -v label="$label" -v t="$(elapsed "$start" "$end")" -v s="$s" 'BEGIN {
        split(s, v, " ")
        printf "| %-34s | %5.1f | %5.1f | %8.1f | %6.2f | %6.2f | %7.4f | %6s | %3.0f %3.0f %3.0f %3.0f %3.0f |\n",
               label, 100 * v[1], 100 * v[2], v[3], v[4], v[5], v[6], t,
               100 * v[7], 100 * v[8], 100 * v[9], 100 * v[10], 100 * v[11] }'
    if [ "$losses" = 1 ] && [ "$kind" != truth ]; then
        [ -f "$work/$corpus.ideal.wav" ] ||
            "$tool" repair "$work/$corpus.damaged.wav" "$work/$corpus.truth.txt" "$work/$corpus.ideal.wav" ar
        "$tool" losses "$work/$corpus.wav" "$work/$corpus.damaged.wav" "$work/$corpus.truth.txt" \
            "$work/out.wav" "$work/$corpus.ideal.wav" | sed 's/^/    /'
    fi
}

table() {
    local corpus=$1 setting label args
    "$tool" plant "$work/$corpus.wav" "$seed" "$work/$corpus.damaged.wav" "$work/$corpus.truth.txt"
    echo
    echo "$corpus ($(wc -l <"$work/$corpus.truth.txt") clicks, seed $seed)"
    echo "| setting                            | rec % | pre % | alarms/m | SNR in | SNR out | clean % | time s | recall % imp spk stp bmp scr |"
    echo "|---|---|---|---|---|---|---|---|---|"
    for setting in "${settings[@]}"; do
        IFS='|' read -r -a args <<<"$setting"
        label=${args[0]}
        [ -z "$only" ] || grep -qE -- "$only" <<<"$label" || continue
        # A preset this build does not have is left out.
        if [ "${args[1]:-}" = --preset ] &&
            ! "$cli" find-clicks "$work/$corpus.wav" --to 100000 --preset "${args[2]}" >/dev/null 2>&1; then
            continue
        fi
        row "$corpus" "$label" cli "${args[@]:1}"
    done
    for curve in bezier ar; do
        label="true extents, $curve"
        [ -z "$only" ] || grep -qE -- "$only" <<<"$label" || continue
        row "$corpus" "$label" truth "$curve"
    done
    if [ "$ffmpeg" = 1 ]; then
        for a in "${adeclicks[@]}"; do
            label="ffmpeg adeclick${a:+=$a}"
            [ -z "$only" ] || grep -qE -- "$only" <<<"$label" || continue
            row "$corpus" "$label" ffmpeg "$a"
        done
    fi
}

"$tool" music "$work/generated.wav" "$((seconds * 6))" "$seed"
corpora=(generated)
if music_file; then
    corpora=(music)
    [ "$generated" = 0 ] || corpora+=(generated)
else
    echo "no music package found: generated music only" >&2
fi
echo "vornel-cli: model shape $([ "$has_model" = 1 ] && echo yes || echo no), AR repair $([ "$has_ar" = 1 ] && echo yes || echo no); files in $work$kept"
for corpus in "${corpora[@]}"; do table "$corpus"; done

if [ "$hour" = 1 ]; then
    base=${corpora[0]}
    copies=()
    n=$(awk -v s="$(stat -c %s "$work/$base.wav")" 'BEGIN { print int(3600 * 44100 * 4 / s) + 1 }')
    for ((i = 0; i < n; i++)); do copies+=("$work/$base.wav"); done
    "$tool" concat "$work/hour.wav" "${copies[@]}"
    "$tool" plant "$work/hour.wav" "$seed" "$work/hour.damaged.wav" "$work/hour.truth.txt"
    model=()
    [ "$has_model" = 1 ] && model+=(--shape model)
    [ "$has_ar" = 1 ] && model+=(--ar)
    echo
    echo "60 minutes ($((n * $(stat -c %s "$work/$base.wav") / 44100 / 4 / 60)) min of $base, $(nproc) cores)"
    start=$(now)
    "$cli" declick "$work/hour.damaged.wav" -o "$work/out.wav" "${model[@]}" 2>/dev/null
    end=$(now)
    echo "vornel-cli declick ${model[*]:-(defaults)}: $(elapsed "$start" "$end") s"
    if [ "$ffmpeg" = 1 ]; then
        start=$(now)
        ffmpeg -v error -y -i "$work/hour.damaged.wav" -af adeclick -c:a pcm_s16le "$work/out.wav"
        end=$(now)
        echo "ffmpeg adeclick: $(elapsed "$start" "$end") s"
    fi
fi
