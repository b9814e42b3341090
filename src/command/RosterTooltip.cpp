/*
 * Each frame finds the roster button under the pointer, measures how long it has stayed the same,
 * and shows a panel for it once the mouse or finger delay has passed. The body joins the kind's
 * own text with a line chosen by RosterStatus, and is rebuilt on each frame ShowFor runs, so
 * counts and seconds stay current. `candidate_` and `waited_` hold the wait, and `shownUnit` holds
 * the entry on show, with -1 for none.
 */
#include "command/RosterTooltip.h"

#include <algorithm>

#include "command/UnitController.h"
#include "menu/Language.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/Widget.h"

namespace ls {

LS_CLASS(RosterTooltip) {
    c.Field("unitController", &RosterTooltip::unitController);
    c.Field("tooltip", &RosterTooltip::tooltip);
    c.Field("tooltipTitle", &RosterTooltip::tooltipTitle);
    c.Field("tooltipText", &RosterTooltip::tooltipText);
    c.Field("tips", &RosterTooltip::tips);
    c.Field("hoverDelay", &RosterTooltip::hoverDelay);
    c.Field("longPressTime", &RosterTooltip::longPressTime);
    c.Field("marginLeft", &RosterTooltip::marginLeft);
    c.Field("marginRight", &RosterTooltip::marginRight);
    c.Field("textReady", &RosterTooltip::textReady);
    c.Field("textLeft", &RosterTooltip::textLeft);
    c.Field("textAfterStart", &RosterTooltip::textAfterStart);
    c.Field("textBeforeStartOnly", &RosterTooltip::textBeforeStartOnly);
    c.Field("textLimit", &RosterTooltip::textLimit);
    c.Field("textRecharging", &RosterTooltip::textRecharging);
    c.Field("textUsed", &RosterTooltip::textUsed);
    c.Field("textNoneLeft", &RosterTooltip::textNoneLeft);
    c.Field("textMatchOver", &RosterTooltip::textMatchOver);
    c.Field("shownUnit", &RosterTooltip::shownUnit);
}

namespace {

// 2 picks LangEN and every other number LangRU, so there is always a text to return.
const std::string& Pick(const StringLang& s, int32_t language) { return language == 2 ? s.LangEN : s.LangRU; }

// Works on its own copy, so the stored text keeps its placeholder for the next call. A text
// without the key comes back unchanged.
std::string Fill(std::string text, const std::string& key, int32_t value) {
    const std::string v = std::to_string(value);
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + v.size()))
        text.replace(at, key.size(), v);
    return text;
}

}  // namespace

void RosterTooltip::Awake() {
    if (!unitController) unitController = scene().FindFirst<UnitController>(true);
    Hide();
}

int32_t RosterTooltip::CurrentLanguage(const Scene& scene) {
    // A Language object wins unless its value is 0, which counts as unset; next comes the stored
    // setting, then 2. With 0 in the scene and 1 in the store the result is 1.
    if (const Language* language = scene.FindFirst<Language>(true); language && language->GameLanguage != 0)
        return language->GameLanguage;
    const SettingsStore* store = scene.store();
    return store && store->HasKey("GameLanguage") ? store->GetInt("GameLanguage") : 2;
}

const RosterTip* RosterTooltip::TipFor(int32_t index) const {
    const UnitController* units = unitController.get();
    if (!units || index < 0 || static_cast<size_t>(index) >= units->GameUnits.size()) return nullptr;
    const std::string& name = units->GameUnits[static_cast<size_t>(index)].Unit_name;
    // Matched by name rather than by index, so `tips` may be in another order than the roster or
    // lack some kinds. With duplicate names the first is used. The pointer leads into `tips` and
    // holds only while that list is unchanged.
    for (const RosterTip& tip : tips)
        if (tip.Unit_name == name) return &tip;
    return nullptr;
}

std::string RosterTooltip::TitleFor(int32_t index, int32_t language) const {
    const RosterTip* tip = TipFor(index);
    return tip ? Pick(tip->title, language) : std::string();
}

std::string RosterTooltip::BodyFor(int32_t index, int32_t language) const {
    const RosterTip* tip = TipFor(index);
    const UnitController* units = unitController.get();
    // A non-null tip also proves that `index` is in range, which the GameUnits access below relies
    // on.
    if (!tip || !units) return {};
    const RosterStatus status = RosterStatus::Of(*units, index);
    const Unit& u = units->GameUnits[static_cast<size_t>(index)];
    using State = RosterStatus::State;
    std::string line;
    switch (status.state) {
        // An empty body is the signal on which ShowFor hides the panel.
        case State::Hidden: return {};
        case State::Ready: line = Pick(textReady, language); break;
        case State::Command: line = Pick(tip->command, language); break;
        case State::AfterStart: line = Pick(textAfterStart, language); break;
        case State::BeforeStartOnly: line = Pick(textBeforeStartOnly, language); break;
        case State::LimitReached: line = Fill(Pick(textLimit, language), "{max}", u.Unit_max_value); break;
        case State::Recharging: line = Fill(Pick(textRecharging, language), "{s}", status.rechargeSeconds); break;
        case State::Busy: line = Pick(tip->busy, language); break;
        case State::UsedUp: line = Pick(textUsed, language); break;
        case State::NoneLeft: line = Pick(textNoneLeft, language); break;
        case State::MatchOver: line = Pick(textMatchOver, language); break;
    }
    std::string body = Pick(tip->about, language);
    if (!line.empty()) body += "\n" + line;
    // The count is added only to Ready. LimitReached carries a `left` of 0 as well, but its own
    // line already names the maximum.
    if (status.left >= 0 && status.state == State::Ready) body += "\n" + Fill(Pick(textLeft, language), "{n}", status.left);
    return body;
}

