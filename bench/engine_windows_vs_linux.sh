#!/usr/bin/env bash
# engine_windows_vs_linux.sh [LINUX_BUILD] [WINDOWS_BUILD]: the engine's
# decoding cost and play-to-first-sample, the Linux library's beside the
# Windows DLL's under Wine, in one run on one private desktop (so both meet
# the same machine load and the same PulseAudio null sink). Build both first:
#   cmake --build build --target engine_bench
#   cmake --build build-windows --target engine_bench
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${1:-build}/bin/engine_bench
windows=${2:-build-windows}/bin/engine_bench.exe
for f in "$linux" "$windows"; do
  [ -x "$f" ] || { echo "engine_windows_vs_linux: $f is missing: build engine_bench first" >&2; exit 1; }
done
export LINUX_BENCH=$PWD/$linux WINDOWS_BENCH=$PWD/$windows WINE_RUN=$PWD/cmake/wine-run
exec python3 tests/e2e/harness.py shell bash -c '
  set -e
  decode="--benchmark_filter=Decode --benchmark_repetitions=3 --benchmark_report_aggregates_only=true"
  first="--benchmark_filter=FirstSample"
  echo "== Linux, decoding";                    "$LINUX_BENCH" $decode
  echo "== Windows under Wine, decoding";       "$WINE_RUN" "$WINDOWS_BENCH" $decode
  echo "== Linux, first sample, PulseAudio";    SDL_AUDIODRIVER=pulseaudio "$LINUX_BENCH" $first
  echo "== Windows under Wine, first sample, WASAPI"
  SB_WINE_SDL_AUDIODRIVER=wasapi "$WINE_RUN" "$WINDOWS_BENCH" $first'
