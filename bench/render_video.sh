#!/bin/bash
# How fast tuikekone-render makes a video, against ffmpeg alone doing the same encoding, and
# how much memory the render itself takes.
#
#   bench/render_video.sh [BUILD_DIR [DEMO_DIR [SIZE [CONTAINERS]]]]
#
# BUILD_DIR defaults to build (built here when needed), DEMO_DIR to the example demo it
# writes, SIZE to 1440x1080, CONTAINERS to "mkv mp4 webm"; RUNS (default 3) runs of each
# figure, the median quoted; EXTRA, more options for the render (such as "--scale nearest").
# For each container it reports the seconds of work per second of show, the speed as a
# multiple of real time, the ratio to ffmpeg alone, the processor seconds (ffmpeg's
# included) per second of show, which a busy machine disturbs less than the wall time, and
# the peak resident memory of tuikekone-render (ffmpeg's own process not counted).
#
# ffmpeg alone: a stand-in for ffmpeg records what the render hands it (its arguments, the
# pictures and the sound) without encoding; the real ffmpeg is then timed on the recording,
# with the same arguments. The stand-in's run also gives the render's own peak memory.
# Needs ffmpeg and GNU time (Debian packages ffmpeg and time).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
demo=${2:-$build/examples/demo}
size=${3:-1440x1080}
containers=${4:-mkv mp4 webm}
runs=${RUNS:-3}
read -r -a extra <<<"${EXTRA:-}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target tuikekone-render example-demo >/dev/null
render=$build/apps/tuikekone-render
real_ffmpeg=$(command -v ffmpeg)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/ffmpeg" <<STANDIN
#!/bin/sh
printf '%s\n' "\$@" >"$work/args"
cat <&3 >"$work/pictures" &
cat <&4 >"$work/sound"
wait
STANDIN
chmod +x "$work/bin/ffmpeg"

# median of the numbers on standard input
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# timed FILE COMMAND...: appends "wall_seconds peak_kB cpu_seconds" of one run to FILE (the
# processor time of the command and the children it waited for)
timed() {
    local file=$1
    shift
    /usr/bin/time -f '%e %M %U %S' -a -o "$file" "$@" >/dev/null 2>"$work/stderr" ||
        { cat "$work/stderr" >&2; exit 1; }
}

"$render" --no-progress --hold 3 "$demo" >"$work/t.json"
show=$(awk -F': ' '/^  "end_s"/ { print $2 + 3 }' "$work/t.json")
echo "show: $show s (with the 3 s hold), size $size, ${runs} runs each, medians; extra: ${extra[*]:-none}"
printf '%-5s %9s %10s %10s %12s %7s %12s %12s %12s\n' container render_s s_per_show \
    x_realtime ffmpeg_alone ratio cpu_per_show alone_cpu peak_rss_MB
for c in $containers; do
    : >"$work/render.$c" >"$work/alone.$c" >"$work/rss.$c"
    for _ in $(seq "$runs"); do
        rm -f "$work/v.$c"
        timed "$work/render.$c" "$render" --no-progress --force --size "$size" "${extra[@]}" \
            --video "$work/v.$c" "$demo"
        rm -f "$work/r.$c"
        PATH="$work/bin:$PATH" timed "$work/rss.$c" "$render" --no-progress --force \
            --size "$size" "${extra[@]}" --video "$work/r.$c" "$demo"
        mapfile -t args <"$work/args"
        args[${#args[@]}-1]=$work/alone.$c.out
        rm -f "$work/alone.$c.out"
        timed "$work/alone.$c" "$real_ffmpeg" "${args[@]}" 3<"$work/pictures" 4<"$work/sound"
    done
    r=$(cut -d' ' -f1 "$work/render.$c" | median)
    a=$(cut -d' ' -f1 "$work/alone.$c" | median)
    m=$(cut -d' ' -f2 "$work/rss.$c" | median)
    rc=$(awk '{ print $3 + $4 }' "$work/render.$c" | median)
    ac=$(awk '{ print $3 + $4 }' "$work/alone.$c" | median)
    awk -v c="$c" -v r="$r" -v a="$a" -v m="$m" -v s="$show" -v rc="$rc" -v ac="$ac" 'BEGIN {
        printf "%-5s %9.2f %10.3f %10.2f %12.2f %7.2f %12.3f %12.3f %12.1f\n",
            c, r, r / s, s / r, a, r / a, rc / s, ac / s, m / 1024 }'
done
