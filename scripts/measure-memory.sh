#!/bin/sh
# Peak heap of one whole headless show (module included), measured by valgrind's massif.
#
#   scripts/measure-memory.sh [BUILD_DIR [DEMO_DIR]]
#
# BUILD_DIR defaults to build-memory (configured and built here when needed); DEMO_DIR to
# the example demo that the build writes. Prints the peak of the show alone and the peak
# when the rendered sound and the refresh record are kept (as an export does), and fails
# when the show alone needs more than 16 MiB.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-memory}
limit=$((16 * 1024 * 1024))

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target headless-show example-demo >/dev/null
demo=${2:-$build/examples/demo}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The peak snapshot's heap: what was asked for plus the allocator's own overhead.
peak_of() {
    awk -F= '
        /^mem_heap_B=/ { heap = $2 }
        /^mem_heap_extra_B=/ { extra = $2 }
        /^heap_tree=peak/ { print heap + extra; found = 1; exit }
        END { if (!found) exit 1 }' "$1"
}

# measure KEY LABEL [headless-show options]: sets peak. MASSIF_REPORT=1 adds ms_print's
# report of where the memory went.
measure() {
    key=$1
    label=$2
    shift 2
    out="$work/massif.$key"
    valgrind --tool=massif --pages-as-heap=no --massif-out-file="$out" \
        "$build/headless-show" "$@" "$demo" >"$work/show.$key" 2>"$work/valgrind.$key" || {
        echo "headless-show failed ($label):" >&2
        cat "$work/show.$key" "$work/valgrind.$key" >&2
        exit 1
    }
    peak=$(peak_of "$out")
    awk -v p="$peak" -v l="$label:" 'BEGIN { printf "%-32s %10d bytes = %6.2f MiB\n", l, p, p / 1048576 }'
    sed 's/^/    /' "$work/show.$key"
    if [ -n "${MASSIF_REPORT:-}" ]; then ms_print "$out"; fi
}

echo "Peak heap of a whole headless show of $demo (valgrind massif)"
measure show "show"
show_peak=$peak
measure export "show, sound and refreshes kept" --keep-audio --record-refreshes

if [ "$show_peak" -gt "$limit" ]; then
    echo "The show needs more than 16 MiB of heap." >&2
    exit 1
fi
