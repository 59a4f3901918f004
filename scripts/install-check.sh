#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 root and starts the programs there.
# Usage (as root): scripts/install-check.sh [PACKAGE.deb]
#   default: the package scripts/check-package.sh left in build/test/package/.
#
# With the Debian mirror reachable: debootstrap makes a minimal bookworm root, `apt-get install
# ./kelvaro_*.deb` runs in it (so the package's dependencies are fetched as a user's apt would),
# then, inside the root, lumetra-calibrate without arguments must print its usage and exit 2,
# and kelvaro and lumetra without a display must print their hint and exit 1; every installed
# program must find all its libraries.
# Without the mirror it falls back to a container-less check: `dpkg --root` installs the
# package into an empty root, its file list is checked, every declared dependency must be known
# to this machine's apt, and the programs are started from that root against this machine's
# libraries.
# The mirror is the one in this machine's apt sources; KV_DEBIAN_MIRROR overrides it.
# KV_INSTALL_ROOT sets the root's directory (default build/install-check/root, made anew).
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)

fail() { echo "install-check: FAILED: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot, dpkg --root)"

deb=${1:-}
if [ -z "$deb" ]; then
  debs=(build/test/package/kelvaro_*.deb)
  [ -f "${debs[0]}" ] || fail "no package given and none in build/test/package/ (run scripts/check-package.sh)"
  deb=${debs[0]}
fi
[ -f "$deb" ] || fail "$deb does not exist"
deb=$(readlink -f "$deb")
root=${KV_INSTALL_ROOT:-$here/build/install-check/root}

mounted=()
cleanup() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
}
trap cleanup EXIT

# The first http(s) URI of this machine's Debian sources.
mirror=${KV_DEBIAN_MIRROR:-$(grep -hoE '(URIs:|^deb) +https?://[^ ]+/debian/?( |$)' \
  /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null | head -1 | awk '{print $2}' || true)}

# Runs CMD... in the root (chroot) or, in the fallback, from the root against this machine's
# libraries; checks the exit status and that OUTPUT matches PATTERN.
expect() {
  local want_status=$1 pattern=$2; shift 2
  local output status=0
  output=$("$@" 2>&1 </dev/null) || status=$?
  printf '   $ %s\n' "${*: -1}"
  sed 's/^/     /' <<<"$output"
  [ "$status" -eq "$want_status" ] || fail "'${*: -1}' exited with $status, expected $want_status"
  grep -qE "$pattern" <<<"$output" || fail "'${*: -1}' did not print /$pattern/"
}

# Runs CMD... that should keep a window open until timeout stops it: status 124, and no message
# of a library, plugin or font that could not be loaded.
expect_running() {
  local output status=0
  output=$("$@" 2>&1 </dev/null) || status=$?
  printf '   $ %s   (offscreen, stopped after 5 s)\n' "${*: -1}"
  sed 's/^/     /' <<<"$output"
  [ "$status" -eq 124 ] || fail "'${*: -1}' exited with $status before it was stopped"
  ! grep -qiE 'could not (load|find)|cannot open shared|no such file|abort' <<<"$output" \
    || fail "'${*: -1}' could not load a part it needs"
}

fresh_root() {
  if mountpoint -q "$root/proc" 2>/dev/null; then umount -l "$root/proc"; fi
  rm -rf --one-file-system "$root"
  mkdir -p "$root"
}

make_root() {
  echo "-- debootstrap bookworm from $mirror into $root"
  fresh_root
  if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1; then
    tail -5 "$root.debootstrap.log" >&2
    return 1
  fi
}

