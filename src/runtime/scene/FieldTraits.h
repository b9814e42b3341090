/*
 * Chooses at compile time how a field of a given C++ type is read from JSON, dumped and repointed
 * after a template copy. Lists, arrays and records hand their elements or fields on to the traits
 * of the inner type, so nested types work without code of their own. Readers report bad input
 * through LoadContext::Fail, which throws, and keep the JSON path current with PathScope. Remap
 * exists just where a type can hold references; HasRefs tells callers whether they may name it.
 */
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/DataContext.h"
#include "runtime/scene/LayerMask.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/SharedList.h"
#include "runtime/scene/Template.h"

namespace ls {

class RecordDescriptor;
const ClassDescriptor& DescriptorOfType(std::type_index type);

// How one field type is read from level data, written to the state dump and remapped when a
// template is copied. Every type a registered field may have has a specialisation (or is a
// record, an enum, or a list of such).
template <class T, class Enable = void>
struct FieldTraits;

// Plain records (Unit, Map...) describe their fields with a RecordDescriptor; see LS_RECORD.
template <class T>
concept Record = requires(T* t) {
    { DescribeRecord(t) } -> std::same_as<const RecordDescriptor&>;
};

namespace detail {
// Whole numbers are accepted too, so 3 reads as 3.0f.
inline float ReadNumber(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("a number");
    const double d = j.get<double>();
    if (!std::isfinite(d)) ctx.Fail("a finite number");
    return static_cast<float>(d);
}
template <int N>
std::array<float, N> ReadFloats(const Json& j, LoadContext& ctx, const char* what) {
    // A wrong length is reported at the array itself with the caller's text, a bad element at its
    // own index.
    if (!j.is_array() || j.size() != N) ctx.Fail(what);
    std::array<float, N> out{};
    for (int i = 0; i < N; ++i) {
        PathScope scope(ctx, static_cast<size_t>(i));
        out[i] = ReadNumber(j[i], ctx);
    }
    return out;
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static void Read(const Json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.Fail("true or false");
        v = j.get<bool>();
    }
    static OrderedJson Write(const bool& v, DumpContext&) { return v; }
};

template <>
struct FieldTraits<int32_t> {
    static void Read(const Json& j, int32_t& v, LoadContext& ctx) {
        // A number written with a decimal point, such as 3.0, is stored as floating point by the
        // JSON library and is refused here.
        if (!j.is_number_integer()) ctx.Fail("a whole number");
        const int64_t x = j.get<int64_t>();
        // Unsigned values need a test of their own because get<int64_t>() wraps large ones:
        // 18446744073709551615 becomes -1, which would pass the range check below.
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            ctx.Fail("a 32-bit whole number");
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
            ctx.Fail("a 32-bit whole number");
        v = static_cast<int32_t>(x);
    }
    static OrderedJson Write(const int32_t& v, DumpContext&) { return v; }
};

template <>
struct FieldTraits<float> {
    static void Read(const Json& j, float& v, LoadContext& ctx) { v = detail::ReadNumber(j, ctx); }
    // JSON has no NaN or infinity, so those are dumped as null, a value that Read does not accept.
    static OrderedJson Write(const float& v, DumpContext&) { return std::isfinite(v) ? OrderedJson(v) : OrderedJson(); }
};

template <>
struct FieldTraits<std::string> {
    static void Read(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.Fail("a text");
        v = j.get<std::string>();
    }
    static OrderedJson Write(const std::string& v, DumpContext&) { return v; }
};

template <>
struct FieldTraits<Vec2> {
    static void Read(const Json& j, Vec2& v, LoadContext& ctx) {
        auto a = detail::ReadFloats<2>(j, ctx, "an array of 2 numbers");
        v = {a[0], a[1]};
    }
    static OrderedJson Write(const Vec2& v, DumpContext&) { return OrderedJson::array({v.x, v.y}); }
};

template <>
struct FieldTraits<Vec3> {
    static void Read(const Json& j, Vec3& v, LoadContext& ctx) {
        auto a = detail::ReadFloats<3>(j, ctx, "an array of 3 numbers");
        v = {a[0], a[1], a[2]};
    }
    static OrderedJson Write(const Vec3& v, DumpContext&) { return OrderedJson::array({v.x, v.y, v.z}); }
};

// Colours: [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Vec4> {
    static void Read(const Json& j, Vec4& v, LoadContext& ctx);
    static OrderedJson Write(const Vec4& v, DumpContext&) { return OrderedJson::array({v.x, v.y, v.z, v.w}); }
};

// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldTraits<Quat> {
    static void Read(const Json& j, Quat& v, LoadContext& ctx) {
        auto a = detail::ReadFloats<3>(j, ctx, "Euler angles in degrees, [x, y, z]");
        v = math::Euler(a[0], a[1], a[2]);
    }
    // Different Euler triples can describe the same rotation, so the dumped angles need not equal
    // the ones that were read.
    static OrderedJson Write(const Quat& v, DumpContext&) {
        const Vec3 e = math::EulerAngles(v);
        return OrderedJson::array({e.x, e.y, e.z});
    }
};

