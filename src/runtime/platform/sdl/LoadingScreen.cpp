/*
 * Builds a small interface once in a private scene and afterwards only changes its texts and bar.
 * The constructor creates the widgets and keeps pointers to the four parts that vary. Set writes
 * new progress into them, and Draw passes the scene to the caller's renderer. Set draws nothing
 * itself, so a change shows only after the next Draw.
 */
#include "runtime/platform/sdl/LoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "runtime/gfx/FrameRenderer.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/Widget.h"

namespace ls {
namespace {

// The menu's colours: night blue, the title's amber, the captions' grey.
const Vec4 kBackground(0.043f, 0.082f, 0.149f, 1.0f);
const Vec4 kAccent(1.0f, 0.824f, 0.290f, 1.0f);
const Vec4 kCaption(0.812f, 0.847f, 0.890f, 1.0f);
const Vec4 kTrack(0.149f, 0.196f, 0.247f, 1.0f);

// Gives every widget a centred pivot, so the position refers to its middle. Equal anchors pin it
// to one point of the parent with the given size; anchors 0 and 1 with a zero size make it span
// the parent, as the background and the bar's fill do.
GameObject* AddWidget(Scene& scene, const char* name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                      Vec2 size) {
    GameObject* o = scene.CreateObject(name, parent);
    auto* w = o->AddComponent<Widget>();
    w->anchorMin = anchorMin;
    w->anchorMax = anchorMax;
    w->pivot = Vec2(0.5f);
    w->anchoredPosition = position;
    w->sizeDelta = size;
    return o;
}

Text* AddText(Scene& scene, const char* name, GameObject* parent, Vec2 position, Vec2 size, int fontSize, bool bold,
              const Vec4& color) {
    // Texts are all anchored to the middle of the parent, so their positions are offsets from the
    // screen's centre whatever the window's size.
    GameObject* o = AddWidget(scene, name, parent, Vec2(0.5f), Vec2(0.5f), position, size);
    auto* t = o->AddComponent<Text>();
    t->fontSize = fontSize;
    t->bold = bold;
    t->color = color;
    t->alignment = TextAlignment::middleCenter;
    return t;
}

}  // namespace

LoadingScreen::LoadingScreen() : scene_(std::make_unique<Scene>()) {
    Scene& s = *scene_;
    UiSystem::Of(s);
    GameObject* canvas = s.CreateObject("LoadingCanvas");
    canvas->AddComponent<Canvas>();
    GameObject* back = AddWidget(s, "Background", canvas, Vec2(0.0f), Vec2(1.0f), Vec2(0.0f), Vec2(0.0f));
    back->AddComponent<Image>()->color = kBackground;
    title_ = AddText(s, "Title", canvas, Vec2(0.0f, 140.0f), Vec2(1400.0f, 110.0f), 72, true, kAccent);
    caption_ = AddText(s, "Caption", canvas, Vec2(0.0f, 20.0f), Vec2(1400.0f, 60.0f), 34, false, kCaption);
    GameObject* track = AddWidget(s, "Track", canvas, Vec2(0.5f), Vec2(0.5f), Vec2(0.0f, -60.0f), Vec2(900.0f, 30.0f));
    track->AddComponent<Image>()->color = kTrack;
    // A child of the track, so it follows the track's place and size; progress changes the fill
    // amount and never the widget's size.
    GameObject* bar = AddWidget(s, "Fill", track, Vec2(0.0f), Vec2(1.0f), Vec2(0.0f), Vec2(0.0f));
    fill_ = bar->AddComponent<Image>();
    fill_->color = kAccent;
    fill_->fillMethod = FillMethod::horizontal;
    fill_->fillOrigin = 0;
    percent_ = AddText(s, "Percent", canvas, Vec2(0.0f, -120.0f), Vec2(400.0f, 50.0f), 30, true, kCaption);
    // Comes last because Set writes through all four kept pointers, which must be assigned by
    // then.
    Set(0.0f, true, false);
}

// Defined here, where Scene is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::Set(float fraction, bool english, bool menu) {
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    title_->SetText(english ? "LAST STREETS" : "ПОСЛЕДНИЕ УЛИЦЫ");
    if (menu) caption_->SetText(english ? "Loading…" : "Загрузка…");
    else caption_->SetText(english ? "Building the city and its streets…" : "Строим город и его улицы…");
    fill_->SetFillAmount(f);
    // Rounded down, so 0.999 reads 99% and 100% appears only when the clamped fraction reaches 1.
    percent_->SetText(std::to_string(static_cast<int>(std::floor(f * 100.0f))) + "%");
}

void LoadingScreen::Draw(FrameRenderer& renderer, int width, int height, int quality) {
    // A width or height of 0 is raised to 1, here and in the draw call below, so the layout and
    // the picture agree on the size.
    scene_->SetScreenSize(std::max(width, 1), std::max(height, 1));
    QualitySettings::Of(*scene_).SetLevel(quality);
    renderer.Draw(*scene_, std::max(width, 1), std::max(height, 1), 0.0f, "");
}

}  // namespace ls
