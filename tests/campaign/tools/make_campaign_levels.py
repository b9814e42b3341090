#!/usr/bin/env python3
"""Writes the campaign's levels after level 1 from one table (CAMPAIGN below):

    data/levels/<name>.json          the match: controller, roster, intro card, start horde
    data/levels/<name>-world.json    the city: sun, rain, generator, lighting and ambience
    data/templates/campaign/*.json   helicopter and spawner variants the levels' numbers ask for
                                     (beside the other templates, which tools copy as one folder)

and the level list in data/levels/index.json. Level 1 and the shared parts (the match interface,
the camera rig) are read, never written: the roster's buttons and the generator's chunk sets come
from level1.json and world-objects.json, so a change there reaches every level on the next run.

    python3 tests/campaign/tools/make_campaign_levels.py

Campaign levels build their own city whatever the menu last stored: the generator runs with
debugMode (the store is not read and the level's own saving goal stands), and the lighting and
ambience with useStoredSettings off. The menu's unit toggles still apply, as on level 1.
"""
import copy
import json
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
LEVELS = os.path.join(ROOT, "data", "levels")
TEMPLATES = os.path.join(ROOT, "data", "templates")

# Time of day: 0 morning, 1 day, 2 evening, 3 night (the lighting presets of world-objects.json).
# Chunk sets: 0 city, 1 woodland, 2 farmland.
CAMPAIGN = [
    {
        "file": "night-city",
        "title": ("Уровень 2: Ночная смена", "Level 2: Night shift"),
        "goal": ("Ночь, туман. Спасите {goal} жителей за {time}.",
                 "Night and fog. Save {goal} civilians in {time}."),
        "chunkSet": 0, "size": 14, "roads": 9, "humans": 110, "spawners": 6,
        "light": 3, "weather": 0, "fog": 10,
        "time": 200, "goalCount": 30,
        "helicopter": {"capacity": 40, "radius": 50},
        "spawner": {"time": 6.0, "max": 6},
        "horde": 0,
        "units": {"Soldier": 4, "Snipers": 2},
    },
    {
        "file": "rain-woods",
        "title": ("Уровень 3: Лес под дождём", "Level 3: Woodland in the rain"),
        "goal": ("Дождь в лесу. Спасите {goal} жителей за {time}.",
                 "Rain over the woods. Save {goal} civilians in {time}."),
        "chunkSet": 1, "size": 14, "roads": 9, "humans": 110, "spawners": 6,
        "light": 0, "weather": 1, "fog": 6,
        "time": 200, "goalCount": 30,
        "helicopter": {"capacity": 40, "radius": 50},
        "spawner": {"time": 6.0, "max": 6},
        "horde": 0,
        "units": {},
    },
    {
        "file": "farmland",
        "title": ("Уровень 4: Фермы", "Level 4: Farmland"),
        "goal": ("Люки на каждой дороге. Спасите {goal} жителей за {time}.",
                 "Spawners on every road. Save {goal} civilians in {time}."),
        "chunkSet": 2, "size": 14, "roads": 10, "humans": 120, "spawners": 16,
        "light": 1, "weather": 0, "fog": 0,
        "time": 200, "goalCount": 25,
        "helicopter": {"capacity": 40, "radius": 50},
        "spawner": {"time": 8.0, "max": 4},
        "horde": 0,
        "units": {"Mines": 5, "C4": 5},
    },
    {
        "file": "big-city",
        "title": ("Уровень 5: Большой город", "Level 5: The big city"),
        "goal": ("Город 20 на 20 кварталов. Спасите {goal} жителей за {time}.",
                 "A city of 20 by 20 blocks. Save {goal} civilians in {time}."),
        "chunkSet": 0, "size": 20, "roads": 14, "humans": 220, "spawners": 12,
        "light": 1, "weather": 0, "fog": 0,
        "time": 300, "goalCount": 45,
        "helicopter": {"capacity": 40, "radius": 60},
        "spawner": {"time": 6.0, "max": 6},
        "horde": 0,
        "units": {"Soldier": 5, "Snipers": 3, "Hummer": 2},
    },
    {
        "file": "last-stand",
        "title": ("Уровень 6: Последний рубеж", "Level 6: Last stand"),
        "goal": ("Орда уже в городе. Спасите {goal} жителей за {time}.",
                 "The horde is already in town. Save {goal} civilians in {time}."),
        "chunkSet": 0, "size": 12, "roads": 8, "humans": 100, "spawners": 10,
        "light": 2, "weather": 1, "fog": 4,
        "time": 180, "goalCount": 25,
        "helicopter": {"capacity": 40, "radius": 50},
        "spawner": {"time": 5.0, "max": 8},
        "horde": 20,
        "units": {"Soldier": 4, "Mines": 4},
    },
]

