#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need. Safe to run again:
# apt-get is called only when a package is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenblas-openmp-dev liblapacke-dev
  zlib1g-dev libedit-dev rapidjson-dev
  libcurl4-openssl-dev libssl-dev unixodbc-dev tzdata duktape-dev
  libsqliteodbc odbcinst
  locales
  libcairo2-dev libpango1.0-dev fonts-dejavu-core libjpeg62-turbo-dev
  ghostscript poppler-utils
  libxml2-dev libminizip-dev libhpdf-dev python3-openpyxl python3-xlrd r-cran-readxl
  python3-pandas
  pspp r-cran-haven r-cran-foreign r-cran-readstata13
  emf2svg libwmf-bin librsvg2-bin
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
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

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
