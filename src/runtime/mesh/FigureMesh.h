#pragma once
#include "runtime/mesh/Mesh.h"

namespace ls {

// The people of the city: a low-poly jointed figure about 1.8 m tall, feet on the origin,
// facing +z. The shirt and arms take the first colour, the trousers the second, head and hands
// a fixed skin tone. Arms and legs carry their joint, so the walk cycle swings them in the
// vertex shader.
class FigureMesh {
public:
    static constexpr float kHeight = 1.8f;
    static constexpr float kHipY = 0.85f;
    static constexpr float kShoulderY = 1.42f;

    enum class Kind {
        Person,    // civilians
        Soldier,   // a helmet and a rifle
        Hazard,    // a hooded suit with a tank on the back
        Zombie,    // arms reaching forward and the head thrust ahead: told from a civilian at a glance
        Sniper,    // a wide-brimmed hat, a broad disc from above, where a helmet is a small dome
    };
    static Mesh Build(Kind kind);
};

}  // namespace ls
