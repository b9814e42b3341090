#pragma once
#include <string>
#include <string_view>

#include "runtime/core/Names.h"

namespace ls {

// An asset's name as a field keeps it: interned, so the thousands of copies of one template's
// lists of materials and clips hold four bytes per name instead of a string each. Reads as the
// text wherever a string is wanted.
class AssetName {
public:
    AssetName() = default;
    AssetName(std::string_view text) : id_(text.empty() ? kNoName : Names::Intern(text)) {}
    AssetName(const char* text) : AssetName(std::string_view(text)) {}
    AssetName(const std::string& text) : AssetName(std::string_view(text)) {}
    const std::string& text() const { return Names::Text(id_); }
    operator const std::string&() const { return text(); }
    NameId id() const { return id_; }
    bool empty() const { return id_ == kNoName; }
    bool operator==(const AssetName& o) const { return id_ == o.id_; }

private:
    NameId id_ = kNoName;  // no name: the empty text
};

// A field naming a runtime asset (a synthesized clip, a generated mesh, a material) by name.
template <class T>
struct AssetRef {
    const T* ptr = nullptr;
    AssetName name;
    const T* get() const { return ptr; }
    const T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const AssetRef& o) const { return ptr == o.ptr; }
};

// Each asset class names itself for error messages: "a sound clip", "a material".
template <class T>
struct AssetKindName;

}  // namespace ls
