#!/bin/sh
# Runs the host's commands in the lab machine, one at a time, on the virtio-serial port named
# lab.agent. The host writes one line per command: a time limit in seconds, a blank, the
# command for sh. The agent answers with the command's output (standard error joined), a new
# line and "@@LAB-END <exit code>" on a line of its own. It says "@@LAB-READY" once when it
# starts serving.
port=
for name in /sys/class/virtio-ports/*/name; do
    [ "$(cat "$name")" = lab.agent ] && port="/dev/$(basename "$(dirname "$name")")"
done
[ -n "$port" ] || { echo "lab agent: no port named lab.agent" >&2; exit 1; }

export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=offscreen
export FIREBIRD_LOCK=/tmp/firebird
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

exec 3<>"$port"
echo "@@LAB-READY" >&3
while IFS= read -r line <&3; do
    limit="${line%% *}"
    command="${line#* }"
    timeout -k 5 "$limit" sh -c "$command" </dev/null >/tmp/lab-agent.out 2>&1 3>&-
    code=$?
    cat /tmp/lab-agent.out >&3
    printf '\n@@LAB-END %d\n' "$code" >&3
done
