/*
 * Writes the same Euler angles as the world rotation at start and again every frame, replacing any
 * turn made in between.
 */
#include "camera/MouseLookRoot.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/GameObject.h"

namespace ls {

LS_CLASS(MouseLookRoot) { c.Field("Rotation", &MouseLookRoot::Rotation); }

void MouseLookRoot::Start() { gameObject().SetRotation(math::Euler(Rotation)); }

void MouseLookRoot::Update() { gameObject().SetRotation(math::Euler(Rotation)); }

}  // namespace ls