# Level 1's numbers (its city comes from the menu, so only the roster, the start horde and the
# generator's spawner template and count are the level's): tuned with bench/balance_bench so the
# "sensible" autoplay strategy wins 60-80% of seeds. The spawner count matches the menu slider's
# start value, so a fresh store plays as a first visit of the menu does.
LEVEL1 = {
    "helicopter": {"capacity": 40, "radius": 60},
    "spawner": {"time": 10.0, "max": 4},
    "spawners": 6,
    "horde": 1,
    "units": {"Soldier": 4},
}

HELICOPTER = "templates/support/Helicopter.json"
SPAWNER = "templates/population/ZombieSpawner.json"


def read(name):
    with open(os.path.join(LEVELS, name), encoding="utf-8") as f:
        return json.load(f)


def write(name, doc, folder=LEVELS):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def minutes(seconds, lang):
    m, s = divmod(int(seconds), 60)
    if lang == 0:
        return f"{m} мин {s} с" if s else f"{m} мин"
    return f"{m} min {s} s" if s else f"{m} minutes"


def component(obj, cls):
    return next(c for c in obj["components"] if c["class"] == cls)


def helicopter_variant(h):
    name = f"campaign/helicopter-{h['capacity']}-{h['radius']}.json"
    write(name, {"name": "Helicopter", "template": HELICOPTER,
                 "set": [{"class": "UnitHelicopter", "HeliCargoHumansMax": h["capacity"],
                          "HeliEvacDistanse": float(h["radius"])}]}, TEMPLATES)
    return "templates/" + name


def spawner_variant(s):
    name = f"campaign/spawner-{s['time']:g}-{s['max']}.json"
    write(name, {"name": "ZombieSpawner", "template": SPAWNER,
                 "set": [{"class": "Spawner", "SpawnerTime": s["time"], "SpawnerMax": s["max"]}]}, TEMPLATES)
    return "templates/" + name


def text_widget(name, pos, size, font, colour, bold, texts):
    return {"name": name, "components": [
        {"class": "Widget", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
         "anchoredPosition": list(pos), "sizeDelta": list(size)},
        {"class": "Text", "text": texts[1], "fontSize": font, "alignment": "middleCenter", "color": colour,
         "bold": bold, "raycastTarget": False},
        {"class": "UITextLanguage", "_Text": {"LangRU": texts[0], "LangEN": texts[1]}},
    ]}


