#!/usr/bin/env bash
# How well a binary transfer between two stations keeps the air busy, on the modem simulator:
# a file of random bytes and a text file, each sent once; the effective data rate against the
# air rate, the compression gain and the CPU time per byte at each station.
#   scripts/bench-transfer.sh [AIR-CPS] [FILE-BYTES]   (defaults 1000 and 102400)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh >/dev/null
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target tarvis-transfer-bench
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" build-bench/bin/tarvis-transfer-bench \
    "${1:-1000}" "${2:-102400}"
