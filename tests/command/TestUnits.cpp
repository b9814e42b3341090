#include "TestUnits.h"

#include "runtime/scene/ClassBuilder.h"

using ls::test::TestCharge;
LS_CLASS(TestCharge) { c.Method<&TestCharge::Explode>("Explode"); }

#ifndef LS_TEST_REAL_HELICOPTER
namespace ls {
LS_CLASS(UnitHelicopter) {
    c.Field("evacuation", &UnitHelicopter::evacuation);
    c.Method<&UnitHelicopter::EndEvac>("EndEvac");
}
}  // namespace ls
#endif
