#!/bin/sh
# comterm-poll.sh COMTERM LINE_SETTINGS DEVICE BAUD
# Opens DEVICE with comterm at BAUD and sends "GET_ALL". Once the reply has come, and while
# comterm still holds the port, reads the line settings the driver took. Prints comterm's
# output, then "settings: " and the settings.
comterm="$1"
line_settings="$2"
device="$3"
baud="$4"
mkdir -p /tmp/lab
out=/tmp/lab/comterm.out
: >"$out"
{
    echo GET_ALL
    i=0
    until grep -q -e '^GET_ALL;' -e '^comterm: ' "$out" || [ $i -ge 300 ]; do
        i=$((i + 1))
        sleep 0.1
    done
    "$line_settings" "$device" >/tmp/lab/comterm.settings 2>&1
} | "$comterm" "$device" --baud "$baud" >"$out" 2>&1
code=$?
cat "$out"
echo "settings: $(cat /tmp/lab/comterm.settings)"
exit $code
