#!/usr/bin/env bash
# Installs both Debian packages in a brand-new Debian 12 root and uses them there, as a player and
# as a programmer who never built them would:
#   1. scripts/package.sh builds build/package/zeph_<version>_amd64.deb and
#      libzeph-dev_<version>_amd64.deb (or give both as $1 and $2);
#   2. a fresh minimal Debian 12 root (debootstrap --variant=minbase bookworm), unpacked from a
#      cached tarball: the first run downloads and bootstraps (a few minutes) and keeps the
#      result in $ZEPH_PACKAGE_CACHE (default ~/.cache/zeph-check-package); later runs unpack
#      it in seconds;
#   3. apt-get install of the game inside the root (chroot), which fetches its dependencies
#      from Debian's mirror: only run-time libraries and the font come with it;
#   4. zeph --version, zeph without a display (one line, exit code 1), then zeph started from /
#      on a virtual display with a window manager: its window must show the game's title and a
#      first frame that is a picture, not a blank (saved as build/check-package/first-frame.png),
#      and close with exit code 0 when the window manager closes it;
#   5. apt-get install of the engine's package (with what it recommends: cmake, g++); the guide's
#      game (examples/hello) is built against it in the root, its checker finds its assets
#      clean, an edited scene is seen by the checker's next run without a build, the installed
#      zeph-check run in the game's folder reads that folder (not the game's data), the ticks
#      run with no display and the game opens its window and closes with exit code 0;
#   6. apt-get purge of both packages and autoremove: the root holds the packages it held
#      before, and none of the packages' files.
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

game_package=${1:-}
dev_package=${2:-}
if [ -z "$game_package" ]; then
  step "building the packages"
  built=$(scripts/package.sh)
  game_package=$(echo "$built" | grep '/zeph_[^/]*\.deb$')
  dev_package=$(echo "$built" | grep '/libzeph-dev_[^/]*\.deb$')
fi
for package in "$game_package" "$dev_package"; do
  [ -f "$package" ] || fail "no package at '$package' (give the game's and the engine's)"
done
game_package=$(realpath "$game_package")
dev_package=$(realpath "$dev_package")

xvfb_pid=
wm_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for mount in "$root/tmp/.X11-unix" "$root/proc" "$root/dev"; do
    if mountpoint -q "$mount" 2>/dev/null; then
      umount -l "$mount" || true
    fi
  done
}
trap cleanup EXIT

# A fresh root each run, from the cached tarball of a bootstrapped one.
tarball=$cache/bookworm-minbase-root.tar.gz
for mount in "$root/tmp/.X11-unix" "$root/proc" "$root/dev"; do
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

# PATH as a Debian login gives it, with /usr/games.
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root \
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
# No service starts inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
echo "deb $mirror bookworm main" >"$root/etc/apt/sources.list"

in_root dpkg-query -W -f='${Package}\n' | sort >"$out/packages-before.txt"

step "apt-get install ./$(basename "$game_package") in the fresh root"
cp "$game_package" "$dev_package" "$root/tmp/"
in_root apt-get update -qq >"$out/apt.log" 2>&1 || { cat "$out/apt.log" >&2; fail "apt-get update failed"; }
in_root apt-get install -y --no-install-recommends "/tmp/$(basename "$game_package")" >>"$out/apt.log" 2>&1 ||
  { tail -n 30 "$out/apt.log" >&2; fail "apt-get install of the game failed"; }
in_root dpkg-query -L zeph >"$out/files.txt"
echo "installed $(wc -l <"$out/files.txt") paths; $(grep -c 'Setting up' "$out/apt.log") packages set up"
# A player gets run-time libraries, not the libraries' development files or a compiler.
if in_root dpkg-query -W -f='${Package}\n' | grep -E -- '-dev$|^g\+\+|^cmake$'; then
  fail "installing the game brought development packages"
fi
in_root test -f /usr/share/zeph/assets/fonts/DejaVuSans.ttf ||
  fail "the game's font link does not lead to fonts-dejavu-core's DejaVuSans.ttf"
[ -L "$root/usr/share/zeph/assets/fonts/DejaVuSans.ttf" ] || fail "the game's font is a copy"

step "zeph --version"
version=$(in_root zeph --version)
echo "$version"
[[ "$version" == "zeph "* ]] || fail "zeph --version printed '$version'"

