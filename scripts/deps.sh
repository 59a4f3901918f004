#!/usr/bin/env bash
# Installs the Debian packages the project needs that are missing on this machine.
# Usage: scripts/deps.sh build|run|test|install-check|screen-reader
set -euo pipefail

build_pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libdcmtk-dev dpkg-dev nlohmann-json3-dev
            libsqlite3-dev libpng-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
           rlpr iproute2 util-linux mount procps xvfb xauth fonts-liberation2 dcmtk strace nftables
           desktop-file-utils appstream lintian file locales ghostscript
           qt6-image-formats-plugins at-spi2-core python3-pyatspi dbus poppler-utils
           ansible-core openssh-server python3-voluptuous pycodestyle pylint yamllint)
run_pkgs=(fonts-liberation2 rlpr libdcmtk17 libpng16-16 qt6-image-formats-plugins libsqlite3-0)
# scripts/install-check.sh: a fresh Debian root to install the package into.
install_check_pkgs=(debootstrap)
# scripts/screen-reader.sh: a real screen reader (its debug log records what it speaks) on a
# virtual display with a window manager (which gives the focus back to a window when its dialog
# closes), and real key presses.
screen_reader_pkgs=(xvfb xauth x11-utils dbus at-spi2-core orca xdotool openbox)

case "${1:-build}" in
  build) wanted=("${build_pkgs[@]}") ;;
  run)   wanted=("${build_pkgs[@]}" "${run_pkgs[@]}") ;;
  test)  wanted=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
  install-check) wanted=("${install_check_pkgs[@]}") ;;
  screen-reader) wanted=("${build_pkgs[@]}" "${screen_reader_pkgs[@]}") ;;
  *) echo "usage: $0 build|run|test|install-check|screen-reader" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "These packages are missing and installing them needs root:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    echo "Run that as root (or run this script as root), then try again." >&2
    exit 1
  fi
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y -q "${missing[@]}"; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q "${missing[@]}"
fi
