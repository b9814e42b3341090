#pragma once
#include <string>

#include "runtime/scene/ObjectRef.h"

namespace ls {

// A template (prefab): an object tree read from one data file, kept outside the running level,
// from which instances are copied. It lives for the whole run, across level loads.
class Template {
public:
    Template(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    GameObject* root() const { return root_.get(); }
    void SetRoot(ObjectRef root) { root_ = root; }

private:
    std::string path_;
    ObjectRef root_;
};

// A template field: level data names the template by its path in the data folder.
struct TemplateRef {
    const Template* ptr = nullptr;
    explicit operator bool() const { return ptr != nullptr && ptr->root() != nullptr; }
    bool operator==(const TemplateRef& o) const { return ptr == o.ptr; }
};

}  // namespace ls
