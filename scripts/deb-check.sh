#!/usr/bin/env bash
# Proves the Debian package on a clean Debian 12 (bookworm):
#   1. makes a minimal bookworm root with debootstrap from this machine's own Debian
#      mirror (the one in /etc/apt/sources.list.d/debian.sources), once, and keeps it;
#   2. builds the game and `cpack -G DEB` in the build folder;
#   3. in a fresh copy of that root, which has none of the game's libraries yet,
#      `apt-get install -y ./the.deb`, checks what `dpkg -L` lists and the files'
#      owners and modes, and that `ldd` finds every library of the program and the
#      Mesa drivers, and runs desktop-file-validate and appstreamcli on the installed
#      menu entry and metainfo;
#   4. starts the game as the menu does, by the Exec line of the installed desktop
#      entry, as an ordinary user: headless for a level the bot must win, then in a
#      window under Xvfb for a screenshot, which must exit cleanly;
#   5. `apt-get remove` and checks that every file of the package is gone.
#
#   scripts/deb-check.sh [build-folder [cache-folder]]
#
# The build folder defaults to build/ (configured as Release when it is new); the
# cache folder to BUILD/deb-check. The bookworm root and the downloaded packages are
# kept in the cache folder, so a second run takes a fraction of the first. The report
# (report.txt), the logs and the screenshot are written to CACHE/out. Nothing is
# written anywhere else, apart from installing debootstrap on this machine when it is
# missing. Needs root (or sudo) for debootstrap, mount and chroot, and the Debian
# mirror: it is not part of ./test.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

mkdir -p "${1:-build}"
build="$(cd "${1:-build}" && pwd)"
mkdir -p "${2:-$build/deb-check}"
cache="$(cd "${2:-$build/deb-check}" && pwd)"
base="$cache/bookworm"        # the clean root, made once
root="$cache/root"            # this run's copy of it
archives="$cache/archives"    # apt's downloads, shared by the runs
out="$cache/out"
suite=bookworm
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

say() { printf '\n== %s\n' "$*"; }
fail() {
  printf 'deb-check: FAILED: %s\n' "$*" >&2
  exit 1
}
declare -a steps=()
step_start=$SECONDS
# done_step NAME: records how long the step since the last one took.
done_step() {
  steps+=("$(printf '%-28s %4d s' "$1" $((SECONDS - step_start)))")
  step_start=$SECONDS
}

# --- The mirror: this machine's own, nothing else ------------------------------------
sources=/etc/apt/sources.list.d/debian.sources
[ -r "$sources" ] || fail "$sources is missing; the root is made from the mirror named there"
# uri_of KIND: the first URI of a deb stanza whose suites are (not) security ones.
uri_of() {
  awk -v want="$1" '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && uri != "" && ((want == "security") == (suites ~ /-security/)) && found == "")
        found = uri
      types = ""; suites = ""; uri = ""
    }
    /^[[:space:]]*$/ { flush(); next }
    /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
    /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
    /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); split($0, u, /[[:space:]]+/); uri = u[1] }
    END { flush(); print found }' "$sources"
}
mirror="$(uri_of main)"
security="$(uri_of security)"
[ -n "$mirror" ] || fail "no Debian mirror found in $sources"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# --- Mounts, undone on every way out ------------------------------------------------------
mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    # A program that has just exited (Xvfb) can hold a mount for a moment.
    for _ in 1 2 3 4 5; do
      $sudo umount "${mounted[i]}" 2> /dev/null && continue 2
      sleep 1
    done
    $sudo umount -l "${mounted[i]}" || true
  done
  mounted=()
}
trap unmount_all EXIT
trap 'exit 130' INT TERM
bind() { # bind SOURCE TARGET [mount options...]
  local source="$1" target="$2"
  shift 2
  $sudo mkdir -p "$target"
  $sudo mount "$@" "$source" "$target"
  mounted+=("$target")
}
# The copy is only ever removed with nothing mounted in it: /dev is bound from the host.
remove_root() {
  if findmnt -rn -o TARGET | grep -q "^$root\(/\|$\)"; then
    fail "something is still mounted under $root; unmount it first"
  fi
  $sudo rm -rf "$root"
}
in_root() { # in_root COMMAND...: as root inside the copy, with a clean environment
  $sudo env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    chroot "$root" "$@"
}
as_player() { # as_player SHELL-LINE: as the ordinary user "player" inside the copy
  $sudo env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME=/home/player USER=player \
    "$(PATH="$PATH:/usr/sbin:/sbin" command -v chroot)" --userspec="$player_ids" "$root" /bin/sh -c "cd && $1"
}

