#pragma once
#include <cstdint>

namespace ls {

// Game time. Scaled time stops while timeScale is 0; physics runs in fixed steps of scaled time.
struct Time {
    double time = 0.0;              // scaled seconds since the run began
    double unscaledTime = 0.0;
    float deltaTime = 0.0f;         // this frame's scaled time; the fixed step inside physics steps
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a stall never turns into more than this much game time
    int64_t frameCount = 0;
    int physicsStepsThisFrame = 0;
    bool inPhysicsStep = false;
};

}  // namespace ls
