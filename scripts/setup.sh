#!/usr/bin/env bash
# Installs everything the build, the application and the tests need on Debian 12; given Debian
# package names, only those (bench/setup.sh's peers). Idempotent: packages already present are
# not fetched again.
# Usage: scripts/setup.sh [PACKAGE...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake ninja-build g++ ccache pkg-config libcpp-httplib-dev nlohmann-json3-dev libspdlog-dev
  zlib1g-dev uuid-dev portaudio19-dev
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev sox espeak-ng chromium fonts-ipafont-gothic
  pulseaudio pulseaudio-utils libasound2-plugins alsa-utils wrk
  # fuzzing (libFuzzer; clang 19 is the first Debian clang whose C++ library has std::expected)
  clang-19 libclang-rt-19-dev
  # the page
  nodejs npm
)
if (($#)); then
  packages=("$@")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# node and npm may come from outside Debian's packages; then they are already there.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for package in "${missing[@]}"; do
    [[ "$package" == nodejs || "$package" == npm ]] || filtered+=("$package")
  done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=600 update
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

if (($#)); then
  exit 0
fi

# The page's and the browser tests' packages, pinned by their committed lock files. A copy of the
# lock file installed last marks an installation as current (npm's own hidden lock file differs).
for folder in frontend tests/e2e; do
  if [[ -f $folder/package-lock.json ]] &&
     ! cmp -s $folder/package-lock.json $folder/node_modules/.installed-package-lock.json; then
    (cd "$folder" && npm ci --no-audit --no-fund &&
      cp package-lock.json node_modules/.installed-package-lock.json)
  fi
done
