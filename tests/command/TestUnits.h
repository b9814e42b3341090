#pragma once
// Stand-ins for the unit behaviours that the roster talks to by name: a charge that notes when
// it was told to explode, and (until the real one exists) a helicopter with its evacuation flag.
#include <vector>

#include "runtime/scene/Scene.h"

namespace ls::test {

class TestCharge : public Behaviour {
public:
    std::vector<double>* explosions = nullptr;
    void Explode() {
        if (explosions) explosions->push_back(scene().time().time);
    }
};

}  // namespace ls::test

#if __has_include("support/UnitHelicopter.h")
#include "support/UnitHelicopter.h"
#define LS_TEST_REAL_HELICOPTER 1
#else
namespace ls {
class UnitHelicopter : public Behaviour {
public:
    bool evacuation = false;
    int32_t endEvacCalls = 0;
    void EndEvac() {
        ++endEvacCalls;
        evacuation = false;
    }
};
}  // namespace ls
#endif
