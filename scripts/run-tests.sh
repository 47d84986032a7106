#!/bin/sh
# Installs what is missing, builds everything and runs the whole test suite: the tests on
# the ordinary build, then again under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang), then each fuzz target for a bounded time.
#   TK_FUZZ_SECONDS   seconds per fuzz target (default 50; 0 skips fuzzing)
#   TK_SANITIZE=0     skips the sanitizer build
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test

echo "== build and test"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j2
ctest --test-dir build-test --output-on-failure -j2

if [ "${TK_SANITIZE:-1}" != 0 ]; then
  echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
  # The fuzz build is the sanitizer build: one clang build serves both.
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTUIKEKONE_FUZZ=ON -DTUIKEKONE_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j2
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Tests that open SDL's video or audio drivers, in-process or in the built program: the
  # system's graphics libraries that SDL loads keep memory to the end of the process, so
  # leaks are looked for everywhere else.
  WITH_SDL='^(Sdl[A-Za-z]*|RealWindow|RealAudio)\.|^HostileDirectory\.TheProgram'
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    ctest --test-dir build-fuzz --output-on-failure -j2 -E "$WITH_SDL"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    ctest --test-dir build-fuzz --output-on-failure -j2 -R "$WITH_SDL"
fi

if [ "${TK_FUZZ_SECONDS:-50}" != 0 ]; then
  echo "== fuzzing"
  ./scripts/run-fuzz.sh "${TK_FUZZ_SECONDS:-50}"
fi
