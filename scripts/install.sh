#!/usr/bin/env bash
# Installs the Debian packages that the build, the programs and the tests need.
# Does nothing when they are all present.
set -euo pipefail

packages=(
  g++ clang lld libclang-rt-14-dev cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libxlsxwriter-dev
  ppp python3-aiosmtpd python3-openpyxl
  fonts-wqy-microhei poppler-utils unzip
  qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