# --- 1. The clean bookworm root ----------------------------------------------------------
if [ ! -f "$base/.made" ]; then
  say "Making a clean $suite root from $mirror (once; kept in $base)"
  if ! command -v debootstrap > /dev/null; then
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap \
      > "$cache/debootstrap.log" 2>&1 || { cat "$cache/debootstrap.log"; fail "debootstrap could not be installed"; }
  fi
  $sudo rm -rf "$base"
  $sudo debootstrap --variant=minbase --keyring="$keyring" "$suite" "$base" "$mirror" > "$cache/debootstrap.log" 2>&1 ||
    { tail -30 "$cache/debootstrap.log"; fail "debootstrap failed (log: $cache/debootstrap.log)"; }
  # The same mirror for the root's own apt, with the updates and the security suite.
  {
    printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: %s\n' \
      "$mirror" "$suite" "$suite" "$keyring"
    [ -n "$security" ] &&
      printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\nSigned-By: %s\n' \
        "$security" "$suite" "$keyring"
  } | $sudo tee "$base/etc/apt/sources.list.d/debian.sources" > /dev/null
  $sudo rm -f "$base/etc/apt/sources.list"
  # A mirror that is a dated snapshot has Release files past their Valid-Until; the root
  # trusts them as this machine's apt does.
  apt-config dump | grep -E '^Acquire::Check-(Valid-Until|Date) ' |
    $sudo tee "$base/etc/apt/apt.conf.d/90mirror" > /dev/null || true
  # No service starts inside the root.
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$base/usr/sbin/policy-rc.d" > /dev/null
  $sudo chmod 755 "$base/usr/sbin/policy-rc.d"
  $sudo chroot "$base" useradd --create-home --shell /bin/bash player
  $sudo touch "$base/.made"
  done_step "debootstrap (first run)"
fi

# --- 2. The package ----------------------------------------------------------------------
say "Building the package in $build"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j"${JOBS:-4}" > "$build/deb-check-build.log" 2>&1 ||
  { tail -40 "$build/deb-check-build.log"; fail "the build failed (log: $build/deb-check-build.log)"; }
(cd "$build" && cpack -G DEB) > "$build/deb-check-cpack.log" 2>&1 ||
  { cat "$build/deb-check-cpack.log"; fail "cpack -G DEB failed"; }
deb="$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$build/deb-check-cpack.log" | tail -1)"
[ -f "$deb" ] || fail "cpack named no .deb (log: $build/deb-check-cpack.log)"
name="$(dpkg-deb -f "$deb" Package)"
echo "$deb"
done_step "build and cpack"

# Owners and modes as the package carries them: root's, nothing writable by others,
# the program executable.
contents="$(dpkg-deb -c "$deb")"
bad="$(awk '$2 != "root/root" || substr($1, 9, 1) == "w" { print }' <<< "$contents")"
[ -z "$bad" ] || fail "files not owned by root or writable by others:
$bad"
grep -q '^-rwxr-xr-x .* \./usr/bin/stampede$' <<< "$contents" || fail "usr/bin/stampede is not 0755 in the package"

say "A fresh copy of the clean root"
remove_root
$sudo cp -a "$base" "$root"
$sudo cp -L /etc/resolv.conf "$root/etc/resolv.conf"
bind proc "$root/proc" -t proc
bind sysfs "$root/sys" -t sysfs
bind /dev "$root/dev" --bind
bind devpts "$root/dev/pts" -t devpts -o newinstance,ptmxmode=0666
mkdir -p "$archives/partial"
bind "$archives" "$root/var/cache/apt/archives" --bind
player_ids="$(awk -F: '$1 == "player" { print $3 ":" $4 }' "$root/etc/passwd")"
debian_version="$(cat "$root/etc/debian_version")"
done_step "copy of the root"

