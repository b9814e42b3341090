#!/usr/bin/env bash
# Plays level 1 headless and seeded, and prints what a player would read off the screen: the
# match's counters, the console's last line, the units on the map, the population and the
# lifetime totals in the settings store.
#   scripts/play-level1.sh [BUILD_DIR] [SECONDS...]           the player's script, tests/match/level1.script
#   scripts/play-level1.sh --outbreak SIZE [BUILD_DIR] [SECONDS...]
#                                                             a SIZE x SIZE city as if chosen in the menu,
#                                                             the match started at 1 s and no unit placed
# One summary per SECONDS (run time; default 200 for the script, 0.9 61 121 for the outbreak).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
size=""
if [[ "${1:-}" == "--outbreak" ]]; then size="$2"; shift 2; fi
build="${1:-$here/build/dev}"
[[ $# -gt 0 ]] && shift
bin="$build/src/laststreets"
[[ -x "$bin" ]] || { echo "play: no binary at $bin" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
script="$here/tests/match/level1.script" seed=11
if [[ -n "$size" ]]; then
  script="$work/start.script" seed=5
  echo "1.0 click StartButton" > "$script"
fi
times=("$@")
[[ ${#times[@]} -gt 0 ]] || { if [[ -n "$size" ]]; then times=(0.9 61 121); else times=(200); fi; }

for t in "${times[@]}"; do
  db="$work/settings-$t.db"
  if [[ -n "$size" ]]; then
    # A run of one frame creates the store; then the menu's two keys go in.
    "$bin" --headless --level 0 --frames 1 --settings "$db" >/dev/null
    python3 - "$db" "$size" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executemany("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)",
               [("gen_MapSizeWidth", int(sys.argv[2])), ("gen_MapSizeHeight", int(sys.argv[2]))])
db.commit()
PY
  fi
  "$bin" --headless --level 1 --seed "$seed" --seconds "$t" --script "$script" --dump "$work/dump.json" \
    --settings "$db" 2> "$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
  python3 - "$work/dump.json" "$t" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
def comp(cls):
    return next(c for o in d["objects"] for c in o["components"] if c["class"] == cls)
g, u, con, gen = comp("GameController"), comp("UnitController"), comp("GameConsole"), comp("GameMapGenerator")
top = lambda name: sum(1 for o in d["objects"] if o["parent"] is None and o["name"] == name)
print(f"--- {sys.argv[2]} s run time, {d['time']:.1f} s game time, time scale {d['timeScale']}")
print(f"city {gen['map']['width']} x {gen['map']['height']}, {gen['zombieSpawnersCurrent']} spawners;"
      f" started {g['GameStarted']}, over {g['GameOver']}, time left {g['RoundTime']:.1f}")
print(f"saved {g['HumanSaved']} of {g['HumanSaveGoal']}, zombies killed {g['ZombiesKilled']},"
      f" civilians killed {g['HumanKilled']}, score {g['currentScore']}")
print(f"civilians {top('Civilian')} (listed {len(u['Humans'])}), zombies {top('Zombie')} (listed {len(u['Zombies'])})")
print("placed: " + ", ".join(f"{x['Unit_name']} {len(x['Unit_object_list'])}" for x in u["GameUnits"]))
print(f"console: \"{con['lastMessage']}\"")
print("store: " + ", ".join(f"{k} {v}" for k, v in sorted(d["store"].items())))
PY
done
