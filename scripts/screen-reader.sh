#!/usr/bin/env bash
# Runs a program with a real screen reader (Orca) on a virtual display of its own under a window
# manager, presses keys as a user would (real key events through the X server, which Orca hears
# too), and prints what Orca said after each key, from its debug log (no sound: Orca runs without
# a speech server and logs what it would speak).
#
#   scripts/screen-reader.sh [--keys "KEY KEY ..."] [--log FILE] PROGRAM [ARGUMENT...]
#   scripts/screen-reader.sh [--log FILE] --scenario NAME [BUILD_DIR]
#
# KEY is a key as xdotool names it: Right, shift+Right, Next (Page Down), ctrl+Next, Tab, plus,
# End, Delete, Menu, shift+F10... (Insert and the keypad keys are Orca's own: use plus to add a key
# point in Lumetra); type:TEXT types TEXT (no blanks in it). --log keeps Orca's whole debug log in
# FILE.
#
# A scenario runs a program of BUILD_DIR (default build/dev) in a folder of its own with the keys
# that walk one part of it:
#   densities  Kelvaro: New, the Additional Settings page, both density radio groups and Custom
#   printer    Kelvaro: a configuration with one printer, the Printer page's list, its menu by the
#              Menu key and Shift+F10, the printer dialog by Enter, each of its fields
#   wizard     Kelvaro: the configuration wizard, every page filled in up to the summary
#   lumetra    Lumetra: the main window, moving between the key points and moving one
# Example:
#
#   scripts/screen-reader.sh --keys "Right Down Left plus shift+Right" build/dev/lumetra/lumetra
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
keys=""
log=""
scenario=""
position=""
while [ $# -gt 0 ]; do
  case "$1" in
    --keys) keys="$2"; shift 2 ;;
    --log) log="$2"; shift 2 ;;
    --scenario) scenario="$2"; shift 2 ;;
    --position) position=1; shift ;;
    --inside) break ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) break ;;
  esac
done
usage() {
  echo "usage: $0 [--keys \"KEY ...\"] [--log FILE] PROGRAM [ARGUMENT...]" >&2
  echo "       $0 [--log FILE] --scenario densities|printer|wizard|lumetra [BUILD_DIR]" >&2
  exit 2
}

if [ "${1:-}" != "--inside" ]; then
  work="$(mktemp -d /tmp/screen-reader.XXXXXX)"
  trap 'rm -rf "$work"' EXIT
  if [ -n "$scenario" ]; then
    build="$(cd "${1:-$here/build/dev}" && pwd)" || usage
    kelvaro="$build/kelvaro/kelvaro"
    folder="$work/folder"
    mkdir -p "$folder"
    # Keys that reach the start page's Manual Configuration and answer its question with New.
    start_new="Tab Tab space Return"
    case "$scenario" in
      densities)
        set -- "$kelvaro" "$folder"
        # To the Additional Settings page, into the border density group; White to Custom, its
        # field and arrow; the empty-image group, White to Black; back to the border group, to White.
        keys="$start_new ctrl+Next ctrl+Next ctrl+Next Tab Tab Tab Tab Tab Right Tab Up Tab Left
              shift+Tab shift+Tab Left" ;;
      printer)
        "$build/kelvaro/kelvaroctl" -c "$folder/config.cfg" new >/dev/null
        "$build/kelvaro/kelvaroctl" -c "$folder/config.cfg" printer add LASER1 --address 127.0.0.1 \
          --queue lp --description "Ward 3 laser" >/dev/null
        set -- "$kelvaro" "$folder/config.cfg"
        # Load (the file chooser opens on the proposed file); the list, its menu by the Menu key
        # (Escape), by Shift+F10 (two items down, Escape); Enter edits the row: every field of the
        # dialog, Escape.
        keys="Tab Tab space Tab space Return Menu Escape shift+F10 Down Down Escape Return
              Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Escape" ;;
      wizard)
        set -- "$kelvaro" "$folder"
        # Page 1 (the name), page 2 (the printer: its fields, the printer kind), page 3 (the
        # paper: the lists, the arrows), page 4 (the server), each left by Enter in a field (Next);
        # the summary; Escape asks first.
        keys="Tab space Return
              type:Ward Tab type:LASER1 Tab Tab Down Up Tab type:127.0.0.1 Return
              type:A4 Tab Down Tab Down Tab Down Tab Down Tab Up Return
              type:MORVIDA Tab Up Return
              shift+Tab Escape Return" ;;
      lumetra)
        set -- "$build/lumetra/lumetra"
        # The next key point and back, a move of the selected point, a new point, its moves.
        keys="Right Left Up Down Right plus shift+Right Right Left" ;;
      *) usage ;;
    esac
    [ -x "$1" ] || { echo "no $1: build first (cmake --build $build)" >&2; exit 2; }
  fi
  [ $# -ge 1 ] || usage
  "$here/scripts/deps.sh" screen-reader
  program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  shift
  # Orca runs once per user: another run of this script waits for the one before to end. (Orca's
  # --replace would end every Orca of this user, other sessions' too.)
  exec 9>"/tmp/screen-reader-$(id -u).lock"
  flock -w 900 9 || { echo "another screen reader run has held the lock for 15 minutes" >&2; exit 1; }
  if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "Orca already runs for this user (pgrep -x orca): end it first, or run this as another user" >&2
    exit 1
  fi
  status=0
  SR_KEYS="$keys" SR_WORK="$work" SR_POSITION="$position" dbus-run-session -- \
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
# --position: Orca's "Speak object position" (off by default), "2 of 3" after a radio button.
if [ -n "${SR_POSITION:-}" ]; then
  printf 'import orca.settings\norca.settings.enablePositionSpeaking = True\n' >>"$work/prefs/orca-customizations.py"
fi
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
# An utterance of several lines goes on in the log's next lines up to its end mark; they are
# joined with " / ".
said_since() {
  awk -v skip="$1" '
    function done(t) { sub(/ ?\[?\{.established.*$/, "", t); sub(/.$/, "", t); n++; if (n > skip) print "  said: " t }
    open { line = $0; sub(/^[ \t]+/, "", line); text = text " / " line
           if ($0 ~ /\{.established/) { done(text); open = 0 }; next }
    /SPEECH OUTPUT: / { text = $0; sub(/^.*SPEECH OUTPUT: ./, "", text)
                        if ($0 ~ /\{.established/) done(text); else open = 1 }
  ' "$debug"
}

# A window manager, as on a desktop (it places the windows and gives the focus back to the window a
# dialog came from when the dialog closes; the programs do that themselves when there is none).
openbox --sm-disable >"$work/openbox.out" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
orca --user-prefs "$work/prefs" --debug-file "$debug" >"$work/orca.out" 2>&1 &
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
  case "$key" in
    type:*) xdotool type --delay 20 "${key#type:}" ;;
    *) xdotool key "$key" ;;
  esac
  settle
  said_since "$before"
done
kill "$program_pid" 2>/dev/null || true
kill "$orca_pid" 2>/dev/null || true
kill "$wm_pid" 2>/dev/null || true
wait 2>/dev/null || true
