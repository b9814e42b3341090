#pragma once
#include <cstdint>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"

namespace ls {

class UnitController;

// The snipers' look-at marker: on its creation it replaces any older one and turns every live
// sniper towards itself, emptying their candidate lists; it removes itself once the snipers, in
// list order and counted across frames, have all faced it one after the other.
class UnitSnipersLookAt : public Behaviour {
public:
    Ref<UnitController> uc;
    int32_t value = 0;

    void Start() override;
    void Update() override;
};

}  // namespace ls
