#include "camera/Minimap.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraMapBounds.h"
#include "command/UnitController.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/ShapeList.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/Widget.h"
#include "world/GameMapGenerator.h"

namespace ls {

LS_CLASS(Minimap) {
    c.Field("rig", &Minimap::rig);
    c.Field("cam", &Minimap::cam);
    c.Field("RefreshInterval", &Minimap::RefreshInterval);
    c.Field("DotGrid", &Minimap::DotGrid);
    c.Field("CivilianColor", &Minimap::CivilianColor);
    c.Field("ZombieColor", &Minimap::ZombieColor);
    c.Field("UnitColor", &Minimap::UnitColor);
    c.Field("ViewColor", &Minimap::ViewColor);
    c.Field("Civilians", &Minimap::Civilians);
    c.Field("Zombies", &Minimap::Zombies);
    c.Field("Units", &Minimap::Units);
}

namespace {

// The city's own colours, muted so the dots stand out.
const Vec4 kBorder{0.19f, 0.27f, 0.17f, 1.0f};  // the wooded edge
const Vec4 kRoad{0.36f, 0.37f, 0.40f, 1.0f};
const Vec4 kGround{0.29f, 0.40f, 0.24f, 1.0f};
const Vec4 kWater{0.22f, 0.40f, 0.60f, 1.0f};
const Vec4 kRoof{0.62f, 0.57f, 0.50f, 1.0f};

// About this many city samples a side (up to 4 a cell on a small map, 1 a cell on one wider
// than this): the city is sampled once, with one ray each.
constexpr int kBackgroundSamples = 96;
constexpr float kSampleHeight = 300.0f;

}  // namespace

void Minimap::Start() {
    shapes_ = GetComponent<ShapeList>();
    if (!shapes_) scene().log().Error("Minimap on \"" + gameObject().name() + "\": the object has no ShapeList to draw on");
    DotGrid = std::clamp(DotGrid, 8, 256);
}

bool Minimap::BuildBackground() {
    const GameMapGenerator* gen = scene().FindFirst<GameMapGenerator>(true);
    if (!gen) {
        scene().log().Warning("Minimap: no generated map in this level; the minimap stays empty");
        noMap_ = true;
        return false;
    }
    // Not built yet: the generator starts in no fixed order with the rest of the level.
    if (gen->map.width <= 0 || gen->map.height <= 0 || gen->map.chunkIsPlaced.empty()) return false;
    const Map& map = gen->map;
    const float half = 0.5f * gen->chunkSize;
    const Vec3 first = gen->CellCentre(0, 0);
    const Vec3 last = gen->CellCentre(map.width - 1, map.height - 1);
    const Vec2 lo(first.x - half, first.z - half), hi(last.x + half, last.z + half);
    shownSide_ = std::max(std::max(hi.x - lo.x, hi.y - lo.y), 1e-3f);
    // A map that is not square sits in the middle of the square widget.
    shownMin_ = 0.5f * (lo + hi) - Vec2(0.5f * shownSide_);

    const int cells = std::max(map.width, map.height);
    const int perCell = std::clamp(kBackgroundSamples / std::max(cells, 1), 1, 4);
    const int nx = map.width * perCell, nz = map.height * perCell;
    const float step = gen->chunkSize / static_cast<float>(perCell);
    PhysicsWorld& physics = PhysicsWorld::Of(scene());
    auto sample = [&](int ix, int iz) -> Vec4 {
        const int cx = ix / perCell, cz = iz / perCell;
        const float x = lo.x + (static_cast<float>(ix) + 0.5f) * step;
        const float z = lo.y + (static_cast<float>(iz) + 0.5f) * step;
        RaycastHit hit;
        const Ray ray{Vec3(x, kSampleHeight, z), Vec3(0.0f, -1.0f, 0.0f)};
        if (physics.Raycast(ray, hit, 2.0f * kSampleHeight) && hit.gameObject) {
            const std::string& tag = hit.gameObject->tag();
            if (tag == "Water") return kWater;
            if (tag == "RoofTop") {
                // Taller blocks lighter, so the skyline reads on the map.
                const float lift = std::clamp(hit.point.y / 40.0f, 0.0f, 1.0f);
                return Vec4(glm::mix(Vec3(kRoof) * 0.8f, Vec3(kRoof) * 1.25f, lift), 1.0f);
            }
        }
        if (map.IsBorder(cx, cz)) return kBorder;
        return map.chunkType[static_cast<size_t>(cx)][static_cast<size_t>(cz)] == 1 ? kRoad : kGround;
    };
    shapes_->Clear();
    const float cell = step / shownSide_;
    const Vec2 origin = (lo - shownMin_) / shownSide_;
    // One rectangle per run of one colour along a row: a few hundred for a whole city.
    for (int iz = 0; iz < nz; ++iz) {
        int runStart = 0;
        Vec4 runColor = sample(0, iz);
        for (int ix = 1; ix <= nx; ++ix) {
            const Vec4 c = ix < nx ? sample(ix, iz) : Vec4(-1.0f);
            if (ix < nx && c == runColor) continue;
            ShapeList::Rect r;
            r.min = origin + Vec2(static_cast<float>(runStart), static_cast<float>(iz)) * cell;
            r.max = origin + Vec2(static_cast<float>(ix), static_cast<float>(iz + 1)) * cell;
            r.color = runColor;
            shapes_->rects.push_back(r);
            runStart = ix;
            runColor = c;
        }
    }
    backgroundRects_ = shapes_->rects.size();
    return true;
}

Vec2 Minimap::ToMap(const Vec3& world) const {
    return (Vec2(world.x, world.z) - shownMin_) / shownSide_;
}

Vec2 Minimap::GroundAt(const Vec2& screenPx) const {
    const Widget* w = GetComponent<Widget>();
    if (!w) return shownMin_ + Vec2(0.5f * shownSide_);
    const UiRect r = w->ScreenRect();
    Vec2 f((screenPx - r.min) / glm::max(r.size, Vec2(1.0f)));
    f = glm::clamp(f, Vec2(0.0f), Vec2(1.0f));
    return shownMin_ + f * shownSide_;
}

void Minimap::MoveViewTo(const Vec2& ground) {
    GameObject* r = rig.get();
    if (!r || !std::isfinite(ground.x) || !std::isfinite(ground.y)) return;
    auto* bounds = r->GetComponent<CameraMapBounds>();
    Vec2 ahead(0.0f);
    Vec3 centre;
    if (bounds && bounds->ViewCentre(centre)) ahead = Vec2(centre.x - r->position().x, centre.z - r->position().z);
    r->SetPosition(Vec3(ground.x - ahead.x, r->position().y, ground.y - ahead.y));
    if (bounds) bounds->KeepInside();
}

void Minimap::Refresh() {
    if (!shapes_ || !built_) return;
    shapes_->rects.resize(backgroundRects_);
    const auto grid = static_cast<size_t>(DotGrid);
    bins_.assign(grid * grid, 0);
    Civilians = Zombies = Units = 0;
    const float g = static_cast<float>(DotGrid);
    auto bin = [&](const ObjectRef& ref, uint8_t kind, int32_t& count) {
        const GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) return;
        ++count;
        const Vec2 f = ToMap(o->position());
        if (!(f.x >= 0.0f && f.x < 1.0f && f.y >= 0.0f && f.y < 1.0f)) return;
        uint8_t& b = bins_[static_cast<size_t>(f.y * g) * grid + static_cast<size_t>(f.x * g)];
        b = std::max(b, kind);
    };
    std::vector<Vec2> units;
    if (const UnitController* uc = scene().FindFirst<UnitController>()) {
        for (const ObjectRef& h : uc->Humans) bin(h, 1, Civilians);
        for (const ObjectRef& z : uc->Zombies) bin(z, 2, Zombies);
        // Few: drawn on their own, larger, above everything else.
        for (const auto* list : {&uc->Soldiers, &uc->Snipers, &uc->Hummers}) {
            for (const ObjectRef& u : *list) {
                const GameObject* o = u.get();
                if (!o || !o->activeInHierarchy()) continue;
                ++Units;
                units.push_back(ToMap(o->position()));
            }
        }
    }
    const float cell = 1.0f / g;
    // A dot a little larger than its bin, so a lone civilian still shows at a small widget size.
    const float pad = 0.25f * cell;
    for (size_t i = 0; i < bins_.size(); ++i) {
        if (!bins_[i]) continue;
        ShapeList::Rect r;
        r.min = Vec2(static_cast<float>(i % grid), static_cast<float>(i / grid)) * cell - Vec2(pad);
        r.max = r.min + Vec2(cell + 2.0f * pad);
        r.color = bins_[i] == 2 ? ZombieColor : CivilianColor;
        shapes_->rects.push_back(r);
    }
    for (const Vec2& u : units) {
        ShapeList::Rect r;
        r.min = u - Vec2(1.5f * cell);
        r.max = u + Vec2(1.5f * cell);
        r.color = UnitColor;
        shapes_->rects.push_back(r);
    }
    ++shapes_->version;
}

