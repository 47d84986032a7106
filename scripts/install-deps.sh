#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Only what is missing is installed; safe to run again.
set -eu

BUILD="build-essential cmake ninja-build pkg-config git gzip libsdl2-dev libopenmpt-dev console-data \
libpng-dev nlohmann-json3-dev googletest libgtest-dev libgmock-dev libbenchmark-dev libarchive-dev"
RUN_EXTRA=""
TEST_EXTRA="xvfb xauth x11-apps imagemagick netpbm allegro5-doc tecnoballz-data pachi-data \
ffmpeg clang libclang-rt-14-dev valgrind groff-base desktop-file-utils \
zip p7zip-full jlha-utils"
# Building the Debian package and installing it on a clean Debian (scripts/check-deb-install.sh).
PACKAGE_EXTRA="dpkg-dev debootstrap"

case "${1:-build}" in
  build) WANT="$BUILD $RUN_EXTRA" ;;
  test) WANT="$BUILD $RUN_EXTRA $TEST_EXTRA" ;;
  package) WANT="$BUILD $PACKAGE_EXTRA" ;;
  *) echo "usage: $0 [build|test|package]" >&2; exit 2 ;;
esac

MISSING=""
for p in $WANT; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    MISSING="$MISSING $p"
  fi
done

if [ -n "$MISSING" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $MISSING >/dev/null
fi
