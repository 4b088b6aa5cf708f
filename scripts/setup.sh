#!/usr/bin/env bash
# Installs what is missing, then configures and builds. Shared by ./run and ./test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# QUENDAL_SANITIZE=1: the build with AddressSanitizer and UBSan, in a folder of its own.
sanitize="${QUENDAL_SANITIZE:-0}"
if [[ "$sanitize" == 1 ]]; then
  build="${QUENDAL_BUILD_DIR:-$root/build-sanitize}"
else
  build="${QUENDAL_BUILD_DIR:-$root/build}"
fi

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

# QUENDAL_JOBS caps the parallel compiles (a machine shared with other builds).
jobs=${QUENDAL_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [[ ! -f "$build/build.ninja" ]]; then
  if [[ "$sanitize" == 1 ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DQUENDAL_SANITIZE=ON -DCMAKE_BUILD_TYPE="${QUENDAL_BUILD_TYPE:-Sanitize}"
  else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${QUENDAL_BUILD_TYPE:-RelWithDebInfo}"
  fi
fi
cmake --build "$build" -j "$jobs"
