#pragma once
#include "runtime/core/Names.h"

namespace ls::tags {

// The tags that units of every folder test, and the message every kill sends, interned once
// each: a tag test is then a compare of two numbers.
inline NameId Zombie() {
    static const NameId id = Names::Intern("Zombie");
    return id;
}
inline NameId Human() {
    static const NameId id = Names::Intern("Human");
    return id;
}
inline NameId Vehicle() {
    static const NameId id = Names::Intern("Vehicle");
    return id;
}
inline NameId Untagged() {
    static const NameId id = Names::Intern("Untagged");
    return id;
}
inline NameId DestroyObject() {
    static const NameId id = Names::Intern("DestroyObject");
    return id;
}

}  // namespace ls::tags
