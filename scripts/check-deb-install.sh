#!/bin/sh
# Builds the Debian package and installs it on a clean Debian 12 made by debootstrap, as a
# user's apt would (dependencies resolved from the archive), then checks that the programs
# run there: their versions, the manual pages, the example demo rendered headless, and the
# show started without a display.
#
#   scripts/check-deb-install.sh
#   TK_BUILD_DIR     the build directory (default build-package; build-test reuses the
#                    test build). The clean system is kept under it, in deb-check/, so that
#                    debootstrap runs only once; each check starts from a fresh copy of it.
#   TK_DEB_MIRROR    the Debian mirror; by default the one this machine's apt uses.
#
# Needs root (debootstrap and chroot). Exit status 0 when every check passed.
set -eu
cd "$(dirname "$0")/.."
REPO=$PWD

say() { printf '== %s\n' "$*"; }
fail() {
  printf 'check-deb-install: %s\n' "$*" >&2
  exit 1
}

[ "$(id -u)" = 0 ] || fail "needs root (debootstrap and chroot)"

BUILD=${TK_BUILD_DIR:-build-package}
case $BUILD in /*) ;; *) BUILD=$REPO/$BUILD ;; esac
CACHE=$BUILD/deb-check
BASE=$CACHE/bookworm
ROOT=$CACHE/root
SUITE=bookworm

# The mirror this machine's apt uses for Debian itself (not the security archive).
host_mirror() {
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk 'tolower($1) == "uris:" { uris = $2 }
         tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == "'$SUITE'") found = uris }
         /^[ \t]*$/ { uris = "" }
         END { if (found != "") print found }' /etc/apt/sources.list.d/debian.sources
  fi
  if [ -f /etc/apt/sources.list ]; then
    awk '$1 == "deb" && $0 !~ /security/ {
           for (i = 2; i <= NF; i++) if ($i ~ /^[a-z+]+:\/\//) { print $i; exit } }' \
      /etc/apt/sources.list
  fi
}

START=$(date +%s)
elapsed() { echo $(($(date +%s) - START)); }

./scripts/install-deps.sh package

say "build and package ($BUILD)"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUIKEKONE_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" -j2 --target tuikekone tuikekone-render example-demo man-pages
rm -f "$BUILD"/tuikekone_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null) || fail "cpack -G DEB failed"
DEB=$(ls "$BUILD"/tuikekone_*.deb)
dpkg-deb -f "$DEB" Package Version Depends Recommends
echo "package built after $(elapsed) s"

umount_root() {
  for m in "$ROOT/proc" "$ROOT/dev/pts"; do
    if mountpoint -q "$m" 2>/dev/null; then umount "$m"; fi
  done
}
trap umount_root EXIT INT TERM

if [ ! -f "$BASE/.complete" ]; then
  MIRROR=${TK_DEB_MIRROR:-$(host_mirror | head -n 1)}
  [ -n "$MIRROR" ] || fail "no Debian mirror found in this machine's apt sources; set TK_DEB_MIRROR"
  say "debootstrap $SUITE from $MIRROR (once; kept in $BASE)"
  rm -rf "$BASE"
  mkdir -p "$CACHE"
  debootstrap --variant=minbase "$SUITE" "$BASE" "$MIRROR" >"$CACHE/debootstrap.log" 2>&1 ||
    fail "debootstrap failed (see $CACHE/debootstrap.log)"
  # man-db is what a desktop system has anyway; it is not one of the package's dependencies.
  cp /etc/resolv.conf "$BASE/etc/resolv.conf"
  chroot "$BASE" sh -c 'export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends man-db' \
    >>"$CACHE/debootstrap.log" 2>&1 ||
    fail "man-db did not install in the new system"
  touch "$BASE/.complete"
  echo "clean system ready after $(elapsed) s"
fi

say "install the package on a fresh copy of the clean system"
umount_root
rm -rf "$ROOT"
cp -a "$BASE" "$ROOT"
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
# Services of dependencies are installed, not started.
printf '#!/bin/sh\nexit 101\n' >"$ROOT/usr/sbin/policy-rc.d"
chmod 755 "$ROOT/usr/sbin/policy-rc.d"
mount -t proc proc "$ROOT/proc" 2>/dev/null || true
# Downloaded packages are kept between runs.
mkdir -p "$CACHE/archives"
cp "$CACHE"/archives/*.deb "$ROOT/var/cache/apt/archives/" 2>/dev/null || true
cp "$DEB" "$ROOT/tmp/"
chroot "$ROOT" sh -c "export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends /tmp/$(basename "$DEB")" \
  >"$CACHE/install.log" 2>&1 || fail "apt could not install the package (see $CACHE/install.log)"
cp "$ROOT"/var/cache/apt/archives/*.deb "$CACHE/archives/" 2>/dev/null || true
echo "installed after $(elapsed) s"

in_root() { chroot "$ROOT" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
NOTES=""

# --version, where the program has it (its help text names the option).
check_version() {
  if ! grep -q -a -e '--version' "$ROOT/usr/bin/$1"; then
    NOTES="$NOTES
note: $1 has no --version yet; only its start was checked"
    return 0
  fi
  out=$(in_root "$1" --version) || fail "$1 --version failed"
  case $out in *1.72*) echo "$1 --version: $out" ;; *) fail "$1 --version printed '$out'" ;; esac
}

say "checks"
check_version tuikekone
check_version tuikekone-render

for page in tuikekone tuikekone-render; do
  text=$(in_root man -P cat "$page" 2>&1) || fail "man $page failed: $text"
  case $text in *SYNOPSIS*EXIT\ STATUS*) echo "man $page: $(echo "$text" | sed -n 4p | sed 's/^ *//')" ;;
  *) fail "man $page shows no synopsis and exit status" ;; esac
done

timeline=$(in_root tuikekone-render /usr/share/tuikekone/example --timeline -) ||
  fail "tuikekone-render could not render the example demo"
pictures=$(printf '%s' "$timeline" | grep -c '"effect_kind"' || true)
case $timeline in *'"exit_code": 0'* | *'"exit_code":0'*) ;; *) fail "the example demo's show did not end with 0" ;; esac
[ "$pictures" -ge 1 ] || fail "the example demo's timeline shows no picture"
echo "tuikekone-render: the example demo rendered headless, $pictures pictures"

# The show itself, without a display, on a demo with no music: it loads its libraries, opens
# the offscreen window, says that it finds no music and ends with 1.
mkdir -p "$ROOT/tmp/no-music"
cp "$ROOT/usr/share/tuikekone/example/file_id.diz" "$ROOT/tmp/no-music/"
set +e
shown=$(chroot "$ROOT" env -i PATH=/usr/bin:/bin HOME=/root SDL_VIDEODRIVER=offscreen \
  TUIKEKONE_AUDIO=none TUIKEKONE_NO_HOLD=1 VUOLASKA.TEXT=OFF \
  sh -c 'cd /tmp/no-music && timeout 60 tuikekone' 2>&1)
code=$?
set -e
case $shown in *"ei löydä musiikkia"*) ;; *) fail "the show without music said: $shown" ;; esac
[ "$code" = 1 ] || fail "the show without music ended with $code, not 1"
echo "tuikekone: runs without a display and ends with 1 on a demo without music"

printf '%s\n' "${NOTES#?}" | sed '/^$/d'
say "the package installs and runs on a clean Debian 12 ($(elapsed) s in all)"
