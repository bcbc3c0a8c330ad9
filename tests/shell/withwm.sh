#!/bin/bash
# Runs a program on the X display it is given under a window manager (openbox), which keeps a
# bottom margin of MARGIN px free as a desktop's panel does (0: none), and stops the window
# manager after it.
#
#   withwm.sh MARGIN program args...
margin=$1
shift
dir=$(mktemp -d) || exit 99
cat >"$dir/rc.xml" <<EOT
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>$margin</bottom><left>0</left><right>0</right></margins>
</openbox_config>
EOT
openbox --sm-disable --config-file "$dir/rc.xml" >"$dir/wm.log" 2>&1 &
wm=$!
for ((i = 0; i < 400; i++)); do
  wmctrl -m >/dev/null 2>&1 && break
  sleep 0.05
done
if ! wmctrl -m >/dev/null 2>&1; then
  echo "no window manager:" >&2
  cat "$dir/wm.log" >&2
  kill "$wm" 2>/dev/null
  rm -rf "$dir"
  exit 99
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
rm -rf "$dir"
exit $status
