#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game: with a display, the
# window on the main menu; without one, the whole campaign played headless
# from the main menu. Extra arguments run one headless game with them (for
# example: --scene Demo --max-time 10 --seed 7).
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/install-deps.sh"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target fpsgame
if [ $# -gt 0 ]; then
  exec ./build/app/fpsgame --headless "$@"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/app/fpsgame
fi
exec ./build/app/fpsgame --headless --campaign
