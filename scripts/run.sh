#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game. Extra arguments go to
# fpsgame (for example: --scene Demo --max-time 10 --seed 7).
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/install-deps.sh"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target fpsgame
exec ./build/app/fpsgame --headless "$@"
