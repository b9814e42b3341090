#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/DataFolder.h"
#include "runtime/scene/DataContext.h"
#include "runtime/scene/Template.h"

namespace ls {

class FileReader;
class GameObject;
class Scene;

// Reads level data: the level list, levels and templates, into a scene. Bad data raises
// DataError with one line naming the file, the JSON path and what was expected; whatever was
// half built is taken away again, so a refused file leaves nothing behind.
//
// An object:   {"id", "name", "tag", "layer", "active", "position", "rotation" (Euler degrees),
//               "scale", "components": [{"class": "Name", <field>: <value>...}], "children": [...]}
// An instance: {"template": "templates/x.json", <same overrides>, "set": [{"class": "Name", <fields>}]}
// References:  {"ref": "id"} or {"ref": "id/Child/Grandchild"}, {"path": "TopName/Child"};
//              component references may add "component": "ClassName".
class DataLoader {
public:
    DataLoader(Scene& scene, DataFolder folder);
    ~DataLoader();

    // data/levels/index.json: {"levels": ["levels/menu.json", ...], "layers": {"Name": number}}.
    void LoadLevelList();
    const std::vector<std::string>& levels() const { return levels_; }
    // Builds the level's objects into the scene (which the caller has emptied).
    void LoadLevel(int index);
    void LoadLevelFile(const std::string& relativePath);
    // The same from text already in memory (tests and the fuzzer); `fileName` names it in errors.
    void LoadLevelText(const std::string& fileName, const std::string& text);
    // Reads a level all the way (objects, fields, references, templates) and takes it away again
    // without creating anything: what the fuzzer and the data checks want.
    void ValidateLevelText(const std::string& fileName, const std::string& text);
    const Template* LoadTemplate(const std::string& relativePath);

    const DataFolder& folder() const { return folder_; }

private:
    friend class FileReader;
    Json Parse(const std::string& fileName, const std::string& text);
    void BuildLevel(const std::string& fileName, const Json& doc, bool create);
    static void CheckObjectList(FileReader& reader, const Json& doc, bool level);
    static void BuildObjects(FileReader& reader, const Json& doc);

    Scene& scene_;
    DataFolder folder_;
    std::vector<std::string> levels_;
    std::map<std::string, std::unique_ptr<Template>> templates_;
    std::vector<std::string> loading_;  // templates being read, innermost last
};

}  // namespace ls