# --- 3. Install ---------------------------------------------------------------------------
say "apt-get install ./$(basename "$deb") in Debian $debian_version"
rm -rf "$out"
mkdir -p "$out"
$sudo cp "$deb" "$root/tmp/"
in_root apt-get update -qq > "$out/apt-update.log" 2>&1 || { cat "$out/apt-update.log"; fail "apt-get update failed"; }
# The copy is the bare minbase root: none of the libraries the game links is there yet,
# so apt has to find every one of them on the mirror.
base_packages="$(in_root dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii')"
for lib in libsdl2-2.0-0 libbullet3.24 libopenal1 libpugixml1v5 libepoxy0 libgl1 libgl1-mesa-dri; do
  if in_root dpkg-query -W -f='${Status}' "$lib" 2> /dev/null | grep -q 'install ok installed'; then
    fail "$lib is already installed in the clean root"
  fi
done
in_root apt-get install -y "./tmp/$(basename "$deb")" > "$out/install.log" 2>&1 ||
  { tail -40 "$out/install.log"; fail "apt-get install of the package failed (log: $out/install.log)"; }
pulled="$(sed -n 's/^\([0-9]*\) upgraded, \([0-9]*\) newly installed.*/\2/p' "$out/install.log")"
in_root dpkg-query -W -f='${Status}\n' "$name" | grep -q '^install ok installed$' || fail "$name is not installed"
done_step "apt-get install"

# Every library the program and the OpenGL drivers load resolves inside the root.
libs="$(in_root sh -c 'for f in /usr/bin/stampede /usr/lib/*/dri/*_dri.so /usr/lib/*/libEGL_mesa.so.0 /usr/lib/*/libGLX_mesa.so.0; do
  if [ -e "$f" ]; then echo "$f:"; ldd "$f" || exit 1; fi; done')" || fail "ldd failed in the root"
printf '%s\n' "$libs" > "$out/ldd.txt"
grep -q '^/usr/bin/stampede:$' "$out/ldd.txt" || fail "ldd did not read /usr/bin/stampede"
grep -q '_dri\.so:$' "$out/ldd.txt" || fail "no Mesa DRI driver installed"
! grep -q 'not found' "$out/ldd.txt" || fail "libraries not found in the root:
$(grep -e ':$' -e 'not found' "$out/ldd.txt")"
echo "ldd: every library of the program and the GL drivers found ($(grep -c '=>' "$out/ldd.txt") links)"

in_root dpkg -L "$name" > "$out/dpkg-L.txt"
outside="$(grep -v -e '^/\.$' -e '^/usr$' -e '^/usr/' "$out/dpkg-L.txt" || true)"
[ -z "$outside" ] || fail "the package installs outside /usr:
$outside"
desktop="$(grep -E '^/usr/share/applications/[^/]+\.desktop$' "$out/dpkg-L.txt" | head -1)"
[ -n "$desktop" ] || fail "dpkg -L lists no desktop entry"
id="$(basename "$desktop" .desktop)"
expected=(
  /usr/bin/stampede
  "/usr/share/metainfo/$id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$id.svg"
  /usr/share/stoplight-stampede/content/Scenes/build.json
  /usr/share/stoplight-stampede/generated/Audio/Music/Background.wav
  /usr/share/stoplight-stampede/fonts/DejaVuSans-Bold.ttf
)
for size in 16 24 32 48 64 128 256 512; do expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
for f in "${expected[@]}"; do
  grep -qx "$f" "$out/dpkg-L.txt" || fail "dpkg -L does not list $f"
  [ -f "$root$f" ] || fail "$f is listed but not installed"
done
grep -qE '^/usr/share/man/man6/stampede\.6(\.gz)?$' "$out/dpkg-L.txt" || fail "dpkg -L lists no manual page"
echo "dpkg -L: $(wc -l < "$out/dpkg-L.txt") entries, everything expected is there"

# The menu entry and the metainfo as installed, through this machine's validators
# (scripts/deps.sh installs them); software centres refuse what they refuse.
validators="not run: desktop-file-validate or appstreamcli missing on this machine"
if command -v desktop-file-validate > /dev/null && command -v appstreamcli > /dev/null; then
  desktop-file-validate "$root$desktop" > "$out/validate.log" 2>&1 ||
    { cat "$out/validate.log"; fail "desktop-file-validate rejects $desktop"; }
  appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >> "$out/validate.log" 2>&1 ||
    { cat "$out/validate.log"; fail "appstreamcli rejects $id.metainfo.xml"; }
  validators="desktop-file-validate and appstreamcli validate --no-net pass"
fi
echo "validators: $validators"

