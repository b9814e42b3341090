#pragma once
// Finding things in a headless run's --dump: the first component of a class, and an object by
// name, over the dump's list of objects (objects without components are skipped).
#include <string>

#include <nlohmann/json.hpp>

namespace ls::test {

// Over a list of objects: a dump's, or a level file's.
inline const nlohmann::json* ComponentIn(const nlohmann::json& objects, const std::string& cls) {
    for (const nlohmann::json& o : objects)
        if (o.contains("components"))
            for (const nlohmann::json& c : o["components"])
                if (c["class"] == cls) return &c;
    return nullptr;
}

inline const nlohmann::json* Component(const nlohmann::json& dump, const std::string& cls) {
    return ComponentIn(dump["objects"], cls);
}

// The same, as an empty value when there is none: for reading a field that may be missing.
inline const nlohmann::json& ComponentOrEmpty(const nlohmann::json& dump, const std::string& cls) {
    static const nlohmann::json none;
    const nlohmann::json* c = Component(dump, cls);
    return c ? *c : none;
}

inline const nlohmann::json* Object(const nlohmann::json& dump, const std::string& name) {
    for (const nlohmann::json& o : dump["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

}  // namespace ls::test
