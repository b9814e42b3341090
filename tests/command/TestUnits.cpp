/*
 * Registers TestCharge with Explode under its name, for calls by name.
 */
#include "TestUnits.h"

#include "runtime/scene/ClassBuilder.h"

using ls::test::TestCharge;
LS_CLASS(TestCharge) { c.Method<&TestCharge::Explode>("Explode"); }
