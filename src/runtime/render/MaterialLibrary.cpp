/*
 * Turns material files into named materials that level data can refer to. An index section hands
 * each material file to the scene's library, which reads the text, parses and checks the whole
 * document into a temporary list, and only then copies the results into its own storage. A small
 * load context tracks the position in the JSON, so each failure becomes a DataError naming the
 * file and the place. Materials are stored once per name, and later loads overwrite them in place.
 */
#include "runtime/render/MaterialLibrary.h"

#include <memory>
#include <vector>

#include "runtime/data/DataFolder.h"
#include "runtime/data/IndexSections.h"
#include "runtime/scene/FieldTraits.h"
#include "runtime/scene/Scene.h"

namespace ls {

namespace {

// Just enough of a LoadContext to reuse the colour readers and their error messages.
class MaterialReader final : public LoadContext {
public:
    explicit MaterialReader(std::string file) : file_(std::move(file)) {}
    ObjectRef ResolveObject(const Json&) override { Fail("no object references in a material file"); }
    Behaviour* ResolveComponent(const Json&, const ClassDescriptor&) override { Fail("no references in a material file"); }
    const Template* ResolveTemplate(const Json&) override { Fail("no templates in a material file"); }
    const void* ResolveAsset(std::type_index, const char*, const std::string&) override { Fail("no assets in a material file"); }
    int ResolveLayer(const Json&) override { Fail("no layers in a material file"); }
    // Joins the pushed keys into a JSON pointer, so a negative strength reads "materials.json:
    // /materials/Brick/emissionStrength: expected a strength of 0 or more". With nothing pushed
    // the pointer is "/".
    [[noreturn]] void Fail(const std::string& expectation) override {
        std::string pointer;
        for (const std::string& p : path_) pointer += "/" + p;
        throw DataError(file_ + ": " + (pointer.empty() ? "/" : pointer) + ": expected " + expectation);
    }
    void Push(const std::string& key) override {
        std::string escaped;
        // JSON pointer escaping: a key "a/b" becomes "a~1b" and "a~b" becomes "a~0b", so a slash
        // inside a key can't pass for a separator.
        for (char c : key) escaped += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
        path_.push_back(escaped);
    }
    void Push(size_t index) override { path_.push_back(std::to_string(index)); }
    void Pop() override { path_.pop_back(); }

private:
    std::string file_;
    std::vector<std::string> path_;
};

}  // namespace

MaterialLibrary& MaterialLibrary::Of(Scene& scene) {
    if (MaterialLibrary* m = scene.system<MaterialLibrary>()) return *m;
    MaterialLibrary* m = scene.AddSystem(std::make_unique<MaterialLibrary>());
    // Created with the library, so "Default" can be found before any file is loaded. A file may
    // still redefine its colours.
    m->Put(scene, "Default");
    return *m;
}

// Finds or creates. An existing name returns before the asset registration below, so each name is
// registered once and its address stays the same.
Material& MaterialLibrary::Put(Scene& scene, const std::string& name) {
    for (Material& m : materials_)
        if (m.name == name) return m;
    materials_.emplace_back();
    Material& m = materials_.back();
    m.name = name;
    // The registry gets the address of the deque's element, so materials must not be erased or
    // moved while components may point at them.
    scene.assets().Add<Material>(name, &m);
    return m;
}

const Material* MaterialLibrary::Find(const std::string& name) const {
    for (const Material& m : materials_)
        if (m.name == name) return &m;
    return nullptr;
}

void MaterialLibrary::LoadText(Scene& scene, const std::string& fileName, const std::string& text) {
    MaterialReader ctx(fileName);
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        // Syntax errors and numbers too large for a double alike.
        throw DataError(fileName + ": expected valid JSON (" + e.what() + ")");
    }
    // Also keeps the const lookup of "materials" below from meeting a missing key.
    if (!doc.is_object() || !doc.contains("materials")) ctx.Fail("{\"materials\": {\"Name\": {...}, ...}}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "materials") {
            PathScope s(ctx, it.key());
            ctx.Fail("only \"materials\"");
        }
    // Stays in scope to the end of the function, so the errors below all start with /materials.
    PathScope top(ctx, std::string("materials"));
    const Json& list = doc["materials"];
    if (!list.is_object()) ctx.Fail("an object of materials by name");

    // Read everything first, so a bad file registers nothing.
    std::vector<Material> read;
    for (auto it = list.begin(); it != list.end(); ++it) {
        PathScope s(ctx, it.key());
        if (it.key().empty()) ctx.Fail("a material with a non-empty name");
        const Json& j = it.value();
        if (!j.is_object()) ctx.Fail("a material: {\"color\", \"color2\", \"emissionColor\", \"emissionStrength\"}");
        // Starts from the defaults, so keys left out of the file keep white and no emission.
        Material m;
        m.name = it.key();
        for (auto f = j.begin(); f != j.end(); ++f) {
            PathScope fs(ctx, f.key());
            if (f.key() == "color") FieldTraits<Vec4>::Read(f.value(), m.color, ctx);
            else if (f.key() == "color2") FieldTraits<Vec4>::Read(f.value(), m.color2, ctx);
            else if (f.key() == "emissionColor") FieldTraits<Vec4>::Read(f.value(), m.emissionColor, ctx);
            else if (f.key() == "emissionStrength") {
                FieldTraits<float>::Read(f.value(), m.emissionStrength, ctx);
                if (m.emissionStrength < 0.0f) ctx.Fail("a strength of 0 or more");
            } else ctx.Fail("one of color, color2, emissionColor, emissionStrength");
        }
        read.push_back(m);
    }
    // The whole material is replaced: loading a name again resets the keys its new entry omits
    // instead of keeping the earlier values. Pointers already lent see the new look.
    for (const Material& m : read) {
        Material& slot = Put(scene, m.name);
        slot = m;
    }
}

LS_INDEX_SECTION("materials", "material file", [](Scene& scene, const DataFolder& folder, const std::string& path) {
    MaterialLibrary::Of(scene).LoadFile(scene, folder, path);
});

void MaterialLibrary::LoadFile(Scene& scene, const DataFolder& folder, const std::string& relativePath) {
    std::string text, why;
    if (!folder.Read(relativePath, text, why)) throw DataError(relativePath + ": " + why);
    LoadText(scene, relativePath, text);
}

}  // namespace ls
