#!/bin/sh
# cpu.sh NAME SECONDS
# Prints the share of one CPU (0.00 to 1.00, all threads together) that the program started as
# NAME used over the next SECONDS.
pid="$(cat "/tmp/lab/$1.pid")" || exit 1
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before="$(ticks)" || exit 1
sleep "$2"
after="$(ticks)" || exit 1
awk -v used="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$2" \
    'BEGIN { printf "%.2f\n", used / hz / s }'