void Minimap::DrawView() {
    shapes_->lines.clear();
    const Camera* c = cam.get();
    if (!c) return;
    const float w = static_cast<float>(scene().screenWidth()), h = static_cast<float>(scene().screenHeight());
    const Vec2 corners[4] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    Vec2 onMap[4];
    for (int i = 0; i < 4; ++i) {
        const Ray ray = c->ScreenPointToRay(corners[i]);
        // A corner above the horizon: where the ray would be at the far plane, laid on the ground.
        float t = c->farClipPlane;
        if (ray.direction.y < -1e-4f && ray.origin.y > 0.0f) t = std::min(t, -ray.origin.y / ray.direction.y);
        onMap[i] = ToMap(ray.origin + ray.direction * t);
    }
    auto line = [&](const Vec2& a, const Vec2& b) {
        ShapeList::Line l;
        l.a = a;
        l.b = b;
        l.color = ViewColor;
        l.width = 2.0f;
        shapes_->lines.push_back(l);
    };
    for (int i = 0; i < 4; ++i) line(onMap[i], onMap[(i + 1) % 4]);
    // The middle of the view, where a tap would put it: on a small map the outline of a wide
    // view runs outside the map and only this shows.
    const Ray middle = c->ScreenPointToRay(Vec2(0.5f * w, 0.5f * h));
    if (middle.direction.y < -1e-4f && middle.origin.y > 0.0f) {
        const Vec2 m = ToMap(middle.origin + middle.direction * (-middle.origin.y / middle.direction.y));
        const float k = 0.025f;
        line(m - Vec2(k, 0.0f), m + Vec2(k, 0.0f));
        line(m - Vec2(0.0f, k), m + Vec2(0.0f, k));
    }
}

void Minimap::HandlePointer() {
    const Input& in = scene().input();
    Vec2 at;
    bool down, held;
    if (in.touchCount() > 0) {
        const Touch& t = in.GetTouch(0);
        at = t.position;
        down = t.phase == TouchPhase::Began;
        held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    } else {
        at = in.mousePosition();
        down = in.GetMouseButtonDown();
        held = in.GetMouseButton() || down;
    }
    // Only a press that begins on the map moves the view; one that began on the city and
    // slid over the map stays the city's drag.
    if (down) dragging_ = UiSystem::Of(scene()).Raycast(at) == &gameObject();
    if (dragging_ && held) MoveViewTo(GroundAt(at));
    if (!held) dragging_ = false;
}

void Minimap::Update() {
    if (!shapes_ || noMap_) return;
    if (!built_) {
        built_ = BuildBackground();
        if (!built_) return;
        Refresh();
    }
    HandlePointer();
    sinceRefresh_ += scene().time().unscaledDeltaTime;
    if (sinceRefresh_ >= RefreshInterval) {
        sinceRefresh_ = 0.0f;
        Refresh();
    }
    DrawView();
}

}  // namespace ls
