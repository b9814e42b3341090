/*
 * Registers Rigidbody's class description, with `isKinematic` as its field.
 */
#include "runtime/physics/Rigidbody.h"

#include "runtime/scene/ClassBuilder.h"

namespace ls {

LS_CLASS(Rigidbody) { c.Field("isKinematic", &Rigidbody::isKinematic); }

}  // namespace ls
