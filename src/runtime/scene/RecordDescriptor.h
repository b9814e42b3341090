/*
 * Describes plain structs field by field, so that generic code can read, write and remap them. The
 * body given to LS_RECORD calls a builder, which wraps each member pointer in a typed field and
 * adds it to the descriptor. The descriptor is built once, on the first DescribeRecord call, and
 * later calls return the same object.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/scene/FieldInfo.h"

namespace ls {

// Declared only: the full definition must be visible wherever a RecordField is instantiated.
template <class T, class Enable>
struct FieldTraits;

// The fields of a plain record edited in level data (a roster entry, the map model...).
class RecordDescriptor {
public:
    explicit RecordDescriptor(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<FieldInfo>>& fields() const { return fields_; }
    const FieldInfo* FindField(const std::string& name) const;
    bool hasRefs() const { return hasRefs_; }
    void Add(std::unique_ptr<FieldInfo> f) {
        // Kept as a running result so hasRefs() needs no walk over the fields. The field is asked
        // before the move below empties f.
        hasRefs_ = hasRefs_ || f->hasRefs();
        fields_.push_back(std::move(f));
    }

private:
    std::string name_;
    std::vector<std::unique_ptr<FieldInfo>> fields_;
    bool hasRefs_ = false;
};

// Ties one member of R to the untyped FieldInfo interface. The owner pointer passed in must really
// address an R, since the static_cast checks nothing at run time.
template <class R, class T>
class RecordField final : public FieldInfo {
public:
    RecordField(std::string name, T R::*member) : FieldInfo(std::move(name)), member_(member) {}
    void Read(void* owner, const Json& j, LoadContext& ctx) const override {
        FieldTraits<T, void>::Read(j, static_cast<R*>(owner)->*member_, ctx);
    }
    OrderedJson Write(const void* owner, DumpContext& ctx) const override {
        return FieldTraits<T, void>::Write(static_cast<const R*>(owner)->*member_, ctx);
    }
    void Remap(void* owner, const RemapTable& table) const override;
    bool hasRefs() const override;

private:
    T R::*member_;
};

template <class R>
class RecordBuilder {
public:
    explicit RecordBuilder(RecordDescriptor& d) : d_(d) {}
    // Deduces T from the member pointer, which picks the FieldTraits to use. Calls can be chained,
    // and their order is the order in which WriteRecord visits the fields.
    template <class T>
    RecordBuilder& Field(const char* name, T R::*member) {
        d_.Add(std::make_unique<RecordField<R, T>>(name, member));
        return *this;
    }

private:
    // Held by reference, so the descriptor must outlive the builder.
    RecordDescriptor& d_;
};

}  // namespace ls

// In the record's header, next to the struct (same namespace):  LS_DECLARE_RECORD(Unit);
#define LS_DECLARE_RECORD(T) const ::ls::RecordDescriptor& DescribeRecord(T*)
// In its source file, followed by the body that lists the fields in declaration order:
//   LS_RECORD(Unit) { r.Field("Unit_name", &Unit::Unit_name); ... }
#define LS_RECORD(T)                                                          \
    static void LsDescribeRecord_##T(::ls::RecordBuilder<T>& r);              \
    const ::ls::RecordDescriptor& DescribeRecord(T*) {                        \
        static const ::ls::RecordDescriptor d = [] {                          \
            ::ls::RecordDescriptor out(#T);                                   \
            ::ls::RecordBuilder<T> builder(out);                              \
            LsDescribeRecord_##T(builder);                                    \
            return out;                                                       \
        }();                                                                  \
        return d;                                                             \
    }                                                                         \
    static void LsDescribeRecord_##T(::ls::RecordBuilder<T>& r)
