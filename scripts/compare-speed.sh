#!/usr/bin/env bash
# Runs two builds of the program side by side, alternately, on the same work and prints the
# best wall time of each and their ratio. Usage:
#   scripts/compare-speed.sh OLD_TAMO NEW_TAMO [RUNS]
# Work: 40,000 frame ends headless, at frameskip 3 and 0, on the built-in ROM set idle at its
# prompt and on a fixture whose reset code is a busy loop of mixed instructions.
set -euo pipefail
old=$1
new=$2
runs=${3:-5}
frames=40000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The busy loop replaces the reset code of the built-in set; interrupts stay off.
mkdir -p "$work/own"
"$old" --export-roms "$work/own" >/dev/null
cp -r "$work/own" "$work/busy"
python3 - "$work/busy/kernal" <<'PY'
import sys
path = sys.argv[1]
kernal = bytearray(open(path, 'rb').read())
loop = bytes([
    0x78,              # FCE2 SEI
    0xA2, 0x00,        # FCE3 LDX #$00
    0xA0, 0x00,        # FCE5 LDY #$00
    0xBD, 0x00, 0xC0,  # FCE7 LDA $C000,X
    0x69, 0x03,        # FCEA ADC #$03
    0x9D, 0x00, 0xC1,  # FCEC STA $C100,X
    0xE8,              # FCEF INX
    0xC8,              # FCF0 INY
    0x0A,              # FCF1 ASL A
    0x85, 0x10,        # FCF2 STA $10
    0xC5, 0x11,        # FCF4 CMP $11
    0x26, 0x12,        # FCF6 ROL $12
    0xE6, 0x13,        # FCF8 INC $13
    0xD0, 0xEB,        # FCFA BNE $FCE7
    0x4C, 0xE7, 0xFC,  # FCFC JMP $FCE7
])
at = 0xFCE2 - 0xE000
kernal[at:at + len(loop)] = loop
open(path, 'wb').write(kernal)
PY

best() {  # best wall time in seconds of `runs` runs of the given command
  local fastest=""
  for _ in $(seq "$runs"); do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$fastest" ] || [ "$(echo "$took < $fastest" | bc -l)" = 1 ]; then fastest=$took; fi
  done
  echo "$fastest"
}

printf '%-28s %10s %10s %7s\n' work old/s new/s ratio
for roms in own busy; do
  for skip in 3 0; do
    romArgs=()
    romArgs=(--roms "$work/$roms")
    # Alternate the two programs so that both meet the same load on the machine.
    o=$(best "$old" --headless "${romArgs[@]}" --frames $frames --skiplevel $skip)
    n=$(best "$new" --headless "${romArgs[@]}" --frames $frames --skiplevel $skip)
    o2=$(best "$old" --headless "${romArgs[@]}" --frames $frames --skiplevel $skip)
    n2=$(best "$new" --headless "${romArgs[@]}" --frames $frames --skiplevel $skip)
    o=$(echo "if ($o2 < $o) $o2 else $o" | bc -l)
    n=$(echo "if ($n2 < $n) $n2 else $n" | bc -l)
    printf '%-28s %10.3f %10.3f %6.2fx\n' "$roms, frameskip $skip" "$o" "$n" \
      "$(echo "$o / $n" | bc -l)"
  done
done
