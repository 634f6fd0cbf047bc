#!/usr/bin/env bash
# Installs what is missing, builds Pixvale in Release and starts it.
# Usage: ./run.sh [picture]
# PIXVALE_JOBS caps the build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh run

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPIXVALE_TESTS=OFF >/dev/null
cmake --build "$build" -j "${PIXVALE_JOBS:-$(nproc)}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Start Pixvale under a virtual one:  xvfb-run -a ./run.sh [picture]" >&2
  exit 1
fi
picture=()
[ $# -gt 0 ] && picture=("$(realpath "$1")")
exec "$build/app/pixvale" "${picture[@]}"