# --- 4. Start it from the menu entry ----------------------------------------------------
# The Exec line with its field codes (%f, %U, ...) dropped, as a launcher started
# without files would run it.
exec_line="$(sed -n 's/^Exec=//p' "$root$desktop" | head -1 | sed -e 's/ %[fFuUdDnNickvm]//g' -e 's/%%/%/g')"
[ -n "$exec_line" ] || fail "$desktop has no Exec line"
icon="$(sed -n 's/^Icon=//p' "$root$desktop" | head -1)"
grep -q "^/usr/share/icons/hicolor/.*/apps/$icon\.\(png\|svg\)$" "$out/dpkg-L.txt" ||
  fail "the entry's icon $icon is not installed"
echo "Exec=$exec_line (icon $icon)"

say "Headless: $exec_line --headless --autoplay win"
as_player "$exec_line --headless --autoplay win --summary summary.json" > "$out/headless.log" 2>&1 ||
  { tail -30 "$out/headless.log"; fail "the headless run failed (log: $out/headless.log)"; }
$sudo cp "$root/home/player/summary.json" "$out/summary.json"
grep -Eq '"result": *"win"' "$out/summary.json" || fail "the bot did not win: $(cat "$out/summary.json")"
grep -Eq '"result": *"(lose|quit|none)"' "$out/summary.json" && fail "a run did not win: $(cat "$out/summary.json")"
# Everything it wrote lies in the player's data folder.
[ -f "$root/home/player/.local/share/stoplight-stampede/GameSettingsSave.xml" ] || fail "no save in the data folder"
[ -f "$root/home/player/.local/share/stoplight-stampede/stampede.log" ] || fail "no log in the data folder"
done_step "headless level"

windowed="not tried"
say "Windowed under Xvfb: $exec_line --screenshot"
if in_root apt-get install -y --no-install-recommends xvfb xauth > "$out/xvfb-install.log" 2>&1; then
  done_step "apt-get install xvfb"
  shot=menu-start.png
  if as_player "timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' $exec_line --screenshot $shot --at-frame 240" \
    > "$out/windowed.log" 2>&1; then
    $sudo cp "$root/home/player/$shot" "$out/$shot"
    [ "$(head -c 8 "$out/$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
      fail "the screenshot is not a PNG"
    windowed="exited 0 after frame 240, screenshot $out/$shot"
  else
    tail -30 "$out/windowed.log"
    fail "the windowed run failed (log: $out/windowed.log)"
  fi
  done_step "windowed run"
else
  windowed="skipped: xvfb could not be installed in the root (log: $out/xvfb-install.log)"
  echo "$windowed"
fi

# --- 5. Remove ----------------------------------------------------------------------------
say "apt-get remove $name"
in_root apt-get remove -y "$name" > "$out/remove.log" 2>&1 || { cat "$out/remove.log"; fail "apt-get remove failed"; }
status="$(in_root dpkg-query -W -f='${Status}' "$name" 2> /dev/null || true)"
case "$status" in "" | *not-installed | "deinstall ok config-files") ;; *) fail "after remove: $status" ;; esac
left=()
while read -r f; do
  [ "$f" = "/." ] && continue
  if [ -f "$root$f" ] || [ -L "$root$f" ]; then left+=("$f"); fi
done < "$out/dpkg-L.txt"
[ ${#left[@]} -eq 0 ] || fail "files left after remove: ${left[*]}"
[ ! -e "$root/usr/share/stoplight-stampede" ] || fail "/usr/share/stoplight-stampede is left after remove"
done_step "apt-get remove"

unmount_all
remove_root
done_step "unmount, remove the copy"

# --- The record -----------------------------------------------------------------------------
{
  echo "date:            $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "Debian:          $debian_version ($suite, debootstrap --variant=minbase, $mirror)"
  echo "package:         $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
  echo "installed size:  $(dpkg-deb -f "$deb" Installed-Size) KiB"
  echo "depends:         $(dpkg-deb -f "$deb" Depends)"
  echo "clean root:      $base_packages packages before the install"
  echo "apt-get install: ${pulled:-?} packages newly installed with it"
  echo "ldd:             nothing \"not found\" for the program and the GL drivers"
  echo "validators:      $validators"
  echo "headless:        won (level $(sed -n 's/.*"level_number": *\([0-9]*\).*/\1/p' "$out/summary.json" | head -1))"
  echo "windowed:        $windowed"
  echo "remove:          every file gone"
  echo "time:            $((SECONDS - started)) s in all"
  printf '  %s\n' "${steps[@]}"
} | tee "$out/report.txt"
echo "deb-check: passed"
