#!/usr/bin/env bash
# Installs what is missing, then configures and builds. Shared by ./run and ./test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUENDAL_BUILD_DIR:-$root/build}"

mapfile -t wanted < <(grep -Ev '^\s*(#|$)' "$root/scripts/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${QUENDAL_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$build" -j "$jobs"
