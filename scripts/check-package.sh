#!/usr/bin/env bash
# Installs the Debian package in a brand-new Debian 12 root and plays it there, as a player who
# never built it would:
#   1. scripts/package.sh builds build/package/zeph_<version>_amd64.deb (or give a .deb as $1);
#   2. a fresh minimal Debian 12 root (debootstrap --variant=minbase bookworm), unpacked from a
#      cached tarball: the first run downloads and bootstraps (a few minutes) and keeps the
#      result in $ZEPH_PACKAGE_CACHE (default ~/.cache/zeph-check-package); later runs unpack
#      it in seconds;
#   3. apt-get install of the package inside the root (chroot), which fetches its dependencies
#      from Debian's mirror;
#   4. zeph --version, then zeph started from / on a virtual display with a window manager: its
#      window must show the game's title and a first frame that is a picture, not a blank (saved
#      as build/check-package/first-frame.png), and close with exit code 0 when the window
#      manager closes it;
#   5. zeph-check /usr/share/zeph finds no problem;
#   6. apt-get remove zeph leaves none of the package's files behind.
# Needs root (debootstrap, chroot, mount). Prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/check-package.sh needs root (debootstrap, chroot and mount)" >&2
  exit 1
fi
scripts/install-deps.sh check-package

mirror=${ZEPH_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${ZEPH_PACKAGE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zeph-check-package}
out=$PWD/build/check-package
root=$out/root
mkdir -p "$cache" "$out"

step() { echo "== $* ($(($(date +%s) - started)) s)"; }
fail() { echo "check-package: $*" >&2; exit 1; }

package=${1:-}
if [ -z "$package" ]; then
  step "building the package"
  package=$(scripts/package.sh | tail -n 1)
fi
[ -f "$package" ] || fail "no package at '$package'"
package=$(realpath "$package")

xvfb_pid=
wm_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for mount in "$root/tmp/.X11-unix" "$root/proc"; do
    if mountpoint -q "$mount" 2>/dev/null; then
      umount -l "$mount" || true
    fi
  done
}
trap cleanup EXIT

# A fresh root each run, from the cached tarball of a bootstrapped one.
tarball=$cache/bookworm-minbase-root.tar.gz
for mount in "$root/tmp/.X11-unix" "$root/proc"; do
  if mountpoint -q "$mount" 2>/dev/null; then
    umount -l "$mount"
  fi
done
rm -rf --one-file-system "$root"
mkdir -p "$root"
if [ ! -f "$tarball" ]; then
  step "bootstrapping Debian 12 into the cache $cache (once)"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$out/debootstrap.log"
  tar -C "$root" -czf "$tarball.part" .
  mv "$tarball.part" "$tarball"
else
  step "unpacking the cached Debian 12 root"
  tar -C "$root" -xzf "$tarball"
fi

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
mount -t proc proc "$root/proc"
# No service starts inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
echo "deb $mirror bookworm main" >"$root/etc/apt/sources.list"

step "apt-get install ./$(basename "$package") in the fresh root"
cp "$package" "$root/tmp/"
in_root apt-get update -qq >"$out/apt.log" 2>&1 || { cat "$out/apt.log" >&2; fail "apt-get update failed"; }
in_root apt-get install -y --no-install-recommends "/tmp/$(basename "$package")" >>"$out/apt.log" 2>&1 ||
  { tail -n 30 "$out/apt.log" >&2; fail "apt-get install failed"; }
in_root dpkg-query -L zeph >"$out/files.txt"
echo "installed $(wc -l <"$out/files.txt") paths; $(grep -c 'Setting up' "$out/apt.log") packages set up"

step "zeph --version"
version=$(in_root zeph --version)
echo "$version"
[[ "$version" == "zeph "* ]] || fail "zeph --version printed '$version'"

step "zeph started from / on a virtual display"
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || fail "the virtual display did not start"
display=":$(head -n 1 "$display_file")"
rm -f "$display_file"
# A window manager gives the window the focus (the game pauses without it) and closes it as a
# player does.
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$display" \
  /bin/sh -c 'cd / && exec zeph' >"$out/zeph.log" 2>&1 &
game_pid=$!
title=
for _ in $(seq 600); do
  kill -0 "$game_pid" 2>/dev/null || { cat "$out/zeph.log" >&2; fail "zeph ended by itself"; }
  window=$(DISPLAY=$display xdotool search --name '^Zeph' 2>/dev/null | head -n 1 || true)
  if [ -n "$window" ]; then
    title=$(DISPLAY=$display xdotool getwindowname "$window")
    [[ "$title" == "Zeph - Title tbd"* ]] && break
  fi
  sleep 0.2
done
[[ "$title" == "Zeph - Title tbd"* ]] || fail "no window titled 'Zeph - Title tbd...' (last title '$title')"
echo "window title: $title"
# The first frames may take a while on a busy machine: look again until one is drawn.
colours=0
for _ in $(seq 60); do
  DISPLAY=$display import -window "$window" "$out/first-frame.png"
  colours=$(convert "$out/first-frame.png" -format '%k' info:)
  [ "$colours" -gt 100 ] && break
  sleep 1
done
size=$(identify -format '%wx%h' "$out/first-frame.png")
echo "first frame: $out/first-frame.png, $size, $colours colours"
[ "$size" = "1024x576" ] || fail "the window is $size, not 1024x576"
[ "$colours" -gt 100 ] || fail "the first frame has only $colours colours: nothing drawn"
DISPLAY=$display wmctrl -c "Zeph - Title tbd"
status=0
for _ in $(seq 300); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "zeph did not end when its window was closed"
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "zeph ended with exit code $status when its window was closed"
echo "closed by the window manager: exit code 0"
echo "zeph's console: $(wc -l <"$out/zeph.log") lines (build/check-package/zeph.log)"

step "zeph-check /usr/share/zeph"
in_root sh -c 'cd / && zeph-check /usr/share/zeph' >"$out/check.log" 2>&1 ||
  { cat "$out/check.log" >&2; fail "zeph-check /usr/share/zeph found problems"; }
[ ! -s "$out/check.log" ] || { cat "$out/check.log" >&2; fail "zeph-check printed something"; }
echo "clean"

step "apt-get remove zeph"
in_root apt-get remove -y zeph >>"$out/apt.log" 2>&1 || fail "apt-get remove failed"
if in_root dpkg-query -W -f='${Status}\n' zeph 2>/dev/null | grep -q installed; then
  fail "dpkg still lists zeph"
fi
left=0
while IFS= read -r path; do
  [ "$path" = "/." ] && continue
  if [ -L "$root$path" ] || [ -f "$root$path" ]; then
    echo "left behind: $path" >&2
    left=$((left + 1))
  elif [ -d "$root$path" ] && ! in_root dpkg-query -S "$path" >/dev/null 2>&1; then
    echo "left behind: $path/" >&2
    left=$((left + 1))
  fi
done <"$out/files.txt"
[ "$left" -eq 0 ] || fail "$left paths of the package are still there"
echo "every installed path is gone (or belongs to another package)"

step "done: the package installs, plays, checks clean and removes cleanly"
