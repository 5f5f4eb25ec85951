#!/usr/bin/env bash
# Installs the Debian 12 packages the board needs to build, run and test.
# Only missing packages are installed, so a second run takes a second or two.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  qt6-base-dev qt6-multimedia-dev libqt6svg6 qt6-qpa-plugins
  libsdl2-dev libmpg123-dev libjpeg62-turbo-dev libpng-dev
  libx11-dev libxtst-dev
  # fonts for the Chinese captions
  fonts-wqy-microhei
  # headless desktop and sound server for the end-to-end tests
  xvfb xauth openbox wmctrl xdotool x11-utils trayer
  pulseaudio pulseaudio-utils sox libsox-fmt-all imagemagick
  # sanitizer runtimes
  libclang-rt-14-dev
  # the end-to-end harness (standard library only)
  python3
)

# One query for all packages: a second run takes well under a second.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }')
missing=()
for p in "${PACKAGES[@]}"; do
  if ! grep -qx "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
