#pragma once
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/scene/AssetRef.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/ObjectRef.h"
#include "runtime/scene/Ref.h"

namespace ls {

class AudioSource;
class Collider;
class GameController;

// The blast of a mine, a C4 charge or a shell. Everything happens once, before its first frame:
// the sound, the scorch mark, and every tagged thing within a random kill radius told to die,
// with the civilians and zombies among them counted for the match. Its template decides how long
// the smoke and the mark stay.
class Explosion : public Behaviour {
public:
    std::vector<AssetRef<AudioClip>> ExplosionSound;
    float KillRadiusMin = 0.0f;
    float KillRadiusMax = 0.0f;
    ObjectRef _Sprite;
    Ref<AudioSource> audioSource;
    Ref<GameController> gameController;

    void Start() override;

private:
    void PlaySound();
    void PlaceMark();
    void Kill(float radius);

    std::vector<Collider*> hits_;
};

}  // namespace ls
