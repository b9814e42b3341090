/*
 * Builds scene objects from parsed JSON in two passes. BuildObject creates an object with its
 * components and children, records its id, and only queues the component fields; ReadFields then
 * works through the queue, when all ids are known and references can be resolved. path_ and
 * fileName_ follow the current position so that Fail can name it, and both are restored for each
 * queued entry. The ids and top-level objects belong to one reader: a level shares them with its
 * parts, while a template is read by a reader of its own.
 */
#include "runtime/data/FileReader.h"

#include <algorithm>

#include "runtime/data/DataLoader.h"
#include "runtime/scene/FieldTraits.h"
#include "runtime/scene/Scene.h"

namespace ls {

namespace {
const char* const kObjectKeys[] = {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
                                   "components", "children", "template", "set"};
// Bounds the recursion of BuildObject. Top-level objects have depth 0, so depth 64 is still
// accepted and 65 is refused.
constexpr int kMaxDepth = 64;
}  // namespace

FileReader::FileReader(DataLoader& loader, Scene& target, std::string fileName)
    : loader_(loader), target_(target), fileName_(std::move(fileName)) {}

// The escaping of JSON Pointer, which keeps a slash inside a key apart from the separators:
// "a/b~c" becomes "a~1b~0c".
std::string FileReader::Escape(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Joins the path pieces collected so far into a pointer such as "/objects/3/layer". With no piece
// on the path the error points at "/", the whole document.
void FileReader::Fail(const std::string& expectation) {
    std::string pointer;
    for (const auto& p : path_) pointer += p;
    if (pointer.empty()) pointer = "/";
    throw DataError(fileName_ + ": " + pointer + ": expected " + expectation);
}

// Creates or clones the object, applies its common settings, then adds components and finally
// children. If a check fails midway, the object stays in the scene until the caller aborts the
// construction, so a caller needs that handler around it.
GameObject* FileReader::BuildObject(const Json& j, GameObject* parent, int depth) {
    if (!j.is_object()) Fail("an object description (a JSON object)");
    if (depth > kMaxDepth) Fail("objects nested at most " + std::to_string(kMaxDepth) + " deep");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), it.key()) == std::end(kObjectKeys)) {
            PathScope scope(*this, it.key());
            Fail("one of id, name, tag, layer, active, position, rotation, scale, components, children, template, set");
        }
    }

    GameObject* o = nullptr;
    if (j.contains("template")) {
        PathScope scope(*this, std::string("template"));
        const Json& t = j["template"];
        if (!t.is_string()) Fail("the path of a template file");
        const std::string path = t.get<std::string>();
        // Must come before the load: the cache already holds a template that is being read, and
        // would return it unfinished.
        if (std::find(loader_.loading_.begin(), loader_.loading_.end(), path) != loader_.loading_.end())
            Fail("a template that does not contain an instance of itself (\"" + path + "\")");
        const Template* tpl = LoadTemplateChecked(path);
        // The clone is made first, so that the overrides in ReadCommon and "set" land on this
        // instance and not on the shared template.
        o = target_.Clone(*tpl->root(), parent);
        if (j.contains("components")) {
            PathScope c(*this, std::string("components"));
            Fail("\"set\" to change the template's components (an instance adds none of its own)");
        }
    } else {
        std::string name = "Object";
        if (j.contains("name")) {
            PathScope scope(*this, std::string("name"));
            if (!j["name"].is_string()) Fail("a text");
            name = j["name"].get<std::string>();
        }
        o = target_.CreateObject(name, parent);
    }
    // Only objects without a parent are kept here; {"path": ...} references start their search
    // from them.
    if (!parent) topLevel_.push_back(o);
    ReadCommon(j, *o);

    if (j.contains("id")) {
        PathScope scope(*this, std::string("id"));
        if (!j["id"].is_string() || j["id"].get<std::string>().empty()) Fail("a non-empty text");
        const std::string id = j["id"].get<std::string>();
        // A slash separates the id from the child path in a reference, so "a/b" as an id could
        // never be found.
        if (id.find('/') != std::string::npos) Fail("an id without '/'");
        // emplace leaves the first owner of the id in place and reports the duplicate, across the
        // level and its parts alike.
        if (!ids_.emplace(id, o).second) Fail("an id that no other object of this file has (\"" + id + "\" is taken)");
    }

    if (j.contains("components")) {
        PathScope scope(*this, std::string("components"));
        const Json& list = j["components"];
        if (!list.is_array()) Fail("a list of components");
        for (size_t i = 0; i < list.size(); ++i) {
            PathScope item(*this, i);
            const Json& c = list[i];
            if (!c.is_object()) Fail("a component: {\"class\": \"Name\", fields...}");
            if (!c.contains("class") || !c["class"].is_string()) {
                PathScope cls(*this, std::string("class"));
                Fail("the name of a class");
            }
            const std::string cls = c["class"].get<std::string>();
            const ClassDescriptor* d = ClassRegistry::Find(cls);
            // Create() gives null for a class that cannot be instantiated, which gets its own
            // message, apart from an unknown name.
            if (!d || !d->Create()) {
                PathScope clsScope(*this, std::string("class"));
                Fail(d ? "a class that can be created (\"" + cls + "\" is abstract)" : "a registered class (there is no class \"" + cls + "\")");
            }
            Behaviour* b = o->AddComponent(*d);
            // The fields wait, because a reference among them may name an object that is further
            // down the file.
            QueueFields(*b, c);
        }
    }
    // Changes components that are already there. For an instance these came with the clone; on a
    // plain object they are the ones just added above. Nothing new is added here, so a class the
    // object lacks is an error.
    if (j.contains("set")) {
        PathScope scope(*this, std::string("set"));
        const Json& list = j["set"];
        if (!list.is_array()) Fail("a list of {\"class\": \"Name\", fields...} for the instance's components");
        for (size_t i = 0; i < list.size(); ++i) {
            PathScope item(*this, i);
            const Json& c = list[i];
            if (!c.is_object() || !c.contains("class") || !c["class"].is_string()) Fail("{\"class\": \"Name\", fields...}");
            const std::string cls = c["class"].get<std::string>();
            const ClassDescriptor* d = ClassRegistry::Find(cls);
            Behaviour* b = d ? o->GetComponent(*d) : nullptr;
            if (!b) {
                PathScope clsScope(*this, std::string("class"));
                Fail("a class of a component on the instance's root (it has no \"" + cls + "\")");
            }
            QueueFields(*b, c);
        }
    }
    if (j.contains("children")) {
        PathScope scope(*this, std::string("children"));
        const Json& list = j["children"];
        if (!list.is_array()) Fail("a list of objects");
        for (size_t i = 0; i < list.size(); ++i) {
            PathScope item(*this, i);
            // Children go through the same code with this object as parent, so they may be
            // instances of templates themselves.
            BuildObject(list[i], o, depth + 1);
        }
    }
    return o;
}

