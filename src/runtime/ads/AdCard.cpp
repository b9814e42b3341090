/*
 * Builds the advert card's widget tree and hands a press of its close button to the service that
 * asked for it. Build makes a root that holds the canvas and the AdCard component, a backdrop
 * below it, and the labels and the button below the backdrop. The component keeps a pointer to the
 * service, and Close goes through it.
 */
#include "runtime/ads/AdCard.h"

#include "runtime/ads/AdvertisingService.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Panel.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Widget.h"

namespace ls {

// The button in Build names this method by string, so both spellings of "Close" must match.
LS_CLASS(AdCard) { c.Method<&AdCard::Close>("Close"); }

namespace {

// Above every canvas a level is likely to have.
constexpr int32_t kCardSortingOrder = 10000;

// Anchors are fractions of the parent, and a zero size fills the span between them: anchors from
// 0.55 to 0.8 take a quarter of the parent's height.
Widget* Place(GameObject* o, const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& position,
              const Vec2& size) {
    auto* w = o->AddComponent<Widget>();
    w->anchorMin = anchorMin;
    w->anchorMax = anchorMax;
    w->pivot = pivot;
    w->anchoredPosition = position;
    w->sizeDelta = size;
    return w;
}

Text* Label(Scene& scene, GameObject* parent, const std::string& name, const std::string& text, int32_t size,
            const Vec2& anchorMin, const Vec2& anchorMax) {
    GameObject* o = scene.CreateObject(name, parent);
    Place(o, anchorMin, anchorMax, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAlignment::middleCenter;
    t->color = Vec4(1.0f);
    t->bold = true;
    return t;
}

}  // namespace

ObjectRef AdCard::Build(Scene& scene, AdvertisingService& service) {
    Scene::Construction scope(scene);
    GameObject* root = scene.CreateObject("AdCard");
    root->AddComponent<Canvas>()->sortingOrder = kCardSortingOrder;
    Place(root, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    auto* card = root->AddComponent<AdCard>();
    card->service_ = &service;

    // The whole screen: it catches every tap, so nothing under the card is pressed by mistake.
    GameObject* backdrop = scene.CreateObject("AdCardBackdrop", root);
    Place(backdrop, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    backdrop->AddComponent<Panel>()->color = Vec4(0.05f, 0.06f, 0.09f, 0.94f);

    Label(scene, backdrop, "AdCardTitle", "LAST STREETS", 96, {0.0f, 0.55f}, {1.0f, 0.8f});
    Label(scene, backdrop, "AdCardText", "The city still needs you. Every street counts.", 40, {0.0f, 0.4f}, {1.0f, 0.55f});

    GameObject* close = scene.CreateObject("AdCardClose", backdrop);
    // Anchors and pivot all sit in the top right corner, so the button covers 40 to 160 units in
    // from the right and top edges.
    Place(close, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-40.0f, -40.0f}, {120.0f, 120.0f});
    close->AddComponent<Image>()->color = Vec4(0.75f, 0.2f, 0.2f, 1.0f);
    close->AddComponent<Button>()->onClick.Add(root, "Close", std::string("AdCard"));
    Label(scene, close, "AdCardCloseLabel", "X", 64, {0.0f, 0.0f}, {1.0f, 1.0f});
    return root->ref();
}

// The tree stays up until the service's next sync, so the button is not destroyed inside its own
// click.
void AdCard::Close() {
    if (service_) service_->CloseCard();
}

}  // namespace ls
