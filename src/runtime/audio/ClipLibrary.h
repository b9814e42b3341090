#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "runtime/audio/AudioClip.h"

namespace ls {

// Every sound of the game, synthesized once when the library is made (the game makes one at
// start-up and keeps it for the whole run) and found by name. The clips never move or change
// afterwards, so the pointers that Find returns stay valid as long as the library lives.
class ClipLibrary {
public:
    ClipLibrary();
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;

    // The clip of that exact name, or nullptr; level data that names a clip we do not make is
    // the loader's to report, with the file and field.
    const AudioClip* Find(std::string_view name) const;
    const std::vector<AudioClip>& clips() const { return clips_; }

private:
    std::vector<AudioClip> clips_;
};

}  // namespace ls
