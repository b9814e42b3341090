#pragma once
#include <cstdint>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/Image.h"

namespace ls {

class GameController;

// The match's speed: x1, x2 or x4 through the time scale, from the HUD's speed buttons or the
// keys 1, 2 and 3. A pause (time scale 0, the pause menu's) always wins: a speed picked while
// paused is ignored, and resuming runs at whatever the pause menu sets, which the control then
// shows. Once the match is over the speed goes back to x1 and the control hides, so the end
// panel, the next level and the main menu never run fast.
class GameSpeed : public Behaviour {
public:
    Ref<GameController> gameController;
    // The speeds the buttons and keys 1..3 choose, in order.
    std::vector<float> speeds{1.0f, 2.0f, 4.0f};
    // The speed shown as chosen (1 at level start).
    float speed = 1.0f;
    // The scene's time scale as last seen (the dump shows what the match ran at).
    float timeScale = 1.0f;
    // One image per speed, in the order of `speeds`: the chosen one takes activeColor.
    std::vector<Ref<Image>> speedButtons;
    Vec4 activeColor{0.93f, 0.62f, 0.18f, 1.0f};
    Vec4 idleColor{0.23f, 0.29f, 0.36f, 1.0f};
    // Hidden once the match is over.
    ObjectRef panel;

    void Awake() override;
    void Update() override;

    // Picks speeds[index]; ignored while paused or after the match.
    void SetSpeedIndex(int32_t index);
    // True when a speed change would be taken now.
    bool CanChange() const;

private:
    void ShowChosen();
    bool stopped_ = false;
};

}  // namespace ls
