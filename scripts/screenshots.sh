#!/usr/bin/env bash
# Retakes the README's screenshots (docs/screenshots/) with the game itself, in a window on a
# virtual display: the menu, the city by day and by night, a firefight, an evacuation and the
# end panel. Each picture is a seeded run of scripted input (the player's scripts of the tests),
# so it comes out the same every time on the same build.
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]     (default build/release, docs/screenshots)
# Needs a windowed build and xvfb-run (scripts/setup.sh --tests installs it). Long matches run
# at a coarse frame time (--dt) so that software rendering gets there in a minute or two.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
out="${2:-$here/docs/screenshots}"
bin="$build/src/laststreets"
[[ -x "$bin" ]] || { echo "screenshots: no windowed binary at $bin" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "screenshots: needs xvfb-run (scripts/setup.sh --tests)" >&2; exit 2; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# store NAME KEY=VALUE...: a fresh settings store in English with the given keys. A run of the
# menu makes the file; the keys it writes from its controls go again, so the level's own data
# (all nine unit kinds, as the test scripts expect) decides what is not given here.
store() {
  local db="$work/$1.db"
  shift
  "$bin" --headless --level 0 --frames 1 --settings "$db" >/dev/null 2>&1
  # The first-match guide card stays away: the pictures show the game, not the help.
  python3 - "$db" GameLanguage=2 ls_GuideDismissed=1 "$@" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("DELETE FROM settings WHERE key LIKE 'gen_%' OR key LIKE 'unit_%'")
pairs = [a.split("=") for a in sys.argv[2:]]
db.executemany("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)", [(k, int(v)) for k, v in pairs])
db.commit()
PY
  echo "$db"
}

# shot NAME LEVEL SECONDS DT SCRIPT STORE: the window's last frame after SECONDS of run time.
shot() {
  local name="$1" level="$2" seconds="$3" dt="$4" script="$5" db="$6"
  local frames
  frames=$(python3 -c "import math; print(math.ceil($seconds / $dt))")
  local flags=(--level "$level" --seed 11 --dt "$dt" --frames "$frames" --size 1280x720 --settings "$db"
               --screenshot "$out/$name.png")
  [[ -n "$script" ]] && flags+=(--script "$script")
  xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" "${flags[@]}" 2>&1 | grep -v "no sound device" || true
  [[ -s "$out/$name.png" ]] || { echo "screenshots: $name was not written" >&2; exit 1; }
  echo "screenshots: $out/$name.png"
}

echo "1.0 click StartButton" >"$work/start.script"
# The player's match of the tests: soldiers, a sniper, the vehicle, mines and C4 before the
# start, then the helicopter, the air strike, the artillery and the hazard squad as they come.
match="$here/tests/match/level1.script"
# One helicopter on the road at (15, 5) among the civilians: its zone is set 15 s after it is
# placed and the called civilians walk in.
helicopter="$here/tests/support/helicopter.script"

shot menu 0 2 0.05 "" "$(store menu)" &
shot city-day 1 40 0.1 "$work/start.script" "$(store day gen_OtherTime=1)" &
shot city-night 1 40 0.1 "$work/start.script" "$(store night gen_OtherTime=3)" &
wait
# The air strike comes down at 46.5 s among the zombies on the roads the soldiers hold.
shot firefight 1 47.5 0.05 "$match" "$(store fight)" &
shot evacuation 1 26 0.05 "$helicopter" "$(store evacuation)" &
# 180 s of match after the start at 12 s, then the panel with the score.
shot end-panel 1 196 0.25 "$match" "$(store end)" &
wait
for name in menu city-day city-night firefight evacuation end-panel; do
  [[ -s "$out/$name.png" ]] || { echo "screenshots: $name.png is missing" >&2; exit 1; }
done
