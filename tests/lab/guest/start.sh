#!/bin/sh
# start.sh NAME FOLDER PROGRAM [ARGUMENT...]
# Starts PROGRAM in FOLDER in the background, as a service would: no input, its output (standard
# error joined) in /tmp/lab/NAME.log, its process id in /tmp/lab/NAME.pid and, once it has
# ended, its exit status in /tmp/lab/NAME.status (128 + N for signal N).
name="$1"
folder="$2"
shift 2
mkdir -p /tmp/lab
rm -f "/tmp/lab/$name.log" "/tmp/lab/$name.pid" "/tmp/lab/$name.status"
cd "$folder" || exit 1
(
    "$@" </dev/null >"/tmp/lab/$name.log" 2>&1 &
    echo $! >"/tmp/lab/$name.pid.new"
    mv "/tmp/lab/$name.pid.new" "/tmp/lab/$name.pid"
    wait $!
    echo $? >"/tmp/lab/$name.status.new"
    mv "/tmp/lab/$name.status.new" "/tmp/lab/$name.status"
) >/dev/null 2>&1 &
until [ -e "/tmp/lab/$name.pid" ]; do sleep 0.05; done
