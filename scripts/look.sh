#!/usr/bin/env bash
# Screenshots of the windowed game under a virtual display, for looking at the picture without a
# monitor. Needs a windowed build (cmake -DLS_WINDOWED=ON) and xvfb-run.
#   scripts/look.sh [BUILD_DIR] [OUT_DIR]
# Writes OUT_DIR/level1-1920.png, level1-1280.png, menu-1920.png, menu-1024.png, and two with
# scripted input: menu-dropdown-1280.png (the location list open) and level1-f3-1024.png (the
# frame-time overlay).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/windowed}"
out="${2:-/tmp/last-streets-look}"
bin="$build/src/laststreets"
[[ -x "$bin" ]] || { echo "look: no windowed binary at $bin" >&2; exit 2; }
mkdir -p "$out"
settings="$(mktemp -d)/look.db"
shot() {  # name level WxH [more flags]
  local name="$1" level="$2" size="$3"
  shift 3
  xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" --level "$level" --seed 3 --frames 120 --size "$size" \
    --settings "$settings" --screenshot "$out/$name.png" "$@"
  echo "look: $out/$name.png"
}
shot level1-1920 1 1920x1080
shot level1-1280 1 1280x720
shot menu-1920 0 1920x1080
shot menu-1024 0 1024x768
scripts="$(dirname "$settings")"
printf '0.3 click LocationType\n' >"$scripts/dropdown.script"
printf '0.3 key F3\n' >"$scripts/f3.script"
shot menu-dropdown-1280 0 1280x720 --script "$scripts/dropdown.script"
shot level1-f3-1024 1 1024x768 --script "$scripts/f3.script"