int32_t RosterTooltip::EntryUnderPointer() const {
    const UnitController* units = unitController.get();
    const UiSystem* ui = scene().system<UiSystem>();
    if (!units || !ui) return -1;
    // The widget hit may be a child of the button, so the search climbs through the parents until
    // one is the button of an enabled entry.
    for (const GameObject* o = ui->WidgetUnderPointer(); o; o = o->parent()) {
        for (size_t i = 0; i < units->GameUnits.size(); ++i) {
            const Unit& u = units->GameUnits[i];
            const Button* button = u.Unit_button.get();
            if (u.Unit_enabled && button && &button->gameObject() == o) return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void RosterTooltip::Update() {
    const Input& in = scene().input();
    const bool touch = in.touchCount() > 0;
    // A finger lifted ends its long press; the mouse only has to rest.
    const bool fingerUp = touch && (in.GetTouch(0).phase == TouchPhase::Ended || in.GetTouch(0).phase == TouchPhase::Canceled);
    // The system moves the mouse along with a finger; where a finger left it, it is no hover
    // until the mouse itself moves (else every tap on a button would pop its tooltip).
    if (touch) {
        fingerLeftMouseAt_ = in.mousePosition();
        mouseLeftByFinger_ = true;
    } else if (mouseLeftByFinger_ && glm::distance(in.mousePosition(), fingerLeftMouseAt_) > 2.0f) {
        mouseLeftByFinger_ = false;
    }
    // -1 means no entry. It is forced in the frame the finger lifts and while the mouse still
    // rests where a finger left it.
    const int32_t entry = fingerUp || (!touch && mouseLeftByFinger_) ? -1 : EntryUnderPointer();
    if (entry != candidate_) {
        candidate_ = entry;
        waited_ = 0.0f;
    } else {
        // Unscaled time keeps the wait independent of the game's time scale.
        waited_ += time().unscaledDeltaTime;
    }
    const float delay = touch ? longPressTime : hoverDelay;
    // An entry already on show is refreshed without waiting again, even if the delay grows because
    // a finger takes over from the mouse.
    if (entry < 0) Hide();
    else if (waited_ >= delay || shownUnit == entry) ShowFor(entry);
}

void RosterTooltip::Hide() {
    shownUnit = -1;
    if (GameObject* o = tooltip.get()) o->SetActive(false);
}

void RosterTooltip::ShowFor(int32_t index) {
    const int32_t language = CurrentLanguage(scene());
    const std::string body = BodyFor(index, language);
    GameObject* panel = tooltip.get();
    if (body.empty() || !panel) {
        Hide();
        return;
    }
    shownUnit = index;
    if (Text* title = tooltipTitle.get()) title->SetText(TitleFor(index, language));
    if (Text* text = tooltipText.get()) text->SetText(body);
    panel->SetActive(true);
    // Over the button, kept inside the canvas (which is wider than 1920 on a wide screen).
    Widget* w = panel->GetComponent<Widget>();
    // `unitController` and the index need no test here: a non-empty body is possible only when
    // both are valid.
    const Button* button = unitController->GameUnits[static_cast<size_t>(index)].Unit_button.get();
    const Widget* bw = button ? button->GetComponent<Widget>() : nullptr;
    const Canvas* canvas = w ? w->canvas() : nullptr;
    // The panel is already visible at this point; without what the placement needs, it keeps its
    // last position. The scale test also guards the divisions below.
    if (!w || !bw || !canvas || canvas->scaleFactor() <= 0.0f) return;
    const float scale = canvas->scaleFactor();
    // Pixels divided by the scale give canvas units: a screen 2560 wide at scale 1.25 is 2048
    // units wide.
    const float canvasWidth = static_cast<float>(scene().screenWidth()) / scale;
    const float width = w->sizeDelta.x;
    const float centre = bw->ScreenRect().center().x / scale;
    // Centre 100, width 300 and a left margin of 20 give -50, which is clamped to 20. The inner
    // max is needed because std::clamp requires its lower bound not to exceed the upper, as it
    // would with a panel wider than the room between the margins.
    const float x = std::clamp(centre - width * 0.5f, marginLeft, std::max(marginLeft, canvasWidth - width - marginRight));
    // `x` is the panel's left edge while the position refers to its pivot: 20 with width 300 and
    // pivot 0.5 gives 170.
    w->anchoredPosition.x = x + width * w->pivot.x;
}

}  // namespace ls
