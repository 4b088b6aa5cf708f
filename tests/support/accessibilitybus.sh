#!/bin/sh
# Runs a command as on a desktop a screen reader listens to: on a session bus of its own
# (dbus-run-session starts this script) with the accessibility bus started on it.
# The toolkit tells of its controls' changes only there. The bus's socket lies in a runtime
# folder of this run's own, so that runs side by side do not take each other's.
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "no $launcher (at-spi2-core)" >&2; exit 1; }
XDG_RUNTIME_DIR=$(mktemp -d) || exit 1
export XDG_RUNTIME_DIR
"$launcher" --launch-immediately &
bus=$!
"$@"
status=$?
kill "$bus" 2>/dev/null
wait "$bus" 2>/dev/null
rm -rf "$XDG_RUNTIME_DIR"
exit $status
