#pragma once
#include <string>

namespace ls {

// A field naming a runtime asset (a synthesized clip, a generated mesh, a material) by name.
template <class T>
struct AssetRef {
    const T* ptr = nullptr;
    std::string name;
    const T* get() const { return ptr; }
    const T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const AssetRef& o) const { return ptr == o.ptr; }
};

// Each asset class names itself for error messages: "a sound clip", "a material".
template <class T>
struct AssetKindName;

}  // namespace ls
