#!/usr/bin/env bash
# Installs what the asset generators in tools/ need (not needed to build or test).
set -euo pipefail
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  python3 python3-numpy libmpg123-0 lame sox libsox-fmt-all espeak-ng imagemagick qrencode zbar-tools fonts-wqy-microhei
