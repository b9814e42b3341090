/*
 * Registers the two helper behaviours and binds DestroyObject to its message name.
 */
#include "SupportFixture.h"

#include "runtime/scene/ClassBuilder.h"

using ls::test::DeathCounter;
using ls::test::LandingLog;
LS_CLASS(DeathCounter) { c.Method<&DeathCounter::DestroyObject>("DestroyObject"); }
LS_CLASS(LandingLog) {}
