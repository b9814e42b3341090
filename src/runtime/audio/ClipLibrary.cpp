#include "runtime/audio/ClipLibrary.h"

#include "runtime/audio/ClipSynth.h"

namespace ls {

ClipLibrary::ClipLibrary() {
    const std::vector<std::string>& names = ClipSynth::Names();
    clips_.reserve(names.size());
    for (const std::string& name : names) {
        if (std::optional<AudioClip> clip = ClipSynth::Make(name)) clips_.push_back(std::move(*clip));
    }
}

const AudioClip* ClipLibrary::Find(std::string_view name) const {
    // A score of clips, looked up when level data is loaded: a scan is all this needs.
    for (const AudioClip& clip : clips_) {
        if (clip.name() == name) return &clip;
    }
    return nullptr;
}

}  // namespace ls
