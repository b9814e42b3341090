#!/usr/bin/env python3
"""Writes data/levels/level1-camera.json: the camera rig, the zoom toggle, the minimap and the
language behaviour of the playable level, as a level part (level1.json lists it under "parts").

    python3 tests/camera/tools/make_level1_camera.py
"""
import json
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
OUT = os.path.join(ROOT, "data", "levels", "level1-camera.json")


def widget(amin, amax, pivot, pos, size):
    return {"class": "Widget", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def part():
    rig = {
        "id": "cameraRig",
        "name": "CameraRig",
        # Far view height; CameraView holds it there (40 when zoomed in).
        "position": [0, 80, -56],
        "components": [
            # A wheel notch is 0.1 of the axis: 30 makes it 3 degrees, about 17 notches across
            # the zoom range (0.5 took a thousand).
            {"class": "CameraHandler", "PanSpeed": 20, "ZoomSpeedTouch": 0.1, "ZoomSpeedMouse": 30,
             # Replaced at start by CameraMapBounds from the generated city's size.
             "BoundsX": [-60, 60], "BoundsZ": [-116, 4],
             "ZoomBounds": [20, 70], "cam": {"ref": "mainCamera"}},
            {"class": "CameraView", "PositionXMax": 60, "PositionZMax": 4, "PositionXMin": -60, "PositionZMin": -116},
            {"class": "CameraMapBounds", "cam": {"ref": "mainCamera"}, "Margin": 5},
            # Arrows / WASD and the screen's edges pan, Q / E turn about the middle of the view.
            {"class": "CameraSteering", "cam": {"ref": "mainCamera"}, "KeySpeed": 0.8, "EdgeSpeed": 0.8,
             "EdgeWidth": 8, "TurnSpeed": 90},
        ],
        "children": [{
            "id": "mainCamera",
            "name": "Main Camera",
            "tag": "MainCamera",
            "rotation": [55, 0, 0],
            "components": [{"class": "Camera", "fieldOfView": 50, "farClipPlane": 500,
                            "backgroundColor": "#6f8fb0", "skyAmbientGain": 2.4}],
        }],
    }
    language = {"name": "Language", "components": [{"class": "Language"}]}
    zoom_button = {
        "name": "ZoomButton",
        "components": [
            widget((1, 0), (1, 0), (1, 0), (-16, 16), (200, 96)),
            {"class": "Image", "color": "#3b4d63"},
            {"class": "Button", "onClick": [
                {"target": {"ref": "cameraRig"}, "class": "CameraView", "method": "SetZoom"},
                {"target": {"ref": "controller"}, "class": "GameController", "method": "PlaySoundMenuButton"}]},
            # Taps on the button are not taps on the map.
            {"class": "PointerEvents",
             "onPointerEnter": [{"target": {"ref": "controller"}, "class": "UnitController",
                                 "method": "SetEnablePlacementUI", "arg": False}],
             "onPointerExit": [{"target": {"ref": "controller"}, "class": "UnitController",
                                "method": "SetEnablePlacementUI", "arg": True}]},
        ],
        "children": [{
            "name": "Label",
            "components": [
                widget((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0)),
                {"class": "Text", "text": "Zoom", "fontSize": 30, "alignment": "middleCenter", "color": "#ffffff",
                 "bold": True, "raycastTarget": False},
                {"class": "UITextLanguage", "_Text": {"LangRU": "Масштаб", "LangEN": "Zoom"}},
            ],
        }],
    }
    # Bottom right, above the zoom toggle: clear of the roster bar (up to 178 px from the bottom),
    # the info panel (top left) and the console under the pause button (down to 490 px from the top).
    no_placement = {"class": "PointerEvents",
                    "onPointerEnter": [{"target": {"ref": "controller"}, "class": "UnitController",
                                        "method": "SetEnablePlacementUI", "arg": False}],
                    "onPointerExit": [{"target": {"ref": "controller"}, "class": "UnitController",
                                       "method": "SetEnablePlacementUI", "arg": True}]}
    minimap_frame = {
        "name": "MinimapFrame",
        "components": [widget((1, 0), (1, 0), (1, 0), (-10, 186), (312, 312)), {"class": "Panel", "color": "#1b2029e6"}],
    }
    minimap = {
        "id": "minimap",
        "name": "Minimap",
        "components": [
            widget((1, 0), (1, 0), (1, 0), (-16, 192), (300, 300)),
            {"class": "ShapeList", "color": "#ffffff"},
            {"class": "Minimap", "rig": {"ref": "cameraRig"}, "cam": {"ref": "mainCamera"},
             "RefreshInterval": 0.25, "DotGrid": 96},
            no_placement,
        ],
    }
    controls = {
        "name": "CameraControls",
        # Under the level's HUD canvas (order 0): the pause menu's and the end panel's full-screen
        # shades then cover the toggle and take its taps, so the view cannot be zoomed behind them.
        "components": [{"class": "Canvas", "sortingOrder": -1}, widget((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))],
        "children": [zoom_button, minimap_frame, minimap],
    }
    return {"name": "Level 1: camera rig, zoom toggle, minimap and interface language", "objects": [rig, language, controls]}


def main():
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(part(), f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
