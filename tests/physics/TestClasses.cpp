/*
 * Holds the one LS_CLASS entry for ContactLog, which several test files share.
 */
#include "PhysicsTestScene.h"
#include "runtime/scene/ClassBuilder.h"

using ls::test::ContactLog;
LS_CLASS(ContactLog) {}
