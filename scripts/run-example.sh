#!/bin/sh
# Installs what is missing, builds, and runs the show on the bundled example demo.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUIKEKONE_BENCH=OFF >/dev/null
cmake --build build -j2 --target tuikekone example-demo
cd build/examples/demo
exec ../../tuikekone