template <>
struct FieldTraits<LayerMask> {
    // A number (the bits), "Everything", "Nothing", or a list of layer names or numbers.
    static void Read(const Json& j, LayerMask& v, LoadContext& ctx);
    static OrderedJson Write(const LayerMask& v, DumpContext&) { return v.value; }
};

template <>
struct FieldTraits<ObjectRef> {
    static constexpr bool kHasRefs = true;
    static void Read(const Json& j, ObjectRef& v, LoadContext& ctx) { v = ctx.ResolveObject(j); }
    static OrderedJson Write(const ObjectRef& v, DumpContext& d) { return d.ObjectId(v); }
    static void Remap(ObjectRef& v, const RemapTable& t) { v = t.MapObject(v); }
};

template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr bool kHasRefs = true;
    static void Read(const Json& j, Ref<T>& v, LoadContext& ctx) {
        // Asking for T's own descriptor is what makes the static_cast below valid.
        // DescriptorOfType aborts if T was not registered; a null result stays null through the
        // cast.
        Behaviour* b = ctx.ResolveComponent(j, DescriptorOfType(typeid(T)));
        v = Ref<T>(static_cast<T*>(b));
    }
    // Only the owning object's id is written, so the dump does not tell which of its components is
    // meant.
    static OrderedJson Write(const Ref<T>& v, DumpContext& d) { return d.ObjectId(v.owner()); }
    static void Remap(Ref<T>& v, const RemapTable& t) {
        // An empty reference is left alone, so MapComponent is not asked about null. What it
        // returns must again be a T or null, since the cast is unchecked.
        if (v.raw()) v = Ref<T>(static_cast<T*>(t.MapComponent(v.raw())));
    }
};

// There is no kHasRefs here or for AssetRef, so a copy goes on pointing at the same template or
// asset as its original.
template <>
struct FieldTraits<TemplateRef> {
    static void Read(const Json& j, TemplateRef& v, LoadContext& ctx) { v.ptr = ctx.ResolveTemplate(j); }
    static OrderedJson Write(const TemplateRef& v, DumpContext& d) { return d.TemplateName(v.ptr); }
};

template <class T>
struct FieldTraits<AssetRef<T>> {
    static void Read(const Json& j, AssetRef<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = {};
            return;
        }
        if (!j.is_string()) ctx.Fail(std::string("the name of ") + AssetKindName<T>::kName);
        const std::string name = j.get<std::string>();
        // The lookup comes back as void*, so the cast relies on typeid(T) having selected the
        // kind. It runs before v is touched: if it throws, the old pointer and name both stay.
        v.ptr = static_cast<const T*>(ctx.ResolveAsset(typeid(T), AssetKindName<T>::kName, name));
        v.name = name;
    }
    static OrderedJson Write(const AssetRef<T>& v, DumpContext&) { return v.ptr ? OrderedJson(v.name.text()) : OrderedJson(); }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    // The 32-bit range is the only check; a number that matches no enumerator is stored as it is.
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        int32_t x = 0;
        FieldTraits<int32_t>::Read(j, x, ctx);
        v = static_cast<T>(x);
    }
    static OrderedJson Write(const T& v, DumpContext&) { return static_cast<int32_t>(v); }
};

// A trait without kHasRefs counts as having no references, so simple types need not declare it.
// Containers pass the answer up: a vector of int32_t gives false, a vector of vectors of ObjectRef
// gives true.
template <class T>
constexpr bool HasRefs() {
    if constexpr (requires { FieldTraits<T>::kHasRefs; }) return FieldTraits<T>::kHasRefs;
    else return false;
}

template <class T>
struct FieldTraits<std::vector<T>> {
    static constexpr bool kHasRefs = HasRefs<T>();
    static void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("a list");
        // Clearing before the resize makes every element a fresh default instead of reusing old
        // values. T must be default-constructible, and cannot be bool, because v[i] would then be
        // a proxy that does not bind to the reader's bool&.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope scope(ctx, i);
            FieldTraits<T>::Read(j[i], v[i], ctx);
        }
    }
    static OrderedJson Write(const std::vector<T>& v, DumpContext& d) {
        OrderedJson out = OrderedJson::array();
        for (const T& e : v) out.push_back(FieldTraits<T>::Write(e, d));
        return out;
    }
    static void Remap(std::vector<T>& v, const RemapTable& t) {
        // The test must be `if constexpr`: for an element type without Remap the loop would not
        // compile.
        if constexpr (kHasRefs)
            for (T& e : v) FieldTraits<T>::Remap(e, t);
    }
};