// Settings shared by plain objects and instances. A key that is absent leaves the object's value
// as it is, so an instance keeps what its template gave it. The name is handled here for instances
// only, as a plain object received it when it was created.
void FileReader::ReadCommon(const Json& j, GameObject& o) {
    if (j.contains("name") && j.contains("template")) {
        PathScope scope(*this, std::string("name"));
        if (!j["name"].is_string()) Fail("a text");
        o.SetName(j["name"].get<std::string>());
    }
    if (j.contains("tag")) {
        PathScope scope(*this, std::string("tag"));
        if (!j["tag"].is_string() || j["tag"].get<std::string>().empty()) Fail("a tag (a non-empty text)");
        o.SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
        PathScope scope(*this, std::string("layer"));
        o.SetLayer(ResolveLayer(j["layer"]));
    }
    if (j.contains("position")) {
        PathScope scope(*this, std::string("position"));
        Vec3 p;
        FieldTraits<Vec3>::Read(j["position"], p, *this);
        o.SetLocalPosition(p);
    }
    if (j.contains("rotation")) {
        PathScope scope(*this, std::string("rotation"));
        Quat q;
        FieldTraits<Quat>::Read(j["rotation"], q, *this);
        o.SetLocalRotation(q);
    }
    if (j.contains("scale")) {
        PathScope scope(*this, std::string("scale"));
        Vec3 s;
        // A single number scales all three axes: 2 means (2, 2, 2).
        if (j["scale"].is_number()) {
            const float k = detail::ReadNumber(j["scale"], *this);
            s = Vec3(k);
        } else {
            FieldTraits<Vec3>::Read(j["scale"], s, *this);
        }
        o.SetLocalScale(s);
    }
    if (j.contains("active")) {
        PathScope scope(*this, std::string("active"));
        bool a = true;
        FieldTraits<bool>::Read(j["active"], a, *this);
        o.SetActive(a);
    }
}

// Path and file name are copied, because both will have moved on by the time the fields are read.
// The JSON is kept by pointer only, so the document must stay alive and unchanged until ReadFields
// has finished.
void FileReader::QueueFields(Behaviour& b, const Json& j) { pending_.push_back({&b, &j, path_, fileName_}); }

// Works in the order of queueing, so where two entries write the same field, the later one wins.
// Call it once, after the last BuildObject. A template named by a field is loaded during this
// loop, by another reader with its own queue and path.
void FileReader::ReadFields() {
    for (const PendingFields& p : pending_) {
        path_ = p.path;
        fileName_ = p.file;
        // The descriptor comes from the component itself, so the field names are looked up in its
        // actual class.
        const ClassDescriptor& d = p.component->descriptor();
        for (auto it = p.json->begin(); it != p.json->end(); ++it) {
            // "class" chose the component in the first pass and is no field, and "enabled" is
            // handled below without a field lookup.
            if (it.key() == "class") continue;
            PathScope scope(*this, it.key());
            if (it.key() == "enabled") {
                bool e = true;
                FieldTraits<bool>::Read(it.value(), e, *this);
                p.component->SetEnabled(e);
                continue;
            }
            const FieldInfo* f = d.FindField(it.key());
            if (!f) Fail("a field of " + d.name() + " (it has no field \"" + it.key() + "\")");
            f->Read(static_cast<Behaviour*>(p.component), it.value(), *this);
        }
    }
    path_.clear();
    pending_.clear();
}

