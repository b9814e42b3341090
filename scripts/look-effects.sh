#!/usr/bin/env bash
# Screenshots of the renderer's unit effects in the generated city of level 1, by day, at dusk and
# by night, at the level's camera and zoomed in: explosions at several moments, smoke, a muzzle
# flash with its light and a tracer, a sniper's sector and aiming line, a landing sign with its
# danger sign and evacuation ring, scorch marks, mines, and a row of point lights (more than the
# shader draws at once). The effects stand in tests/gfx/data/look/effects.json. Needs a windowed
# build, xvfb-run and python3 (to write the time of day into the settings file).
#   scripts/look-effects.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/windowed}"
out="${2:-/tmp/last-streets-effects}"
bin="$build/src/laststreets"
[[ -x "$bin" ]] || { echo "look-effects: no windowed binary at $bin" >&2; exit 2; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Copies, not links: the loader keeps every read inside its data folder.
cp -r "$here/data" "$work/data"
cp "$here/tests/gfx/data/look/effects.json" "$work/data/levels/effects.json"
# A settings file the game made itself, so that it is the game's own format.
"$bin" --headless --level 0 --frames 1 --settings "$work/base.db" >/dev/null 2>&1
python3 - "$work" <<'PY'
import json, shutil, sqlite3, sys
work = sys.argv[1]
path = f"{work}/data/levels/level1.json"
level = json.load(open(path))
level["parts"].append("levels/effects.json")
json.dump(level, open(path, "w"), indent=1)
for name, time in (("day", 1), ("dusk", 2), ("night", 3)):
    shutil.copy(f"{work}/base.db", f"{work}/{name}.db")
    db = sqlite3.connect(f"{work}/{name}.db")
    db.executemany("INSERT OR REPLACE INTO settings VALUES(?, ?)", [("gen_OtherTime", time), ("gen_OtherWeather", 0)])
    db.commit()
PY
printf '0.2 click ZoomButton\n' >"$work/zoom.script"
shot() {  # name time [more flags]
  local name="$1" time="$2"
  shift 2
  cp "$work/$time.db" "$work/run.db"
  # 300 frames at a fixed 1/60 s: the effects' loops come back to the moments they start at.
  xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" --data "$work/data" --level 1 --seed 3 --frames 300 --size 1280x720 \
    --settings "$work/run.db" --screenshot "$out/$name.png" --hide-interface "$@"
  echo "look-effects: $out/$name.png"
}
for time in day dusk night; do
  shot "effects-$time" "$time"
  shot "effects-$time-zoom" "$time" --script "$work/zoom.script"
done
