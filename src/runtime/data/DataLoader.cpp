/*
 * Turns the JSON of the level list, levels and templates into scene objects, and raises DataError
 * for data it refuses. LoadLevelList comes before LoadLevel, which picks its file from the list
 * filled there; levels also name the layers and assets it registers. The level entry points meet
 * in BuildLevel, where one FileReader builds the objects first and reads their fields last.
 * FileReader calls back into LoadTemplate while a file is still being read, so templates_ can hold
 * a template that is unfinished, and loading_ tells which ones those are.
 */
#include "runtime/data/DataLoader.h"

#include <filesystem>

#include "runtime/data/FileReader.h"
#include "runtime/data/IndexSections.h"
#include "runtime/scene/Scene.h"

namespace ls {

DataLoader::DataLoader(Scene& scene, DataFolder folder) : scene_(scene), folder_(std::move(folder)) {}
DataLoader::~DataLoader() = default;

Json DataLoader::Parse(const std::string& fileName, const std::string& text) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // nlohmann says "[json.exception.parse_error.101] parse error at line 3, column 7: ..."
        std::string what = e.what();
        const std::string marker = "parse error at ";
        const size_t at = what.find(marker);
        if (at != std::string::npos) what = what.substr(at + marker.size());
        const size_t colon = what.find(": ");
        std::string where = colon == std::string::npos ? "" : what.substr(0, colon);
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        throw DataError(fileName + ": " + (where.empty() ? "" : where + ": ") + "expected valid JSON (" + reason + ")");
    } catch (const Json::exception& e) {
        // A number too large for a double ("1e999") is no syntax error but an overflow, and the
        // parser has no position for it: "[json.exception.out_of_range.406] number overflow ...".
        std::string what = e.what();
        const size_t end = what.find("] ");
        if (end != std::string::npos) what = what.substr(end + 2);
        throw DataError(fileName + ": expected valid JSON (" + what + ")");
    }
}

void DataLoader::LoadLevelList() {
    const std::string name = "levels/index.json";
    std::string text, why;
    if (!folder_.Read(name, text, why)) throw DataError(folder_.root().string() + "/" + name + ": " + why);
    const Json doc = Parse(name, text);
    // Always throws, and the code after each call relies on that: the lines below use the value as
    // if the check had passed.
    auto fail = [&](const std::string& pointer, const std::string& what) {
        throw DataError(name + ": " + pointer + ": expected " + what);
    };
    if (!doc.is_object()) fail("/", "{\"levels\": [...], \"layers\": {...}}");
    // The allowed keys are gathered from the registered sections, so a new section is accepted and
    // named in the error text without a change here.
    std::string keys = "\"levels\", \"layers\"";
    for (const IndexSection& section : IndexSections::All()) keys += std::string(", \"") + section.key + "\"";
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool known = it.key() == "levels" || it.key() == "layers";
        for (const IndexSection& section : IndexSections::All()) known = known || it.key() == section.key;
        if (!known) fail("/" + it.key(), "only " + keys);
    }
    if (!doc.contains("levels") || !doc["levels"].is_array() || doc["levels"].empty())
        fail("/levels", "a non-empty list of level files (level 0 is the main menu)");
    levels_.clear();
    for (size_t i = 0; i < doc["levels"].size(); ++i) {
        const Json& l = doc["levels"][i];
        if (!l.is_string()) fail("/levels/" + std::to_string(i), "the path of a level file");
        // Every level is looked for now: a missing one found only when the player reaches it
        // would end the game in the middle of a session.
        std::filesystem::path file;
        std::string where;
        std::error_code ec;
        if (!folder_.Resolve(l.get<std::string>(), file, where)) fail("/levels/" + std::to_string(i), "a level file: " + where);
        if (!std::filesystem::is_regular_file(file, ec))
            fail("/levels/" + std::to_string(i), "a level file, \"" + l.get<std::string>() + "\" is a folder");
        levels_.push_back(l.get<std::string>());
    }
    if (doc.contains("layers")) {
        const Json& layers = doc["layers"];
        if (!layers.is_object()) fail("/layers", "an object of layer names and numbers");
        for (auto it = layers.begin(); it != layers.end(); ++it) {
            // The range is checked in 64 bits before the value is narrowed to int. An unsigned
            // number too large for int64_t turns negative in the conversion and is refused as
            // well.
            if (!it.value().is_number_integer() || it.value().get<int64_t>() < 0 || it.value().get<int64_t>() > 31)
                fail("/layers/" + it.key(), "a layer number from 0 to 31");
            scene_.SetLayerName(it.value().get<int>(), it.key());
        }
    }
    // Materials and the like come before any level, since every level's components name them.
    for (const IndexSection& section : IndexSections::All()) {
        if (!doc.contains(section.key)) continue;
        const std::string at = std::string("/") + section.key;
        const Json& files = doc[section.key];
        if (!files.is_array()) fail(at, std::string("a list of ") + section.file + "s");
        for (size_t i = 0; i < files.size(); ++i) {
            if (!files[i].is_string()) fail(at + "/" + std::to_string(i), std::string("the path of a ") + section.file);
            section.read(scene_, folder_, files[i].get<std::string>());
        }
    }
}

