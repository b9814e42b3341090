#pragma once
#include <string>

#include "runtime/scene/DataContext.h"

namespace ls {

class Scene;

// The state of a run as JSON: frame count, game time, level, and every object (id, name, tag,
// layer, active, world position) with every registered field of every behaviour by its exact
// name. Everything in it comes in a fixed order, so the same seed, script and level give the
// same bytes.
class StateDump {
public:
    static OrderedJson Build(Scene& scene);
    static bool Write(Scene& scene, const std::string& path, std::string& error);
};

}  // namespace ls
