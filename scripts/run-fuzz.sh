#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time from its seeds.
# Usage: scripts/run-fuzz.sh [SECONDS_PER_TARGET]   (default 60)
# A crash leaves its input in build-fuzz/findings/ and fails the run.
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD=build-fuzz
CC=clang CXX=clang++ cmake -S . -B $BUILD -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTUIKEKONE_FUZZ=ON -DTUIKEKONE_BENCH=OFF >/dev/null
cmake --build $BUILD -j2 --target fuzz_cp437 fuzz_console fuzz_module fuzz_picture \
  fuzz_description make-fuzz-seeds

BIN=$BUILD/fuzz
SEEDS=$BUILD/seeds
rm -rf "$SEEDS"
mkdir -p $BUILD/findings
$BIN/make-fuzz-seeds "$SEEDS"

run() {
  target=$1
  shift
  corpus=$BUILD/corpus/$target
  mkdir -p "$corpus"
  echo "fuzzing $target for ${SECONDS_EACH}s"
  $BIN/$target -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=$BUILD/findings/$target- -print_final_stats=0 "$corpus" "$@" \
    >$BUILD/findings/$target.log 2>&1 || {
    tail -40 $BUILD/findings/$target.log
    echo "fuzz target $target found a fault" >&2
    exit 1
  }
  grep -E "^Done [0-9]+ runs" $BUILD/findings/$target.log || true
}

run fuzz_picture "$SEEDS/picture"
run fuzz_description "$SEEDS/description"
run fuzz_module "$SEEDS/module"
run fuzz_console "$SEEDS/console"
run fuzz_cp437 "$SEEDS/cp437"
echo "fuzzing: no fault found"
