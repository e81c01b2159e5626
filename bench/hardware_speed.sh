#!/bin/bash
# The hardware model's speed headless, in multiples of real time (50.12 frames a second):
# idle at READY and a busy BASIC loop, at frameskip 3 and 0, best of three runs on one core
# (TAMO_BENCH_CORE, default 3).
# Usage: bench/hardware_speed.sh TAMO [FRAMES]
set -eu
tamo=$1
frames=${2:-20000}
run() {
  local best=999
  for _ in 1 2 3; do
    local start end took
    start=$(date +%s.%N)
    taskset -c "${TAMO_BENCH_CORE:-3}" "$tamo" --headless --machine c64 --frames "$frames" --skiplevel "$1" "${@:2}" \
      >/dev/null 2>&1
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc)
    if (($(echo "$took < $best" | bc))); then best=$took; fi
  done
  echo "scale=0; $frames / 50.12 / $best" | bc
}
basic='10 A=A+1:GOTO 10\nRUN\n'
echo "idle frameskip 3: $(run 3)x  idle frameskip 0: $(run 0)x"
echo "BASIC loop frameskip 3: $(run 3 --type "$basic")x  BASIC loop frameskip 0: $(run 0 --type "$basic")x"
