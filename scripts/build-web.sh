#!/bin/sh
# Builds the show for a web browser into build-web/: index.html with its .js and .wasm and the
# example demo bundled. Installs what is missing from Debian's archive, and compiles Debian's
# libopenmpt source (the version the Linux build links) with emcc once, cached in build-web/work.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT="$ROOT/build-web"
WORK="$OUT/work"
OPENMPT_VERSION=0.6.9

./scripts/install-deps.sh web

# emcc's optimizer needs acorn; Debian keeps it under /usr/share/nodejs, which a node not from
# Debian does not search.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's emcc comes with its system libraries built; run it with Debian's python.
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
mkdir -p "$WORK"
command -v ccache >/dev/null && CCACHE=1

# libopenmpt from Debian's source package, through a private apt directory so the system's apt
# set-up is left as it is.
OPENMPT_PREFIX="$WORK/openmpt"
if [ ! -f "$OPENMPT_PREFIX/lib/libopenmpt.a" ]; then
  SRC="$WORK/openmpt-src"
  mkdir -p "$SRC/parts" "$SRC/lists/partial"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$SRC/parts/src.sources"
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$SRC/parts/src.list"
  fi
  APT="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$SRC/parts -o Dir::State::Lists=$SRC/lists"
  TARBALL="$SRC/libopenmpt_$OPENMPT_VERSION.orig.tar.gz"
  if [ ! -f "$TARBALL" ]; then
    # shellcheck disable=SC2086
    apt-get $APT update -qq
    # shellcheck disable=SC2086
    (cd "$SRC" && apt-get $APT source --download-only "libopenmpt=$OPENMPT_VERSION*" >/dev/null 2>&1 ||
      apt-get $APT source --download-only libopenmpt >/dev/null)
  fi
  [ -f "$TARBALL" ] || { echo "build-web: no libopenmpt $OPENMPT_VERSION source from the archive" >&2; exit 1; }
  rm -rf "$SRC/tree" && mkdir -p "$SRC/tree"
  tar -xzf "$TARBALL" -C "$SRC/tree" --strip-components=1
  # configure runs test programs unless it believes it is cross-compiling: give it another host.
  # With exceptions: the library reports a module it cannot read by throwing and catching.
  (cd "$SRC/tree" &&
    CFLAGS="-O2" CXXFLAGS="-O2 -fexceptions" LDFLAGS="-fexceptions" emconfigure ./configure --build=x86_64-pc-linux-gnu --host=i686-pc-linux-gnu --prefix="$OPENMPT_PREFIX" \
      --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
      --disable-doxygen-doc --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
      --without-zlib --without-portaudio --without-portaudiocpp --without-pulseaudio \
      --without-sndfile --without-flac >"$SRC/configure.log" 2>&1 &&
    emmake make -j2 >"$SRC/make.log" 2>&1 &&
    emmake make install >>"$SRC/make.log" 2>&1) ||
    { echo "build-web: building libopenmpt with emcc failed; see $SRC/*.log" >&2; exit 1; }
fi

# The example demo, written by the program that writes it for the Linux build, and bundled as
# a zip in the directory's own order (the order the show goes through it).
NATIVE="$WORK/native"
cmake -S . -B "$NATIVE" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUIKEKONE_BENCH=OFF \
  ${CCACHE:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache} >/dev/null
cmake --build "$NATIVE" -j2 --target make-example-demo >/dev/null
rm -rf "$WORK/example"
"$NATIVE/tools/make-example-demo" "$WORK/example"
python3 "$ROOT/tests/web/zip_demo.py" "$WORK/example" "$OUT/example.zip"

# The program: the show, its headless backend and the page's backend, compiled with emcc.
WEB="$WORK/wasm"
emcmake cmake -S . -B "$WEB" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTK_OPENMPT_PREFIX="$OPENMPT_PREFIX" \
  ${CCACHE:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache} >/dev/null
cmake --build "$WEB" -j2 --target tuikekone-web
for f in index.html page.js tuikekone.js tuikekone.wasm; do
  cp "$WEB/apps/web/$f" "$OUT/$f"
done

echo "build-web: built $OUT (serve it, e.g. python3 -m http.server -d build-web)"
