#!/usr/bin/env bash
# Runs a program with a real screen reader (Orca) on a virtual display of its own, presses keys as
# a user would (real key events through the X server, which Orca hears too), and prints what Orca
# said after each key, from its debug log (no sound: Orca runs without a speech server and logs
# what it would speak).
#
#   scripts/screen-reader.sh [--keys "KEY KEY ..."] [--log FILE] PROGRAM [ARGUMENT...]
#
# KEY is a key as xdotool names it: Right, shift+Right, Next (Page Down), Tab, plus, End, Delete...
# (Insert and the keypad keys are Orca's own: use plus to add a key point in Lumetra). --log keeps
# Orca's whole debug log in FILE. Example:
#
#   scripts/screen-reader.sh --keys "Right Down Left plus shift+Right" build/dev/lumetra/lumetra
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
keys=""
log=""
while [ $# -gt 0 ]; do
  case "$1" in
    --keys) keys="$2"; shift 2 ;;
    --log) log="$2"; shift 2 ;;
    --inside) break ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) break ;;
  esac
done

if [ "${1:-}" != "--inside" ]; then
  [ $# -ge 1 ] || { echo "usage: $0 [--keys \"KEY ...\"] [--log FILE] PROGRAM [ARGUMENT...]" >&2; exit 2; }
  "$here/scripts/deps.sh" screen-reader
  work="$(mktemp -d /tmp/screen-reader.XXXXXX)"
  trap 'rm -rf "$work"' EXIT
  program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  shift
  status=0
  SR_KEYS="$keys" SR_WORK="$work" dbus-run-session -- \
    xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$0" --inside "$program" "$@" || status=$?
  [ -n "$log" ] && cp "$work/orca.debug" "$log"
  exit $status
fi

# Inside the private D-Bus session and the virtual display.
shift
work="$SR_WORK"
keys="${SR_KEYS:-}"
debug="$work/orca.debug"
mkdir -p "$work/prefs"
# Orca writes its debug log through a buffer: every line goes out at once, so the log can be read
# while Orca runs.
cat > "$work/prefs/orca-customizations.py" <<'PY'
import orca.debug as _debug
_println = _debug.println
def _flushed(*args, **kwargs):
    _println(*args, **kwargs)
    if _debug.debugFile:
        _debug.debugFile.flush()
_debug.println = _flushed
PY
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# No speech server: Orca says that it has none and logs what it would speak.
export SPEECHD_CMD=/bin/false SPEECHD_ADDRESS="unix_socket:$work/no-speech-server"

said_lines() { grep -c "SPEECH OUTPUT:" "$debug" 2>/dev/null || true; }
# Waits until Orca's log has stopped growing for a moment (Orca has said what it will), at most
# about 5 seconds.
settle() {
  local last=-1 size same=0
  for _ in $(seq 50); do
    size=$(stat -c %s "$debug" 2>/dev/null || echo 0)
    if [ "$size" = "$last" ]; then same=$((same + 1)); [ $same -ge 6 ] && return 0; else same=0; fi
    last=$size
    sleep 0.1
  done
}
# Prints what Orca said since line $1 of its speech.
said_since() {
  grep "SPEECH OUTPUT:" "$debug" | tail -n +"$(($1 + 1))" |
    sed -e "s/^.*SPEECH OUTPUT: '//" -e "s/'{'established'.*$//" -e "s/' {'established'.*$//" -e 's/^/  said: /'
}

orca --replace --user-prefs "$work/prefs" --debug-file "$debug" >"$work/orca.out" 2>&1 &
orca_pid=$!
for _ in $(seq 100); do grep -q "SPEECH OUTPUT: 'Screen reader on" "$debug" 2>/dev/null && break; sleep 0.1; done
"$@" >"$work/program.out" 2>&1 &
program_pid=$!
for _ in $(seq 100); do [ "$(said_lines)" -ge 3 ] && break; sleep 0.1; done
settle
echo "window opened"
said_since 1
for key in $keys; do
  before=$(said_lines)
  echo "key $key"
  xdotool key "$key"
  settle
  said_since "$before"
done
kill "$program_pid" 2>/dev/null || true
kill "$orca_pid" 2>/dev/null || true
wait 2>/dev/null || true
