#pragma once
// Stand-ins for the unit behaviours that the roster talks to by name: a charge that notes when
// it was told to explode.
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
