#!/usr/bin/env bash
# Installs the Debian packages Vornic builds, runs and tests with. Quick when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config make
  libgtk-3-dev libwebkit2gtk-4.1-dev libcairo2-dev libharfbuzz-dev libfreetype-dev
  libfontconfig-dev libicu-dev libgdk-pixbuf-2.0-dev libpng-dev webp-pixbuf-loader
  nlohmann-json3-dev libsqlite3-dev zlib1g-dev libx11-dev
  fonts-dejavu-core fonts-noto-core fonts-noto-color-emoji xdg-utils
)
case "${1:-}" in
  --test) packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool xauth xclip clang-format libx11-dev) ;;
  # The benchmarks' yardsticks: cmark's library for the page benchmark, Pango for the painting floors.
  --bench) packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool xauth xclip clang-format libx11-dev
                      libcmark0.30.2 libpango1.0-dev) ;;
  --fuzz) packages=(clang libclang-rt-14-dev) ;;
  --interop) packages=(pandoc libreoffice-writer-nogui graphviz) ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