def intro_card(title, goal):
    """The level's name and goal at the top of the screen until the start. Nothing on it catches
    the pointer: the map under it stays open to placing units."""
    return {
        "id": "introCard",
        "name": "LevelIntroCard",
        "components": [
            {"class": "Canvas", "sortingOrder": -1},
            {"class": "Widget", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
             "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
        ],
        "children": [{
            "name": "Card",
            "components": [
                {"class": "Widget", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                 "anchoredPosition": [0, -16], "sizeDelta": [1000, 132]},
                {"class": "Panel", "color": [0.05, 0.08, 0.12, 0.72], "raycastTarget": False},
            ],
            "children": [
                text_widget("Title", (0, -10), (-40, 56), 38, "#ffe066", True, title),
                text_widget("Goal", (0, -72), (-40, 44), 26, "#ffffff", False, goal),
            ],
        }],
    }


def world_part(level, generator, environment, sun, rain, spawner):
    gen = copy.deepcopy(generator)
    g = component(gen, "GameMapGenerator")
    g.update({"mapRoadIterations": level["roads"], "currentChunkSet": level["chunkSet"],
              "map": {"height": level["size"], "width": level["size"], "roadChunkCount": 0},
              "humansValue": level["humans"], "zombiesValue": level["humans"],
              "zombieSpawnersMax": level["spawners"], "zombieSpawnerPrefab": spawner,
              # The store is the menu's, for level 1; this level keeps its own city and goal.
              "debugMode": True})
    env = copy.deepcopy(environment)
    o = component(env, "GameMapOther")
    o.update({"currentSceneLightType": level["light"], "currentWeather": level["weather"],
              "fogDensity": level["fog"], "useStoredSettings": False})
    a = component(env, "GameAudioController")
    a.update({"time": level["light"], "level": level["chunkSet"], "useStoredSettings": False})
    return {"name": level["title"][1] + ": the city (generator defaults, lighting and ambience)",
            "objects": [copy.deepcopy(sun), copy.deepcopy(rain), gen, env]}


def horde_set(horde, count):
    # Only the count is the campaign's: the rest of the spawner's overrides (its spread) stay
    # as level 1 has them.
    entry = {"class": "GroupSpawner"}
    for old in horde["children"][0].get("set", []):
        if old.get("class") == "GroupSpawner":
            entry.update(old)
    entry["SpawnValue"] = count
    return [entry]


def match_level(level, controller, cursor, horde, helicopter):
    ctl = copy.deepcopy(controller)
    gc = component(ctl, "GameController")
    gc.update({"RoundTime": level["time"], "GameForTime": True, "EndGameWhenNoCivilians": False,
               "HumanSaveGoal": level["goalCount"]})
    gc["Sound_ambient"] = "ambient_city_night" if level["light"] >= 2 else "ambient_city_day"
    units = component(ctl, "UnitController")
    for u in units["GameUnits"]:
        if u["Unit_name"] == "Helicopter":
            u["Unit_prefab"] = [helicopter]
        if u["Unit_name"] in level["units"]:
            u["Unit_max_value"] = level["units"][u["Unit_name"]]
    fill = {"goal": level["goalCount"]}
    goal = tuple(level["goal"][i].format(time=minutes(level["time"], i), **fill) for i in (0, 1))
    objects = [copy.deepcopy(cursor), ctl, intro_card(level["title"], goal)]
    if level["horde"] > 0:
        h = copy.deepcopy(horde)
        h["children"][0]["set"] = horde_set(horde, level["horde"])
        objects.append(h)
    return {"name": level["title"][1],
            "parts": [f"levels/{level['file']}-world.json", "levels/level1-camera.json", "levels/match-hud.json",
                      "levels/placement-preview.json"],
            "objects": objects}


def tune_level1(level1, world):
    for o in level1["objects"]:
        if o["name"] == "HordeRoad":
            o["children"][0]["set"] = horde_set(o, LEVEL1["horde"])
        if o["name"] == "GameController":
            for u in component(o, "UnitController")["GameUnits"]:
                if u["Unit_name"] == "Helicopter":
                    u["Unit_prefab"] = [helicopter_variant(LEVEL1["helicopter"])]
                if u["Unit_name"] in LEVEL1["units"]:
                    u["Unit_max_value"] = LEVEL1["units"][u["Unit_name"]]
    for o in world["objects"]:
        if o["name"] == "MapGenerator":
            g = component(o, "GameMapGenerator")
            g["zombieSpawnerPrefab"] = spawner_variant(LEVEL1["spawner"])
            g["zombieSpawnersMax"] = LEVEL1["spawners"]


def main():
    level1 = read("level1.json")
    world = read("world-objects.json")
    tune_level1(level1, world)
    write("level1.json", level1)
    write("world-objects.json", world)
    by_name = {o["name"]: o for o in level1["objects"]}
    world_by_name = {o["name"]: o for o in world["objects"]}
    controller = by_name["GameController"]
    for cls in ("LastCivilianWatch", "CampaignProgress", "LevelIntro"):
        if not any(c["class"] == cls for c in controller["components"]):
            raise SystemExit(f"level1.json: the controller has no {cls}; the levels copy it from there")
    names = ["levels/menu.json", "levels/level1.json"]
    for level in CAMPAIGN:
        spawner = spawner_variant(level["spawner"])
        helicopter = helicopter_variant(level["helicopter"])
        write(f"{level['file']}-world.json",
              world_part(level, world_by_name["MapGenerator"], world_by_name["Environment"],
                         world_by_name["Sun"], world_by_name["Rain"], spawner))
        write(f"{level['file']}.json",
              match_level(level, controller, by_name["Cursor"], by_name["HordeRoad"], helicopter))
        names.append(f"levels/{level['file']}.json")
    index = read("index.json")
    index["levels"] = names
    with open(os.path.join(LEVELS, "index.json"), "w", encoding="utf-8") as f:
        json.dump(index, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