step "zeph without a display"
status=0
no_display=$(in_root zeph 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "zeph without a display ended with exit code $status"
[ "$no_display" = "cannot open a window: no display; is DISPLAY set?" ] ||
  fail "zeph without a display printed '$no_display'"
echo "$no_display (exit code 1)"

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
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin:/usr/games HOME=/root DISPLAY="$display" \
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

step "apt-get install ./$(basename "$dev_package")"
in_root apt-get install -y "/tmp/$(basename "$dev_package")" >>"$out/apt.log" 2>&1 ||
  { tail -n 30 "$out/apt.log" >&2; fail "apt-get install of the engine failed"; }
in_root dpkg-query -L libzeph-dev >"$out/dev-files.txt"
echo "installed $(wc -l <"$out/dev-files.txt") paths"

step "the guide's game (examples/hello) built against the installed engine"
rm -rf "$root/root/hello"
cp -r examples/hello "$root/root/hello"
rm -rf "$root/root/hello/build"
in_root sh -c 'cmake -S /root/hello -B /root/hello/build -DCMAKE_BUILD_TYPE=Release &&
  cmake --build /root/hello/build -j2' >"$out/hello-build.log" 2>&1 ||
  { tail -n 30 "$out/hello-build.log" >&2; fail "examples/hello does not build against libzeph-dev"; }
in_root sh -c 'cd /root/hello/build && ./hello-check assets' ||
  fail "hello-check finds problems in examples/hello's assets"
# An edited scene is seen by the checker's next run, without a build.
scene=$root/root/hello/assets/hello.json
cp "$scene" "$out/hello.json.orig"
sed -i 's/"speed" : 90/"sped" : 90/' "$scene"
edited=$(in_root sh -c 'cd /root/hello/build && ./hello-check assets' 2>&1 || true)
cp "$out/hello.json.orig" "$scene"
[[ "$edited" == *'unknown key "sped", did you mean "speed"?'* ]] ||
  fail "hello-check did not see the edited scene: '$edited'"
echo "hello-check: clean, and sees an edit at its next run"
# The installed checker, run in the game's folder, reads that folder: every file is found (the
# game's data in /usr/share/zeph is not read), and only the game's own type is unknown to it.
status=0
installed=$(in_root sh -c 'cd /root/hello && zeph-check assets') || status=$?
[ "$status" -eq 1 ] || fail "zeph-check in the game's folder ended with $status: $installed"
if grep -v 'unknown node type "spinner"' <<<"$installed"; then
  fail "zeph-check in the game's folder reported more than the unknown type"
fi
echo "zeph-check in the game's folder: $(wc -l <<<"$installed") lines, each the unknown \"spinner\""
ticks=$(in_root sh -c 'cd /root/hello/build && ./hello-ticks') || fail "hello-ticks failed: $ticks"
echo "hello-ticks without a display: $ticks"

chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin:/usr/games HOME=/root DISPLAY="$display" \
  /bin/sh -c 'cd /root/hello/build && exec ./hello' >"$out/hello.log" 2>&1 &
game_pid=$!
window=
for _ in $(seq 300); do
  kill -0 "$game_pid" 2>/dev/null || { cat "$out/hello.log" >&2; fail "hello ended by itself"; }
  window=$(DISPLAY=$display xdotool search --name '^Hello, Zeph' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || fail "no window titled 'Hello, Zeph...'"
DISPLAY=$display wmctrl -c "Hello, Zeph"
for _ in $(seq 300); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "hello did not end when its window was closed"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "hello ended with exit code $status when its window was closed"
echo "hello opened its window and closed with exit code 0"

step "apt-get purge zeph libzeph-dev; apt-get autoremove --purge"
in_root apt-get purge -y zeph libzeph-dev >>"$out/apt.log" 2>&1 || fail "apt-get purge failed"
# Everything the packages pulled in goes, also what the root's own packages merely recommend or
# suggest (apt recommends ca-certificates, so autoremove would keep it and what it needs).
in_root apt-get autoremove --purge -y -o APT::AutoRemove::RecommendsImportant=false \
  -o APT::AutoRemove::SuggestsImportant=false >>"$out/apt.log" 2>&1 || fail "apt-get autoremove failed"
in_root dpkg-query -W -f='${Package}\n' | sort >"$out/packages-after.txt"
if ! diff -u "$out/packages-before.txt" "$out/packages-after.txt" >&2; then
  fail "the root's packages differ from before the installation"
fi
if in_root dpkg -l | grep '^rc'; then
  fail "packages left their configuration files behind"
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
done < <(cat "$out/files.txt" "$out/dev-files.txt")
[ "$left" -eq 0 ] || fail "$left paths of the packages are still there"
echo "the root holds the same packages as before, and none of the packages' paths"

step "done: both packages install, play, build a game, and purge cleanly"
