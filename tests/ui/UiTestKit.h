#pragma once
// A scene with an interface system, a canvas and a probe, and pointer helpers that drive whole frames.
#include <string>
#include <vector>

#include "UiProbe.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/Widget.h"

namespace ls::test {

struct UiScene {
    Scene scene;
    UiSystem& ui = UiSystem::Of(scene);
    std::vector<std::string> errors;
    GameObject* canvas = nullptr;
    UiProbe* probe = nullptr;

    UiScene() {
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
        canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        probe = scene.CreateObject("Probe")->AddComponent<UiProbe>();
    }

    // A widget in reference pixels: anchors, pivot, anchored position and size.
    GameObject* AddWidget(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                          Vec2 position, Vec2 size) {
        GameObject* o = scene.CreateObject(name, parent ? parent : canvas);
        auto* w = o->AddComponent<Widget>();
        w->anchorMin = anchorMin;
        w->anchorMax = anchorMax;
        w->pivot = pivot;
        w->anchoredPosition = position;
        w->sizeDelta = size;
        return o;
    }
    // Centred on its parent, `size` reference pixels, moved by `position`.
    GameObject* AddCentered(const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
        return AddWidget(name, parent, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), position, size);
    }

    void Frame() {
        scene.RunFrame(1.0f / 60.0f);
        scene.EndFrame();
        scene.input().BeginFrame();
    }
    void Move(Vec2 p) {
        scene.input().SetMousePosition(p);
        Frame();
    }
    void Down(Vec2 p) {
        scene.input().SetMousePosition(p);
        scene.input().PressMouse();
        Frame();
    }
    void Up(Vec2 p) {
        scene.input().SetMousePosition(p);
        scene.input().ReleaseMouse();
        Frame();
    }
    void Click(Vec2 p) {
        Down(p);
        Up(p);
    }
};

}  // namespace ls::test
