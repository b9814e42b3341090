#pragma once
#include <stdexcept>
#include <string>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "runtime/scene/ObjectRef.h"

namespace ls {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

class Behaviour;
class ClassDescriptor;
class Template;

// Bad level data: the message already names the file, the JSON path and what was expected.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What field readers may ask of the loader while it reads one file.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // {"ref": "id"} or {"path": "Root/Child"}; null gives an empty handle.
    virtual ObjectRef ResolveObject(const Json& j) = 0;
    // Same forms, plus an optional "component": "ClassName"; the first component of class `cls`.
    virtual Behaviour* ResolveComponent(const Json& j, const ClassDescriptor& cls) = 0;
    // A template path inside the data folder; null gives none.
    virtual const Template* ResolveTemplate(const Json& j) = 0;
    // A named asset (clip, material, mesh...) of the given kind; fails when there is none.
    virtual const void* ResolveAsset(std::type_index kind, const char* kindName, const std::string& name) = 0;
    // A layer by number or name.
    virtual int ResolveLayer(const Json& j) = 0;

    // Throws DataError: "<file>: <json path>: expected <expectation>".
    [[noreturn]] virtual void Fail(const std::string& expectation) = 0;
    virtual void Push(const std::string& key) = 0;
    virtual void Push(size_t index) = 0;
    virtual void Pop() = 0;
};

// Keeps the loader's JSON path in step with a reader's descent, even when it throws.
class PathScope {
public:
    template <class K>
    PathScope(LoadContext& ctx, const K& key) : ctx_(ctx) { ctx_.Push(key); }
    ~PathScope() { ctx_.Pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    LoadContext& ctx_;
};

// What field writers may ask of the state dump.
class DumpContext {
public:
    virtual ~DumpContext() = default;
    virtual OrderedJson ObjectId(const ObjectRef& ref) = 0;  // null when empty
    virtual OrderedJson TemplateName(const Template* t) = 0;
};

// Instantiation: where references into the copied tree must now point.
class RemapTable {
public:
    virtual ~RemapTable() = default;
    virtual ObjectRef MapObject(const ObjectRef& ref) const = 0;
    virtual Behaviour* MapComponent(Behaviour* b) const = 0;
};

}  // namespace ls
