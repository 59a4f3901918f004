#!/usr/bin/env bash
# Runs Kelvaro under the screen reader Orca on a virtual display and prints what Orca would speak
# (its debug log's speech lines) while keys are typed into the window.
#
# Usage: scripts/orca-listen.sh BUILD_DIR SCENARIO
#   SCENARIO: densities  (New, the Additional Settings page, the density radio buttons)
#             printer    (New, the Printer page with one printer, its list and menu)
#             wizard     (the configuration wizard's pages)
# Installs what it needs when it is missing (as root): orca, xvfb, xdotool, at-spi2-core,
# dbus-x11. Nothing is spoken aloud: Orca runs without a speech server and logs.
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR densities|printer|wizard}
scenario=${2:?usage: $0 BUILD_DIR densities|printer|wizard}
root=$(cd "$(dirname "$0")/.." && pwd)
kelvaro=$(cd "$build" && pwd)/kelvaro/kelvaro
[ -x "$kelvaro" ] || { echo "no $kelvaro: build first" >&2; exit 2; }

need=()
for p in orca xvfb xdotool at-spi2-core dbus-x11; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "missing: ${need[*]}; install them as root" >&2; exit 1; }
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}" >/dev/null
fi

work=$(mktemp -d /tmp/orca-listen.$$.XXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

display=:$(( 70 + $$ % 200 ))
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

cd "$work"
dbus-run-session -- bash -c '
  exec 2>>"'"$work"'/inner.err"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  sleep 0.5
  /usr/libexec/at-spi2-registryd --use-gnome-session=false >/dev/null 2>&1 &
  sleep 1
  gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true 2>/dev/null || true
  orca --replace --debug-file="'"$work"'/orca.log" >/dev/null 2>&1 &
  sleep 4
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "'"$kelvaro"'" >/dev/null 2>&1 &
  for _ in $(seq 50); do xdotool search --onlyvisible --name "Kelvaro 1.3" >/dev/null 2>&1 && break; sleep 0.2; done
  win=$(xdotool search --onlyvisible --name "Kelvaro 1.3" | head -1)
  xdotool mousemove --window "$win" 5 5; xdotool windowfocus --sync "$win" 2>/dev/null || true; sleep 1
  key() { xdotool key --clearmodifiers "$@"; sleep 0.8; }
  case "'"$scenario"'" in
    densities)
      key Tab Tab; key space; sleep 1; key Return; sleep 1
      key ctrl+Page_Down ctrl+Page_Down ctrl+Page_Down; sleep 1
      for _ in 1 2 3 4 5 6; do key Tab; done
      key Right; key Right; key Tab; key Tab; key Tab; key Right ;;
    printer)
      key Tab Tab; key space; sleep 1; key Return; sleep 1
      key Tab; key Menu; key Escape; key shift+F10; key Escape; key Return; sleep 1; key Tab; key Tab; key Escape ;;
    wizard)
      key Tab; key space; sleep 1.5; key Tab; key Return; sleep 1
      key Tab; key Tab; key Tab; key Right; key Escape; sleep 1; key Return ;;
  esac
  sleep 2
'
cp "$work/orca.log" /tmp/orca-listen-last.log 2>/dev/null || true; cp "$work/inner.err" /tmp/orca-listen-inner.err 2>/dev/null || true
grep -a "SPEECH OUTPUT\|speech.speak" "$work/orca.log" | sed -e "s/^.*SPEECH OUTPUT: //" | grep -v "^\s*$" || {
  echo "Orca logged no speech; its log:" >&2; tail -40 "$work/orca.log" >&2; exit 1; }
