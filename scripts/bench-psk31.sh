#!/usr/bin/env bash
# The PSK31 receiver against white noise (SNR in 3000 Hz), +10 to -15 dB in 1 dB steps:
# character error rate per point, the SNR where it reaches 1%, and the engine's share of one
# core; on the frequency, with a 30 Hz offset and AFC on, and with a 200 ppm clock error.
#   scripts/bench-psk31.sh [CHARACTERS-A-POINT] [FROM-DB] [TO-DB]   (default 2000 10 -15)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh >/dev/null
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target tarvis-psk31-bench
bench=build-bench/bin/tarvis-psk31-bench
range=(--chars "${1:-2000}" --from "${2:-10}" --to "${3:--15}")
echo "== on the frequency"
"$bench" "${range[@]}"
echo "== 30 Hz off, AFC on"
"$bench" "${range[@]}" --offset 30 --afc
echo "== 200 ppm sample-clock error"
"$bench" "${range[@]}" --ppm 200
