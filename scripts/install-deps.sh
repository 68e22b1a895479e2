#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any are missing.
# Usage: scripts/install-deps.sh game|test|package|check-package
set -euo pipefail

packages=(cmake g++ make pkg-config libsfml-dev libbox2d-dev libjsoncpp-dev libx11-dev fonts-dejavu-core)
case "${1:-game}" in
  test)
    packages+=(ccache clang-format dpkg-dev file debhelper lintian googletest libgtest-dev xvfb xauth libgl1-mesa-dri xdotool openbox wmctrl x11-apps x11-utils imagemagick python3-jsonschema stress-ng doxygen) ;;
  package)
    packages+=(dpkg-dev file debhelper lintian) ;;
  check-package)
    packages+=(dpkg-dev file debhelper lintian debootstrap xvfb xauth x11-apps x11-utils xdotool openbox wmctrl imagemagick) ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

install=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  "${install[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive "${install[@]}"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get update && sudo ${install[*]}" >&2
  exit 1
fi
