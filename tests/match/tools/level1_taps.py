#!/usr/bin/env python3
"""Helps write level1.script: from a headless dump of level 1 it prints the generated map (roads,
blocks, civilians, spawners) and turns world points into taps on the 1920 x 1080 canvas, for the
camera rig where the dump left it (the far view, no pan).

    laststreets --headless --level 1 --seed 11 --frames 600 --dump /tmp/l1.json --settings /tmp/l1.db
    python3 tests/match/tools/level1_taps.py /tmp/l1.json [x,y,z ...]
"""
import json
import math
import sys

W, H = 1920, 1080


def camera(dump):
    for o in dump["objects"]:
        if o["name"] == "Main Camera":
            cam = next(c for c in o["components"] if c["class"] == "Camera")
            return o["position"], cam.get("fieldOfView", 60.0)
    raise SystemExit("no Main Camera in the dump")


def to_canvas(p, cam_pos, fov, pitch=55.0):
    # The rig's camera only pitches: local = inverse(rotation) * (p - position).
    d = [p[i] - cam_pos[i] for i in range(3)]
    a = math.radians(pitch)
    # rotation about x by +pitch maps local (x, y, z) to (x, y cos - z sin, y sin + z cos)
    lx = d[0]
    ly = d[1] * math.cos(a) + d[2] * math.sin(a)
    lz = -d[1] * math.sin(a) + d[2] * math.cos(a)
    t = math.tan(math.radians(fov) / 2)
    nx, ny = lx / (lz * t * W / H), ly / (lz * t)
    return round((nx + 1) / 2 * W), round(H - (ny + 1) / 2 * H)


def main():
    dump = json.load(open(sys.argv[1]))
    pos, fov = camera(dump)
    gen = next(c for o in dump["objects"] for c in o["components"] if c["class"] == "GameMapGenerator")
    m = gen["map"]
    w, h, size = m["width"], m["height"], gen["chunkSize"]
    print(f"map {w} x {h}, camera at {pos}")
    for y in reversed(range(h)):
        print(f"{size * (y - h // 2):6.0f} " + "".join("#" if m["chunkType"][x][y] else "." for x in range(w)))
    print("       " + "".join(str(x % 10) for x in range(w)), " x = 10 * (col -", w // 2, ")")
    for o in dump["objects"]:
        if o["name"] in ("Civilian", "ZombieSpawner", "Zombie") and o["parent"] is None:
            p = o["position"]
            print(f"{o['name']:14s} ({p[0]:7.2f} {p[2]:7.2f})  tap {to_canvas(p, pos, fov)}")
    for a in sys.argv[2:]:
        p = [float(v) for v in a.split(",")]
        print(f"world {a} -> tap {to_canvas(p, pos, fov)[0]} {to_canvas(p, pos, fov)[1]}")


if __name__ == "__main__":
    main()
