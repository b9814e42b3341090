#pragma once
#include <map>
#include <string>
#include <typeindex>
#include <vector>

namespace ls {

// Named runtime assets that level data refers to: synthesized clips, generated meshes, materials.
// The owning system registers them; the registry only lends pointers.
class AssetRegistry {
public:
    template <class T>
    void Add(const std::string& name, const T* asset) {
        assets_[typeid(T)][name] = asset;
    }
    template <class T>
    const T* Find(const std::string& name) const {
        return static_cast<const T*>(Find(typeid(T), name));
    }
    const void* Find(std::type_index kind, const std::string& name) const {
        auto k = assets_.find(kind);
        if (k == assets_.end()) return nullptr;
        auto it = k->second.find(name);
        return it == k->second.end() ? nullptr : it->second;
    }
    std::vector<std::string> Names(std::type_index kind) const {
        std::vector<std::string> out;
        auto k = assets_.find(kind);
        if (k != assets_.end())
            for (const auto& [name, ptr] : k->second) out.push_back(name);
        return out;
    }

private:
    std::map<std::type_index, std::map<std::string, const void*>> assets_;
};

}  // namespace ls