debootstrap_check() {
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  cp "$deb" "$root/tmp/"
  local name; name=$(basename "$deb")

  echo "-- apt install ./$name in the fresh root"
  chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$name" \
    >"$root.apt.log" 2>&1 || { tail -30 "$root.apt.log" >&2; fail "apt-get install of the package failed in the fresh root"; }
  grep -E '^(Setting up|Unpacking) ' "$root.apt.log" | grep -E 'kelvaro|libqt6widgets6|libdcmtk17|rlpr|fonts-liberation2|qt6-qpa-plugins' \
    | sed 's/^/   /'
  chroot "$root" dpkg-query -W -f='   ${Package} ${Version} ${Status}\n' kelvaro \
    | grep -q 'install ok installed' || fail "kelvaro is not installed in the fresh root"

  echo "-- libraries"
  local exe missing
  for exe in kelvaro lumetra lumetra-calibrate; do
    [ -x "$root/usr/bin/$exe" ] || fail "/usr/bin/$exe is missing in the fresh root"
    missing=$(chroot "$root" ldd "/usr/bin/$exe" | grep 'not found' || true)
    [ -z "$missing" ] || fail "/usr/bin/$exe lacks libraries:"$'\n'"$missing"
    echo "   /usr/bin/$exe: all libraries found"
  done
  local xcb
  xcb=$(chroot "$root" sh -c 'ls /usr/lib/*/qt6/plugins/platforms/libqxcb.so' 2>/dev/null) \
    || fail "Qt's X11 platform plugin is not installed"
  missing=$(chroot "$root" ldd "$xcb" | grep 'not found' || true)
  [ -z "$missing" ] || fail "Qt's X11 platform plugin lacks libraries:"$'\n'"$missing"
  echo "   $xcb: all libraries found"
  [ -f "$root/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf" ] \
    || fail "the Liberation Sans font is not installed"
  chroot "$root" sh -c 'command -v rlpr' >/dev/null || fail "rlpr is not installed"

  echo "-- starting the programs"
  expect 2 'Usage: .*lumetra-calibrate MEASUREMENTS -o FILE' chroot "$root" env -i PATH=/usr/bin:/bin lumetra-calibrate
  expect 1 'needs a display' chroot "$root" env -i PATH=/usr/bin:/bin kelvaro
  expect 1 'needs a display' chroot "$root" env -i PATH=/usr/bin:/bin DISPLAY=:97 lumetra
  # With Qt's offscreen platform both windows open and stay open until they are stopped
  # (timeout's status 124): Qt, its plugins and the fonts load in the fresh root.
  local prog
  install -d -m 700 "$root/tmp/runtime"
  for prog in kelvaro lumetra; do
    expect_running timeout 5 chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root \
      XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=offscreen "$prog"
  done
  echo "-- desktop integration files in the fresh root"
  local f
  for f in usr/share/applications/org.kelvaro.Kelvaro.desktop usr/share/applications/org.kelvaro.Lumetra.desktop \
           usr/share/icons/hicolor/48x48/apps/org.kelvaro.Kelvaro.png usr/share/icons/hicolor/256x256/apps/org.kelvaro.Lumetra.png \
           usr/share/metainfo/org.kelvaro.Kelvaro.metainfo.xml usr/share/kelvaro/testpage.ps; do
    [ -f "$root/$f" ] || fail "/$f is missing in the fresh root"
  done
  echo "Install check passed (debootstrap, apt install): $deb"
}

dpkg_root_check() {
  echo "-- container-less check: dpkg --root into $root"
  fresh_root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/tmp"
  : >"$root/var/lib/dpkg/status"
  : >"$root/var/lib/dpkg/available"
  # The empty root has none of the dependencies: dpkg is told to install anyway, and the
  # dependencies are checked against this machine's apt below.
  dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$root.dpkg.log" 2>&1 \
    || { cat "$root.dpkg.log" >&2; fail "dpkg --root -i failed"; }
  dpkg --root="$root" -L kelvaro | grep -E '/usr/bin/|\.desktop$|/256x256/' | sed 's/^/   /'

  echo "-- declared dependencies"
  local depends dep alt ok
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "   Depends: $depends"
  IFS=',' read -ra groups <<<"$depends"
  for dep in "${groups[@]}"; do
    ok=
    IFS='|' read -ra alts <<<"$dep"
    for alt in "${alts[@]}"; do
      alt=$(awk '{print $1}' <<<"$alt")
      if apt-cache show "$alt" >/dev/null 2>&1; then ok=$alt; break; fi
    done
    [ -n "$ok" ] || fail "no Debian package provides '$dep'"
  done
  echo "   every dependency is a known Debian package"
  # apt resolves the whole set against this machine's package lists, versions included.
  apt-get install --simulate -q "$deb" >"$root.apt-simulate.log" 2>&1 \
    || { tail -20 "$root.apt-simulate.log" >&2; fail "apt cannot resolve the package's dependencies"; }
  echo "   apt-get install --simulate resolves them"
  local exe missing
  for exe in kelvaro lumetra lumetra-calibrate; do
    missing=$(ldd "$root/usr/bin/$exe" | grep 'not found' || true)
    [ -z "$missing" ] || fail "/usr/bin/$exe lacks libraries on this machine:"$'\n'"$missing"
  done

  echo "-- starting the programs"
  expect 2 'Usage: .*lumetra-calibrate MEASUREMENTS -o FILE' env -i "$root/usr/bin/lumetra-calibrate"
  expect 1 'needs a display' env -i "$root/usr/bin/kelvaro"
  expect 1 'needs a display' env -i DISPLAY=:97 "$root/usr/bin/lumetra"
  echo "Install check passed (dpkg --root, without the mirror): $deb"
}

scripts/deps.sh install-check
if [ -n "$mirror" ] && make_root; then
  debootstrap_check
  exit 0
fi
echo "-- debootstrap could not make a root (mirror '${mirror:-none}' unreachable?); falling back"
dpkg_root_check
