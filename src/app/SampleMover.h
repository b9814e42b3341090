#pragma once
#include "runtime/scene/Scene.h"

// The sample level's moving marker: circles its start point, pings a partner object every
// second and keeps a small routine going, so one short level exercises the loader, random
// draws, messages, delayed calls and routines end to end.
class SampleMover : public ls::Behaviour {
public:
    float speed = 90.0f;  // degrees per second
    float radius = 2.0f;
    ls::ObjectRef partner;
    int32_t pings = 0;
    int32_t beats = 0;
    float angle = 0.0f;

    void Start() override;
    void Update() override;
    void Ping();
    void Pong() { ++pings; }

private:
    ls::Routine Heartbeat();
    ls::Vec3 centre_{0.0f};
};
