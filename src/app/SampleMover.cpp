/*
 * Circles an object round its start position while a repeating call and a routine run beside the
 * frame updates. Start sets up all three; Ping messages the partner by name, and a partner of this
 * class counts it in Pong.
 */
#include "SampleMover.h"

#include <cmath>

#include "runtime/scene/ClassBuilder.h"

LS_CLASS(SampleMover) {
    c.Field("speed", &SampleMover::speed);
    c.Field("radius", &SampleMover::radius);
    c.Field("partner", &SampleMover::partner);
    c.Field("pings", &SampleMover::pings);
    c.Field("beats", &SampleMover::beats);
    c.Field("angle", &SampleMover::angle);
    c.Method<&SampleMover::Ping>("Ping");
    c.Method<&SampleMover::Pong>("Pong");
}

namespace {
const ls::NameId kPong = ls::Names::Intern("Pong");
}

void SampleMover::Start() {
    centre_ = gameObject().position();
    angle = scene().random().Range(0.0f, 360.0f);
    Invoke("Ping", 1.0f);
    StartRoutine(Heartbeat());
}

void SampleMover::Update() {
    angle = std::fmod(angle + speed * time().deltaTime, 360.0f);
    const float a = angle * ls::math::kDeg2Rad;
    gameObject().SetPosition(centre_ + ls::Vec3(std::sin(a), 0.0f, std::cos(a)) * radius);
    gameObject().SetRotation(ls::math::Euler(0.0f, angle + 90.0f, 0.0f));
}

void SampleMover::Ping() {
    if (partner) scene().SendMessage(partner.get(), kPong);
    // Queues the next call itself, even without a partner, so the chain goes on.
    Invoke("Ping", 1.0f);
}

ls::Routine SampleMover::Heartbeat() {
    for (;;) {
        // Waits before counting, so beats stays 0 for the first half second.
        co_await ls::WaitForSeconds{0.5f};
        ++beats;
    }
}