// Before LoadLevelList has run the list is empty, so every index is refused here.
void DataLoader::LoadLevel(int index) {
    if (index < 0 || index >= static_cast<int>(levels_.size()))
        throw DataError("levels/index.json: /levels: expected a level " + std::to_string(index) + " (it lists " +
                        std::to_string(levels_.size()) + ")");
    LoadLevelFile(levels_[static_cast<size_t>(index)]);
}

void DataLoader::LoadLevelFile(const std::string& relativePath) {
    std::string text, why;
    if (!folder_.Read(relativePath, text, why)) throw DataError(relativePath + ": " + why);
    LoadLevelText(relativePath, text);
}

void DataLoader::LoadLevelText(const std::string& fileName, const std::string& text) {
    const Json doc = Parse(fileName, text);
    BuildLevel(fileName, doc, true);
}

// Builds everything as a real load does, then BuildLevel aborts the construction and the flush
// clears the objects it marked for destruction.
void DataLoader::ValidateLevelText(const std::string& fileName, const std::string& text) {
    const Json doc = Parse(fileName, text);
    BuildLevel(fileName, doc, false);
    scene_.FlushDestroyed();
}

// Runs in two passes: the objects of the level and of its parts are built first, then the queued
// fields are read. References can therefore point forward in a file or across parts. With create
// false the finished construction is aborted at the end, after the same checks.
void DataLoader::BuildLevel(const std::string& fileName, const Json& doc, bool create) {
    // Declared outside the try block, so the construction is still open when the handler aborts
    // it.
    Scene::Construction scope(scene_);
    try {
        FileReader reader(*this, scene_, fileName);
        CheckObjectList(reader, doc, true);
        // A level may be split into parts (the match's interface, the city, the camera rig), each
        // owned by its own subsystem; their objects join the level and share its ids.
        std::vector<std::string> partNames;
        if (doc.contains("parts")) {
            PathScope s(reader, std::string("parts"));
            const Json& parts = doc["parts"];
            if (!parts.is_array()) reader.Fail("a list of level part files");
            for (size_t i = 0; i < parts.size(); ++i) {
                PathScope item(reader, i);
                if (!parts[i].is_string()) reader.Fail("the path of a level part file");
                partNames.push_back(parts[i].get<std::string>());
            }
        }
        std::vector<Json> partDocs;  // the queued fields point into them until ReadFields
        partDocs.reserve(partNames.size());
        // The parts are read and parsed before the first object is built, so an unreadable part is
        // refused early. The path scopes of the loop above have ended by now, so they are opened
        // again to make the error point at /parts/i of the level.
        for (size_t i = 0; i < partNames.size(); ++i) {
            std::string text, why;
            if (!folder_.Read(partNames[i], text, why)) {
                PathScope s(reader, std::string("parts"));
                PathScope item(reader, i);
                reader.Fail("a readable level part file (" + partNames[i] + ": " + why + ")");
            }
            partDocs.push_back(Parse(partNames[i], text));
        }
        BuildObjects(reader, doc);
        for (size_t i = 0; i < partDocs.size(); ++i) {
            // From here on errors name the part's file instead of the level's.
            reader.SetFile(partNames[i]);
            CheckObjectList(reader, partDocs[i], false);
            BuildObjects(reader, partDocs[i]);
        }
        // Has to wait until the last part is built, since a field in the level may refer to an id
        // that only a part defines.
        reader.ReadFields();
    } catch (...) {
        scene_.AbortConstruction();
        throw;
    }
    if (!create) scene_.AbortConstruction();
}