// Read and written as the list it holds. A copy shares its original's list; one whose entries
// point into the copied tree gets a list of its own, pointing at the copy's objects.
template <class T>
struct FieldTraits<SharedList<T>> {
    static constexpr bool kHasRefs = HasRefs<T>();
    static void Read(const Json& j, SharedList<T>& v, LoadContext& ctx) {
        // Reading into a local list first means that a failed read leaves v with its old list.
        std::vector<T> items;
        FieldTraits<std::vector<T>>::Read(j, items, ctx);
        v = SharedList<T>(std::move(items));
    }
    static OrderedJson Write(const SharedList<T>& v, DumpContext& d) { return FieldTraits<std::vector<T>>::Write(v.items(), d); }
    static void Remap(SharedList<T>& v, const RemapTable& t) {
        if constexpr (kHasRefs) {
            // The entries are copied before remapping because the original still shares this list;
            // changing it in place would repoint the original at the copy's objects. Records
            // always count as having references, so a shared list of records gets its own copy
            // here even if none of their fields is a reference.
            std::vector<T> own = v.items();
            FieldTraits<std::vector<T>>::Remap(own, t);
            v = SharedList<T>(std::move(own));
        }
    }
};

template <class T, size_t N>
struct FieldTraits<std::array<T, N>> {
    static constexpr bool kHasRefs = HasRefs<T>();
    static void Read(const Json& j, std::array<T, N>& v, LoadContext& ctx) {
        // The length must be exactly N. Elements are read over their present values, without the
        // reset that the vector reader does.
        if (!j.is_array() || j.size() != N) ctx.Fail("a list of " + std::to_string(N));
        for (size_t i = 0; i < N; ++i) {
            PathScope scope(ctx, i);
            FieldTraits<T>::Read(j[i], v[i], ctx);
        }
    }
    static OrderedJson Write(const std::array<T, N>& v, DumpContext& d) {
        OrderedJson out = OrderedJson::array();
        for (const T& e : v) out.push_back(FieldTraits<T>::Write(e, d));
        return out;
    }
    static void Remap(std::array<T, N>& v, const RemapTable& t) {
        if constexpr (kHasRefs)
            for (T& e : v) FieldTraits<T>::Remap(e, t);
    }
};

}  // namespace ls

#include "runtime/scene/RecordDescriptor.h"

namespace ls {

// Defined here, not with the class, because it needs HasRefs and the traits above. `owner` must
// point at an R; a field type without references compiles to nothing but the casts that silence
// unused-parameter warnings.
template <class R, class T>
void RecordField<R, T>::Remap(void* owner, const RemapTable& table) const {
    if constexpr (HasRefs<T>()) FieldTraits<T>::Remap(static_cast<R*>(owner)->*member_, table);
    else (void)owner, (void)table;
}

template <class R, class T>
bool RecordField<R, T>::hasRefs() const {
    // A field that is itself a record answers true whatever it contains, since the record trait
    // sets kHasRefs to true.
    return HasRefs<T>();
}

// These work on untyped memory, so `record` must point at an object of the type that `d`
// describes. The trait below ensures this by taking both from the same variable.
void ReadRecord(const RecordDescriptor& d, void* record, const Json& j, LoadContext& ctx);
OrderedJson WriteRecord(const RecordDescriptor& d, const void* record, DumpContext& ctx);
void RemapRecord(const RecordDescriptor& d, void* record, const RemapTable& t);

template <class T>
struct FieldTraits<T, std::enable_if_t<Record<T>>> {
    // Records can hold references, so treat them as if they always may.
    static constexpr bool kHasRefs = true;
    static void Read(const Json& j, T& v, LoadContext& ctx) { ReadRecord(DescribeRecord(&v), &v, j, ctx); }
    static OrderedJson Write(const T& v, DumpContext& d) {
        // DescribeRecord is required to accept a T*, hence the const_cast; the record itself is
        // passed on as const.
        return WriteRecord(DescribeRecord(const_cast<T*>(&v)), &v, d);
    }
    static void Remap(T& v, const RemapTable& t) {
        const RecordDescriptor& d = DescribeRecord(&v);
        // kHasRefs is fixed at true for records, so the finer answer comes from the descriptor at
        // run time and spares records without reference fields the walk.
        if (d.hasRefs()) RemapRecord(d, &v, t);
    }
};

}  // namespace ls
