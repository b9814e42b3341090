#pragma once
#include <cstddef>

namespace ls {

// Where one frame's time went, phase by phase (milliseconds of wall time). A slow frame is found
// by comparing its phases with an ordinary frame's: whether it ran two physics steps, spawned a
// burst of objects, or one system simply took longer.
struct FramePhases {
    // Systems beyond this many are timed together in the last entry.
    static constexpr size_t kMaxSystems = 12;

    int physicsSteps = 0;
    int objectsCreated = 0;
    int objectsDestroyed = 0;
    double interfaceMs = 0.0;
    double startsMs = 0.0;
    double fixedUpdateMs = 0.0;  // the behaviours' physics-step hooks, every step of the frame
    double updateMs = 0.0;
    double routinesMs = 0.0;     // routines and delayed calls
    double destroyMs = 0.0;      // the end of the frame's destroys
    // Building new objects and their creation hooks, wherever in the frame they ran (so this
    // time is also inside the phase that asked for them).
    double createMs = 0.0;
    double systemStepMs[kMaxSystems] = {};  // each system's physics step, in the order added
    double systemLateMs[kMaxSystems] = {};  // each system's late phase
    double totalMs = 0.0;        // the whole frame, end of frame included
};

}  // namespace ls
