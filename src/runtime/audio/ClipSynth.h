#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/audio/AudioClip.h"

namespace ls {

// The recipes of every sound the game plays: filtered noise, envelopes and oscillators, no
// recorded audio. Each clip draws its noise from a seed made from its own name, so a name always
// gives the same samples, in any order and on any machine.
class ClipSynth {
public:
    // Every clip the game knows, in the order the library makes them.
    static const std::vector<std::string>& Names();

    // Synthesizes the named clip; nothing for a name without a recipe.
    static std::optional<AudioClip> Make(std::string_view name);
};

}  // namespace ls
