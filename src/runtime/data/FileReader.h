#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/scene/DataContext.h"

namespace ls {

class Behaviour;
class DataLoader;
class GameObject;
class Scene;

// Reads the objects of one level or template file into a scene: first the tree and its
// components, then (once every id is known) the field values and references.
class FileReader final : public LoadContext {
public:
    FileReader(DataLoader& loader, Scene& target, std::string fileName);

    GameObject* BuildObject(const Json& j, GameObject* parent, int depth);
    void ReadFields();
    // The file that errors name from now on: a level's parts share one id space, so one reader
    // reads them all.
    void SetFile(std::string fileName) { fileName_ = std::move(fileName); }

    ObjectRef ResolveObject(const Json& j) override;
    Behaviour* ResolveComponent(const Json& j, const ClassDescriptor& cls) override;
    const Template* ResolveTemplate(const Json& j) override;
    const void* ResolveAsset(std::type_index kind, const char* kindName, const std::string& name) override;
    int ResolveLayer(const Json& j) override;
    [[noreturn]] void Fail(const std::string& expectation) override;
    void Push(const std::string& key) override { path_.push_back("/" + Escape(key)); }
    void Push(size_t index) override { path_.push_back("/" + std::to_string(index)); }
    void Pop() override { path_.pop_back(); }

    const std::vector<GameObject*>& topLevel() const { return topLevel_; }

private:
    struct PendingFields {
        Behaviour* component;
        const Json* json;
        std::vector<std::string> path;
        std::string file;
    };
    static std::string Escape(const std::string& key);
    void ReadCommon(const Json& j, GameObject& o);
    void QueueFields(Behaviour& b, const Json& j);
    GameObject* FindByRefText(const std::string& text);
    const Template* LoadTemplateChecked(const std::string& path);

    DataLoader& loader_;
    Scene& target_;
    std::string fileName_;
    std::vector<std::string> path_;
    std::map<std::string, GameObject*> ids_;
    std::vector<GameObject*> topLevel_;
    std::vector<PendingFields> pending_;
};

}  // namespace ls
