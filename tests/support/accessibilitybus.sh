#!/bin/sh
# Runs a command as on a desktop a screen reader listens to: on a session bus of its own
# (dbus-run-session starts this script) with the accessibility bus started on it.
# The toolkit tells of its controls' changes only there.
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "no $launcher (at-spi2-core)" >&2; exit 1; }
"$launcher" --launch-immediately &
bus=$!
"$@"
status=$?
kill "$bus" 2>/dev/null
wait "$bus" 2>/dev/null
exit $status
