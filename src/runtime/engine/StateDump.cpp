/*
 * Gathers the state of a scene into one ordered JSON value, which Write saves as text. Each
 * behaviour's descriptor lists its fields, and each field writes itself with the help of DumpIds,
 * so that references appear as object ids and template paths instead of addresses.
 */
#include "runtime/engine/StateDump.h"

#include <fstream>

#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"

namespace ls {

namespace {

class DumpIds final : public DumpContext {
public:
    // A reference that leads to no object becomes null, so the field still shows up in the dump.
    OrderedJson ObjectId(const ObjectRef& ref) override {
        const GameObject* o = ref.get();
        return o ? OrderedJson(o->id()) : OrderedJson();
    }
    OrderedJson TemplateName(const Template* t) override { return t ? OrderedJson(t->path()) : OrderedJson(); }
};

OrderedJson Vec(const Vec3& v) { return OrderedJson::array({v.x, v.y, v.z}); }

}  // namespace

OrderedJson StateDump::Build(Scene& scene) {
    DumpIds ids;
    OrderedJson out;
    const Time& t = scene.time();
    out["frame"] = t.frameCount;
    out["time"] = t.time;
    out["unscaledTime"] = t.unscaledTime;
    out["timeScale"] = t.timeScale;
    out["level"] = scene.levelIndex();
    OrderedJson objects = OrderedJson::array();
    for (GameObject* o : scene.AllObjects()) {
        OrderedJson j;
        j["id"] = o->id();
        j["name"] = o->name();
        j["tag"] = o->tag();
        j["layer"] = o->layer();
        j["active"] = o->activeSelf();
        j["activeInHierarchy"] = o->activeInHierarchy();
        j["parent"] = o->parent() ? OrderedJson(o->parent()->id()) : OrderedJson();
        j["position"] = Vec(o->position());
        OrderedJson comps = OrderedJson::array();
        for (const auto& b : o->components()) {
            OrderedJson c;
            c["class"] = b->descriptor().name();
            c["enabled"] = b->enabled();
            // Fields sit beside "class" and "enabled" in the same JSON object, so a field
            // registered under either name would replace that entry.
            for (const auto& f : b->descriptor().fields()) c[f->name()] = f->Write(static_cast<const Behaviour*>(b.get()), ids);
            comps.push_back(std::move(c));
        }
        j["components"] = std::move(comps);
        objects.push_back(std::move(j));
    }
    out["objects"] = std::move(objects);
    // "store" is left out when the scene has no store, while a store without entries gives an
    // empty object.
    if (SettingsStore* store = scene.store()) {
        OrderedJson keys = OrderedJson::object();
        for (const auto& [key, value] : store->Entries()) keys[key] = value;
        out["store"] = std::move(keys);
    }
    return out;
}

bool StateDump::Write(Scene& scene, const std::string& path, std::string& error) {
    const std::string text = Build(scene).dump(1) + "\n";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    // Flushing here brings out write errors, such as a full disk, while they can still be
    // reported.
    if (!f || !(f << text) || !f.flush()) {
        error = path + ": the state dump cannot be written";
        return false;
    }
    return true;
}

}  // namespace ls
