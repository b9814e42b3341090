#pragma once
#include <cstdint>
#include <vector>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Routine.h"

namespace ls {

class Animator;

// Cycles the menu's animated backdrops: one plays for 20 seconds of game time and then freezes
// under the next, in list order, round and round.
class MenuBackGround : public Behaviour {
public:
    std::vector<ObjectRef> backgrounds;
    int32_t currentBackgrount = 0;

    static constexpr float kShowSeconds = 20.0f;

    void Start() override;
    Routine ChangeBackground(float time);

private:
    Animator* AnimatorOf(int32_t index) const;
};

}  // namespace ls