// `level` allows the "parts" key, which a part itself may not have, so parts do not nest. Unknown
// keys are refused rather than skipped, which brings a misspelt "objects" to light.
void DataLoader::CheckObjectList(FileReader& reader, const Json& doc, bool level) {
    if (!doc.is_object()) reader.Fail(level ? "a level: {\"objects\": [...]}" : "a level part: {\"objects\": [...]}");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const bool known = it.key() == "objects" || it.key() == "name" || (level && it.key() == "parts");
        if (!known) {
            PathScope s(reader, it.key());
            reader.Fail(level ? "only \"name\", \"parts\" and \"objects\" at the top of a level"
                              : "only \"name\" and \"objects\" at the top of a level part");
        }
    }
    if (!doc.contains("objects") || !doc["objects"].is_array()) {
        PathScope s(reader, std::string("objects"));
        reader.Fail("a list of objects");
    }
}

void DataLoader::BuildObjects(FileReader& reader, const Json& doc) {
    PathScope s(reader, std::string("objects"));
    const Json& list = doc["objects"];
    for (size_t i = 0; i < list.size(); ++i) {
        PathScope item(reader, i);
        // A null parent makes the object top level, which is what lets {"path": ...} references
        // find it.
        reader.BuildObject(list[i], nullptr, 0);
    }
}

// Returns the cached template or reads it into the separate templates scene. The pointer stays the
// same while the entry exists, because the map owns the Template through a unique_ptr. A template
// that names itself in a field gets this same pointer back from the cache during ReadFields.
const Template* DataLoader::LoadTemplate(const std::string& relativePath) {
    auto found = templates_.find(relativePath);
    if (found != templates_.end()) return found->second.get();

    std::string text, why;
    if (!folder_.Read(relativePath, text, why)) throw DataError(relativePath + ": " + why);
    const Json doc = Parse(relativePath, text);

    // Registered before it is read, so that a template can name itself (a zombie spawns zombies).
    Template* t = templates_.emplace(relativePath, std::make_unique<Template>(relativePath)).first->second.get();
    Scene& target = scene_.templates();
    // BuildObject checks this list to refuse an instance of a template that is still being read,
    // since there is no complete root to clone yet.
    loading_.push_back(relativePath);
    // Two levels of try are needed: the inner handler aborts while the construction scope is open,
    // and the outer one flushes after that scope has closed.
    try {
        Scene::Construction scope(target);
        try {
            FileReader reader(*this, target, relativePath);
            GameObject* root = reader.BuildObject(doc, nullptr, 0);
            t->SetRoot(root->ref());
            reader.ReadFields();
        } catch (...) {
            target.AbortConstruction();
            throw;
        }
    } catch (...) {
        loading_.pop_back();
        // Without this a second request for the file would find the entry of the failed read
        // instead of reading the file again.
        templates_.erase(relativePath);
        target.FlushDestroyed();
        throw;
    }
    loading_.pop_back();
    return t;
}

}  // namespace ls
