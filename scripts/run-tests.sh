#!/bin/sh
# Installs what is missing, builds everything and runs the whole test suite: the tests on
# the ordinary build, then again under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang), then each fuzz target for a bounded time.
#   TK_FUZZ_SECONDS   seconds per fuzz target (default 30; 0 skips fuzzing)
#   TK_SANITIZE=0     skips the sanitizer build
#   TK_WEB=0          skips the browser build and its check in chromium
#   TK_DEB=0          skips installing the Debian package on a clean Debian 12 (run as root
#                     only: it needs debootstrap and chroot)
set -eu
cd "$(dirname "$0")/.."
START=$(date +%s)
# Each stage's heading says how far into the run it starts.
stage() { echo "== $* (at $(($(date +%s) - START)) s)"; }
./scripts/install-deps.sh test

stage "build and test"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j2
ctest --test-dir build-test --output-on-failure -j2

if [ "${TK_WEB:-1}" != 0 ]; then
  stage "the show in a browser: the same timeline in headless chromium"
  ./scripts/build-web.sh
  python3 tests/web/browser_check.py build-web build-test/apps/tuikekone-render
fi

if [ "${TK_DEB:-1}" != 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    stage "the Debian package on a clean Debian 12"
    ./scripts/install-deps.sh package
    TK_BUILD_DIR=build-test ./scripts/check-deb-install.sh
  else
    stage "the Debian package on a clean Debian 12: SKIPPED, it needs root (debootstrap, chroot)"
  fi
fi

if [ "${TK_SANITIZE:-1}" != 0 ]; then
  stage "build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
  # The fuzz build is the sanitizer build: one clang build serves both.
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTUIKEKONE_FUZZ=ON -DTUIKEKONE_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j2
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  # The window is drawn by SDL's software renderer here: the GL drivers it would load
  # otherwise keep memory to the end of the process and are unloaded before the leak check
  # could name them. D-Bus's own leaks are suppressed by name.
  export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  # Tests run some programs without root's rights: they must be able to read the list too,
  # wherever the checkout lives (a home of mode 0700 included).
  SUPPRESSIONS=$(mktemp /tmp/tk-lsan-XXXXXX)
  trap 'rm -f "$SUPPRESSIONS"' EXIT
  cp scripts/lsan-suppressions.txt "$SUPPRESSIONS"
  chmod 644 "$SUPPRESSIONS"
  export LSAN_OPTIONS="suppressions=$SUPPRESSIONS:print_suppressions=0"
  ctest --test-dir build-fuzz --output-on-failure -j2
fi

if [ "${TK_FUZZ_SECONDS:-30}" != 0 ]; then
  stage "fuzzing"
  ./scripts/run-fuzz.sh "${TK_FUZZ_SECONDS:-30}"
fi
stage "all passed"
