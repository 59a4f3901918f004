#!/bin/sh
# Runs a command as a screen reader's peer: on a virtual X display of its own (1600 x 1200) with a
# private D-Bus session, where Qt programs join the accessibility bus (AT-SPI) as they do for a
# screen reader. Exits 77 (a skipped test) when a tool for it is missing.
#   tests/support/at-spi-session.sh COMMAND [ARGUMENT...]
for tool in dbus-run-session xvfb-run /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is missing (scripts/deps.sh test installs it)" >&2
    exit 77
  fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "skipped: python3-pyatspi is missing (scripts/deps.sh test installs it)" >&2
  exit 77
fi
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" "$@"
