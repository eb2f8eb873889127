#!/bin/sh
# stop.sh NAME SECONDS
# Sends SIGTERM to the program that start.sh started as NAME and prints its exit status once it
# has ended. When it is still running after SECONDS, kills it, says so and fails.
name="$1"
limit="$2"
pid="$(cat "/tmp/lab/$name.pid")" || exit 1
[ -e "/tmp/lab/$name.status" ] || kill -TERM "$pid"
i=0
while [ ! -e "/tmp/lab/$name.status" ]; do
    if [ $i -ge $((limit * 10)) ]; then
        kill -KILL "$pid"
        echo "$name still running ${limit} s after SIGTERM"
        exit 1
    fi
    i=$((i + 1))
    sleep 0.1
done
cat "/tmp/lab/$name.status"