// Splits at the first slash: "rig/Arm/Hand" looks up the id "rig" and then searches "Arm/Hand"
// below that object. Without a slash the whole text is the id. Null means that the id or the child
// was not found.
GameObject* FileReader::FindByRefText(const std::string& text) {
    const size_t slash = text.find('/');
    const std::string id = text.substr(0, slash);
    auto it = ids_.find(id);
    if (it == ids_.end()) return nullptr;
    if (slash == std::string::npos) return it->second;
    return it->second->Find(text.substr(slash + 1));
}

// Null in the JSON gives an empty reference and is no error. When both keys are present, "ref"
// decides and "path" is not looked at.
ObjectRef FileReader::ResolveObject(const Json& j) {
    if (j.is_null()) return {};
    if (!j.is_object() || (!j.contains("ref") && !j.contains("path")))
        Fail("a reference: {\"ref\": \"id\"}, {\"ref\": \"id/Child\"} or {\"path\": \"Top/Child\"}, or null");
    if (j.contains("ref")) {
        if (!j["ref"].is_string()) Fail("{\"ref\": \"id\"} with the id as a text");
        const std::string text = j["ref"].get<std::string>();
        GameObject* o = FindByRefText(text);
        if (!o) Fail("the id of an object in this file (there is no object \"" + text + "\")");
        return o->ref();
    }
    if (!j["path"].is_string()) Fail("{\"path\": \"Top/Child\"} with the path as a text");
    const std::string text = j["path"].get<std::string>();
    const size_t slash = text.find('/');
    const std::string top = text.substr(0, slash);
    // Top-level names may repeat, unlike ids. If the first object of that name has no such child,
    // the search goes on to the next one, and the first full match wins.
    for (GameObject* t : topLevel_) {
        if (t->name() != top) continue;
        GameObject* o = slash == std::string::npos ? t : t->Find(text.substr(slash + 1));
        if (o) return o->ref();
    }
    Fail("the path of an object in this file (nothing is at \"" + text + "\")");
}

// `cls` is the class the field asks for. "component" may narrow the search to a class that is a
// `cls`, but not to an unrelated one, so the result always fits the field.
Behaviour* FileReader::ResolveComponent(const Json& j, const ClassDescriptor& cls) {
    if (j.is_null()) return nullptr;
    ObjectRef ref = ResolveObject(j);
    const ClassDescriptor* want = &cls;
    if (j.contains("component")) {
        if (!j["component"].is_string()) Fail("\"component\": \"ClassName\"");
        want = ClassRegistry::Find(j["component"].get<std::string>());
        if (!want || !want->IsA(cls)) Fail("\"component\" naming a class that is a " + cls.name());
    }
    Behaviour* b = ref->GetComponent(*want);
    if (!b) Fail("an object with a " + want->name() + " (\"" + ref->name() + "\" has none)");
    return b;
}

// Null is a valid value and means no template. Unlike an instance, a reference to a template still
// being read is allowed, since only its address is needed here.
const Template* FileReader::ResolveTemplate(const Json& j) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) Fail("the path of a template file, or null");
    return LoadTemplateChecked(j.get<std::string>());
}

const Template* FileReader::LoadTemplateChecked(const std::string& path) {
    // A path that is unsafe or names no file is this file's error, so say where it was written.
    std::filesystem::path real;
    std::string why;
    if (!loader_.folder().Resolve(path, real, why)) Fail("a template file in the data folder (" + why + ")");
    return loader_.LoadTemplate(path);
}

// Looks in the scene being built, then in the loader's main scene. If both lack the name, the
// error lists the names the main scene knows for this kind, separated by commas.
const void* FileReader::ResolveAsset(std::type_index kind, const char* kindName, const std::string& name) {
    const void* a = target_.assets().Find(kind, name);
    if (a) return a;
    // Templates live in their own scene; assets belong to the game.
    if (&target_ != &loader_.scene_) a = loader_.scene_.assets().Find(kind, name);
    if (a) return a;
    std::string known;
    for (const auto& n : loader_.scene_.assets().Names(kind)) known += (known.empty() ? "" : ", ") + n;
    Fail(std::string(kindName) + " by name (there is no \"" + name + "\"" + (known.empty() ? "" : "; known: " + known) + ")");
}

// The number is checked in 64 bits before it is narrowed. Names are looked up in the loader's
// scene even while a template is read, because that is where LoadLevelList registers them.
int FileReader::ResolveLayer(const Json& j) {
    if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if (v < 0 || v > 31) Fail("a layer from 0 to 31");
        return static_cast<int>(v);
    }
    if (j.is_string()) {
        const int l = loader_.scene_.LayerByName(j.get<std::string>());
        if (l < 0) Fail("a layer name from the level list (there is no layer \"" + j.get<std::string>() + "\")");
        return l;
    }
    Fail("a layer: a number from 0 to 31 or a layer name");
}

}  // namespace ls
