#!/usr/bin/env python3
"""Writes data/levels/menu.json, the main menu, from the layout below.

The menu is a few hundred widgets; laying them out by hand in JSON is where mistakes hide, so
the rows and columns are computed here. Run it from anywhere after changing the layout:
    python3 tests/menu/tools/make_menu_level.py
"""
import json
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
OUT = os.path.join(ROOT, "data", "levels", "menu.json")

CAPTION = "#cfd8e3"
VALUE = "#ffffff"
ACCENT = "#ffd24a"
# Nearly opaque: the backdrop behind a panel must not show through its controls.
PANEL = [0.04, 0.06, 0.09, 0.95]
BUTTON = "#3b4d63"
BUTTON_HOT = "#8a2f2f"


def widget(amin, amax, pivot, pos, size):
    return {"class": "Widget", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def top_left(x, y, w, h):
    return widget((0, 1), (0, 1), (0, 1), (x, -y), (w, h))


def stretch():
    return widget((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))


def obj(name, components, children=None, oid=None, active=None):
    o = {"name": name, "components": components}
    if oid:
        o["id"] = oid
    if active is not None:
        o["active"] = active
    if children:
        o["children"] = children
    return o


def lang(ru, en):
    return {"class": "UITextLanguage", "_Text": {"LangRU": ru, "LangEN": en}}


def label(name, x, y, w, h, ru, en, size=26, color=CAPTION, align="middleLeft", bold=False, oid=None):
    # The text in the data is the Russian one; the menu's Language rewrites it at once anyway.
    return obj(name, [top_left(x, y, w, h),
                      {"class": "Text", "text": ru, "fontSize": size, "alignment": align, "color": color,
                       "bold": bold, "raycastTarget": False},
                      lang(ru, en)], oid=oid)


def value_label(name, x, y, w, h, oid, size=26, align="middleRight"):
    return obj(name, [top_left(x, y, w, h),
                      {"class": "Text", "text": "0", "fontSize": size, "alignment": align, "color": VALUE,
                       "bold": True, "raycastTarget": False}], oid=oid)


def call(method, arg=None, target="menu", cls="MenuButtons"):
    c = {"target": {"ref": target}, "class": cls, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def click_sound():
    return call("PlayAudio1", 0)


def button(name, x, y, w, h, ru, en, calls, color=BUTTON, oid=None, size=28):
    return obj(name, [top_left(x, y, w, h),
                      {"class": "Image", "color": color},
                      {"class": "Button", "onClick": [click_sound()] + calls}],
               [obj("Label", [stretch(),
                              {"class": "Text", "text": ru, "fontSize": size, "alignment": "middleCenter",
                               "color": VALUE, "bold": True, "raycastTarget": False},
                              lang(ru, en)])], oid=oid)


def slider(name, x, y, w, h, lo, hi, start, oid):
    return obj(name, [top_left(x, y, w, h),
                      {"class": "Image", "color": "#26323f"},
                      {"class": "Slider", "minValue": lo, "maxValue": hi, "value": start, "wholeNumbers": True,
                       "onValueChanged": [call("UpdateUI")]}], oid=oid)


def dropdown(name, x, y, w, h, options_ru, options_en, start, calls, oid, localised=True):
    comps = [top_left(x, y, w, h),
             {"class": "Image", "color": "#26323f"},
             {"class": "Dropdown", "options": options_ru, "value": start, "onValueChanged": calls}]
    if localised:
        comps.append(lang("\n".join(options_ru), "\n".join(options_en)))
    return obj(name, comps, oid=oid)


# ---------------------------------------------------------------- statistics and main buttons

def stats_panel():
    rows = [("Сыграно игр", "Games played", "textGames"),
            ("Очки", "Points", "textPoints"),
            ("Спасено жителей", "Civilians saved", "textSaved"),
            ("Убито зомби", "Zombies killed", "textKilled")]
    children = [label("Caption", 24, 16, 472, 44, "За всё время", "Lifetime totals", size=30, color=ACCENT, bold=True)]
    for i, (ru, en, oid) in enumerate(rows):
        y = 70 + i * 50
        children.append(label("Caption" + oid, 24, y, 330, 44, ru, en))
        children.append(value_label(oid[0].upper() + oid[1:], 350, y, 146, 44, oid))
    return obj("StatsPanel", [top_left(40, 150, 520, 290), {"class": "Panel", "color": PANEL}], children)


def main_buttons():
    x, w, h, gap = 40, 520, 78, 18
    y0 = 470
    items = [
        ("ButtonStart", "Начать игру", "Start game", [call("LoadLevel", 1)], "#2f7a45", None),
        ("ButtonRandom", "Случайные настройки", "Random settings", [call("RandomSettings")], BUTTON, None),
        ("ButtonSettings", "Настройки", "Settings", [call("SwitchSettingsPanel")], BUTTON, "buttonSettings"),
        ("ButtonClearProgress", "Сбросить прогресс", "Clear progress",
         [call("Show", target="confirmPanel", cls="MenuPanel")], BUTTON_HOT, None),
        ("ButtonQuit", "Выход", "Quit", [call("QuitGame")], BUTTON, None),
    ]
    out = []
    for i, (name, ru, en, calls, color, oid) in enumerate(items):
        out.append(button(name, x, y0 + i * (h + gap), w, h, ru, en, calls, color=color, oid=oid))
    return out


# ---------------------------------------------------------------- generator controls

# Slider ranges: (caption ru, caption en, min, max, start). The stored value is the slider's
# (plus 2 border cells for the size, times 10 for civilians and zombies).
SLIDERS = [
    ("SliderLevelSizeX", "TextLevelSizeX", "Ширина карты", "Map width", 4, 16, 10),
    ("SliderLevelSizeY", "TextLevelSizeY", "Высота карты", "Map height", 4, 16, 10),
    ("SliderRoadsValue", "TextRoadsValue", "Дороги", "Roads", 1, 16, 8),
    ("SliderHumans", "TextHuman", "Жители", "Civilians", 2, 15, 10),
    ("SliderZombies", "TextZombies", "Зомби", "Zombies", 1, 15, 10),
    ("SliderZombieSpawners", "TextZombieSpawners", "Логова зомби", "Zombie spawners", 1, 10, 6),
    ("SliderFog", "TextFog", "Туман", "Fog", 0, 30, 0),
]

UNITS = [  # roster order
    ("Вертолёт", "Helicopter"), ("Солдаты", "Soldiers"), ("Снайперы", "Snipers"), ("Броневик", "Armoured car"),
    ("Химзащита", "Hazard squad"), ("Мины", "Mines"), ("C4", "C4"), ("Авиаудар", "Air strike"),
    ("Артиллерия", "Artillery"),
]


def generator_panel():
    px, py, pw, ph = 620, 150, 1260, 610
    children = [label("Title", 30, 16, 600, 48, "Настройки карты", "Map settings", size=32, color=ACCENT, bold=True)]
    # Left column: sliders.
    for i, (sname, tname, ru, en, lo, hi, start) in enumerate(SLIDERS):
        y = 84 + i * 70
        children.append(label("Caption" + sname, 30, y, 230, 50, ru, en))
        children.append(slider(sname, 270, y + 13, 230, 24, lo, hi, start, sname))
        children.append(value_label(tname, 510, y, 90, 50, tname))
    # Right column: dropdowns.
    drops = [
        ("LocationType", "Местность", "Location", ["Город", "Лес", "Ферма"], ["City", "Woodland", "Farmland"], 0),
        ("WeatherType", "Погода", "Weather", ["Ясно", "Дождь"], ["Clear", "Rain"], 0),
        ("TimeType", "Время суток", "Time of day", ["Утро", "День", "Вечер", "Ночь"],
         ["Morning", "Day", "Evening", "Night"], 1),
    ]
    # Each list opens downwards by its own height; the rows are spaced so that no open list
    # covers the next row's header... except that it lies above everything while open.
    for i, (name, ru, en, ops_ru, ops_en, start) in enumerate(drops):
        y = 84 + i * 70
        children.append(label("Caption" + name, 660, y, 230, 50, ru, en))
        children.append(dropdown(name, 900, y + 3, 320, 44, ops_ru, ops_en, start, [call("UpdateUI")], name))
    # Units: a counter and a 3 x 3 grid of toggles in roster order.
    children.append(label("CaptionUnits", 660, 300, 360, 50, "Доступные отряды", "Available units", size=28,
                          color=ACCENT, bold=True))
    children.append(value_label("TextUnitsCount", 1060, 300, 160, 50, "TextUnitsCount", size=28))
    for i, (ru, en) in enumerate(UNITS):
        col, row = i % 3, i // 3
        x, y = 660 + col * 190, 364 + row * 64
        children.append(obj("Toggle" + str(i), [top_left(x, y, 180, 52),
                                                 {"class": "Toggle", "isOn": i != 8,
                                                  "onValueChanged": [click_sound(), call("UpdateUI")]}],
                            [obj("Label", [widget((0, 0), (1, 1), (0.5, 0.5), (22, 0), (-44, 0)),
                                           {"class": "Text", "text": ru, "fontSize": 22,
                                            "alignment": "middleLeft", "color": VALUE, "raycastTarget": False},
                                           lang(ru, en)])],
                            oid="toggle" + str(i)))
    return obj("GeneratorPanel", [top_left(px, py, pw, ph), {"class": "Panel", "color": PANEL}], children)


# ---------------------------------------------------------------- settings, confirmation, hint

# The settings and the confirmation take the place of the map settings while they are shown,
# covering that panel exactly, so no control of it peeks out from under them.
GEN_RECT = (620, 150, 1260, 610)


def toggle(name, x, y, w, h, ru, en, on, calls, oid):
    return obj(name, [top_left(x, y, w, h), {"class": "Toggle", "isOn": on, "onValueChanged": [click_sound()] + calls}],
               [obj("Label", [widget((0, 0), (1, 1), (0.5, 0.5), (22, 0), (-44, 0)),
                              {"class": "Text", "text": ru, "fontSize": 24, "alignment": "middleLeft", "color": VALUE,
                               "raycastTarget": False},
                              lang(ru, en)])], oid=oid)


# The player's own settings: sound on the left like the map settings' sliders, the interface and
# the window on the right like their dropdowns. Volumes are in percent.
VOLUMES = [
    ("SliderMasterVolume", "TextMasterVolume", "Громкость", "Master volume", 100),
    ("SliderMusicVolume", "TextMusicVolume", "Музыка", "Music", 70),
    ("SliderEffectsVolume", "TextEffectsVolume", "Эффекты", "Effects", 100),
]
WINDOW_SIZES = [[1280, 720], [1600, 900], [1920, 1080], [2560, 1440]]


def settings_panel():
    children = [label("Title", 30, 16, 540, 48, "Настройки", "Settings", size=32, color=ACCENT, bold=True),
                label("CaptionSound", 30, 84, 540, 50, "Звук", "Sound", size=28, color=ACCENT, bold=True)]
    for i, (sname, tname, ru, en, start) in enumerate(VOLUMES):
        y = 154 + i * 70
        children.append(label("Caption" + sname, 30, y, 230, 50, ru, en))
        children.append(obj(sname, [top_left(270, y + 13, 230, 24),
                                    {"class": "Image", "color": "#26323f"},
                                    {"class": "Slider", "minValue": 0, "maxValue": 100, "value": start,
                                     "wholeNumbers": True,
                                     "onValueChanged": [call("ApplyVolumes", cls="MenuPlayerSettings")]}], oid=sname))
        children.append(value_label(tname, 510, y, 90, 50, tname))
    children += [
        label("CaptionInterface", 660, 84, 560, 50, "Экран", "Display", size=28, color=ACCENT, bold=True),
        label("CaptionLanguage", 660, 154, 230, 50, "Язык", "Language"),
        dropdown("SettingsLanguage", 900, 157, 320, 44, ["Русский", "English"], ["Русский", "English"], 1,
                 [call("SetLanguage")], "SettingsLanguage", localised=False),
        label("CaptionQuality", 660, 224, 230, 50, "Графика", "Graphics"),
        dropdown("SettingsQuality", 900, 227, 320, 44, ["Низкое", "Среднее", "Высокое"], ["Low", "Medium", "High"],
                 2, [call("SetQuality")], "SettingsQuality"),
        label("CaptionWindowSize", 660, 294, 230, 50, "Размер окна", "Window size"),
        # The options are written by MenuPlayerSettings from its windowSizes.
        dropdown("DropdownWindowSize", 900, 297, 320, 44, [], [], 0,
                 [call("ApplyWindowSize", cls="MenuPlayerSettings")], "DropdownWindowSize", localised=False),
        toggle("ToggleFullscreen", 660, 364, 400, 52, "Во весь экран", "Fullscreen", False,
               [call("ApplyFullscreen", cls="MenuPlayerSettings")], "ToggleFullscreen"),
        button("ButtonClose", 30, 510, 280, 64, "Закрыть", "Close", [call("SwitchSettingsPanel")]),
    ]
    return obj("PanelSettings", [top_left(*GEN_RECT),
                                 {"class": "Panel", "color": [0.03, 0.04, 0.06, 1.0]}], children,
               oid="PanelSettings", active=False)


def player_settings_component():
    ref = lambda i: {"ref": i}
    c = {"class": "MenuPlayerSettings"}
    for sname, tname, *_ in VOLUMES:
        c[sname] = ref(sname)
        c[tname] = ref(tname)
    c.update({"ToggleFullscreen": ref("ToggleFullscreen"), "DropdownWindowSize": ref("DropdownWindowSize"),
              "windowSizes": WINDOW_SIZES})
    return c


def confirm_panel():
    children = [
        label("Question", 130, 150, 1000, 110, "Удалить весь прогресс и все настройки?",
              "Delete all progress and settings?", size=32, color=VALUE, align="middleCenter"),
        button("ButtonYes", 320, 330, 280, 70, "Удалить", "Delete",
               [call("ClearProgress"), call("Hide", target="confirmPanel", cls="MenuPanel")], color=BUTTON_HOT),
        button("ButtonNo", 660, 330, 280, 70, "Отмена", "Cancel",
               [call("Hide", target="confirmPanel", cls="MenuPanel")]),
    ]
    return obj("ConfirmPanel", [top_left(*GEN_RECT),
                                {"class": "Panel", "color": [0.08, 0.03, 0.03, 1.0]}, {"class": "MenuPanel"}],
               children, oid="confirmPanel", active=False)


def hint():
    close_clip = {"name": "Close", "length": 0.35, "loop": False,
                  "tracks": [{"path": "", "property": "scale", "times": [0, 0.35],
                              "values": [[1, 1, 1], [0.01, 0.01, 1]]}],
                  "events": [{"time": 0.35, "method": "HideHint"}]}
    idle_clip = {"name": "Idle", "length": 2.0, "loop": True,
                 "tracks": [{"path": "", "property": "scale", "times": [0, 1, 2],
                             "values": [[1, 1, 1], [1.03, 1.03, 1], [1, 1, 1]]}]}
    return obj("Hint", [widget((1, 0), (1, 0), (1, 0), (-40, 40), (560, 120)),
                        {"class": "Panel", "color": [0.12, 0.2, 0.3, 0.92]},
                        {"class": "Animator", "clips": [idle_clip, close_clip], "defaultClip": "Idle",
                         "transitions": [{"trigger": "Close", "clip": "Close"}]},
                        # It watches the release itself: the interface's pointer-up goes to where the
                        # press began, and the hint must close on a release over it.
                        {"class": "UIHint"}],
               [label("Text", 20, 10, 520, 100,
                      "Подсказка: перетаскивайте карту, чтобы осмотреться; щипок или колесо мыши меняют масштаб. Нажмите, чтобы закрыть.",
                      "Hint: drag the map to look around; pinch or scroll to zoom. Tap to close.",
                      size=22, color=VALUE)], oid="hint")


# ---------------------------------------------------------------- backdrops

def clip_play(tracks, length=20.0):
    return {"name": "Play", "length": length, "loop": True, "tracks": tracks}


def backdrop_city():
    # Dusk over a skyline: the towers rise out of the ground and a low sun swells and sinks.
    # The sun sits low in the gap under the map settings, behind the towers, where no panel covers it.
    kids = [obj("Sun", [widget((0.5, 0.17), (0.5, 0.17), (0.5, 0.5), (0, 0), (240, 240)),
                        {"class": "Image", "sprite": "circle", "color": "#ff9a3c", "raycastTarget": False}])]
    heights = [260, 420, 330, 520, 380, 300, 460, 350, 280, 410, 240, 500]
    tracks = [{"path": "Sun", "property": "scale", "times": [0, 10, 20],
               "values": [[0.8, 0.8, 1], [1.15, 1.15, 1], [0.8, 0.8, 1]]}]
    for i, h in enumerate(heights):
        name = "Tower" + str(i)
        kids.append(obj(name, [widget((i / 12.0, 0), ((i + 1) / 12.0, 0), (0.5, 0), (0, 0), (-14, h)),
                               {"class": "Panel", "color": [0.08 + 0.01 * (i % 3), 0.07, 0.1, 1.0],
                                "raycastTarget": False}]))
        t0 = (i % 4) * 1.5
        tracks.append({"path": name, "property": "scale", "times": [0, t0 + 0.01, t0 + 4, 20],
                       "values": [[1, 0.2, 1], [1, 0.2, 1], [1, 1, 1], [1, 1, 1]]})
    return obj("BackdropCity", [stretch(), {"class": "Panel", "color": "#5a2f3c", "raycastTarget": False},
                                {"class": "Animator", "clips": [clip_play(tracks)], "defaultClip": "Play",
                                 "transitions": [{"trigger": "Reset", "clip": "Play"}]}], kids, oid="backdropCity")


def backdrop_night():
    # Night in the woods: a pale moon, and eyes among the trees that open and close.
    # The moon hangs in the strip of sky over the map settings, above the tree tops.
    kids = [obj("Moon", [widget((0.82, 0.93), (0.82, 0.93), (0.5, 0.5), (0, 0), (120, 120)),
                         {"class": "Image", "sprite": "circle", "color": "#e8ecf2", "raycastTarget": False}])]
    tracks = [{"path": "Moon", "property": "scale", "times": [0, 20], "values": [[0.9, 0.9, 1], [1.1, 1.1, 1]]}]
    for i in range(14):
        name = "Tree" + str(i)
        h = 300 + (i * 97) % 260
        kids.append(obj(name, [widget((i / 14.0, 0), ((i + 1) / 14.0, 0), (0.5, 0), (0, 0), (-30, h)),
                               {"class": "Panel", "color": [0.03, 0.08, 0.06, 1.0], "raycastTarget": False}]))
        tracks.append({"path": name, "property": "scale", "times": [0, 5 + i % 5, 20],
                       "values": [[1, 1, 1], [1.06, 1.02, 1], [1, 1, 1]]})
    for i in range(6):
        name = "Eyes" + str(i)
        kids.append(obj(name, [widget((0.08 + i * 0.16, 0.1 + 0.05 * (i % 3)), (0.08 + i * 0.16, 0.1 + 0.05 * (i % 3)),
                                      (0.5, 0.5), (0, 0), (60, 14)),
                               {"class": "Image", "sprite": "dot", "color": "#ff3030", "raycastTarget": False}]))
        t0 = 2.0 + i * 2.7
        tracks.append({"path": name, "property": "scale", "times": [0, t0, t0 + 0.3, t0 + 2.5, t0 + 2.8, 20],
                       "values": [[1, 0, 1], [1, 0, 1], [1, 1, 1], [1, 1, 1], [1, 0, 1], [1, 0, 1]]})
    return obj("BackdropNight", [stretch(), {"class": "Panel", "color": "#0b1526", "raycastTarget": False},
                                 {"class": "Animator", "clips": [clip_play(tracks)], "defaultClip": "Play",
                                  "transitions": [{"trigger": "Reset", "clip": "Play"}]}], kids, oid="backdropNight")


# ---------------------------------------------------------------- the level

def menu_buttons_component():
    ref = lambda i: {"ref": i}
    c = {"class": "MenuButtons",
         "TextTotalGamesPlayed": ref("textGames"), "TextTotalGamePoints": ref("textPoints"),
         "TextTotalHumansSaved": ref("textSaved"), "TextTotalZombiesKilled": ref("textKilled"),
         "ButtonSettings": ref("buttonSettings"), "PanelSettings": ref("PanelSettings"),
         "SettingsLanguage": ref("SettingsLanguage"), "SettingsQuality": ref("SettingsQuality")}
    for sname, tname, *_ in SLIDERS:
        c[sname] = ref(sname)
        c[tname] = ref(tname)
    c.update({"LocationType": ref("LocationType"), "WeatherType": ref("WeatherType"), "TimeType": ref("TimeType"),
              "unitsSelect": [ref("toggle" + str(i)) for i in range(len(UNITS))],
              "TextUnitsCount": ref("TextUnitsCount"),
              "ColorTextUnitsCount": ["#ffffff", "#ff5a4a"],
              "audioSource": ref("menu"), "AudioClips": ["click", "start_signal"],
              "language": ref("menu")})
    return c


def level():
    canvas_children = [
        obj("Backdrops", [stretch()], [backdrop_city(), backdrop_night()]),
        label("Title", 40, 30, 1200, 90, "ПОСЛЕДНИЕ УЛИЦЫ", "LAST STREETS", size=64, color=ACCENT, bold=True),
        stats_panel(),
        *main_buttons(),
        generator_panel(),
        hint(),
        settings_panel(),
        confirm_panel(),
    ]
    return {
        "name": "Main menu",
        "objects": [
            # First, so that every label already speaks the chosen language when the rest starts.
            obj("Menu", [{"class": "Language"}, {"class": "AudioSource", "volume": 1.0}], oid="menu"),
            obj("Main Camera", [{"class": "Camera", "backgroundColor": "#0b1526"}]),
            obj("MenuCanvas", [{"class": "Canvas", "sortingOrder": 0}, stretch()], canvas_children),
            obj("Backdrop", [{"class": "MenuBackGround",
                              "backgrounds": [{"ref": "backdropCity"}, {"ref": "backdropNight"}],
                              "currentBackgrount": 0}]),
        ],
    }


def main():
    lv = level()
    # MenuButtons goes on the Menu object, after Language: referenced by id "menu".
    lv["objects"][0]["components"].append(menu_buttons_component())
    lv["objects"][0]["components"].append(player_settings_component())
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(lv, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
