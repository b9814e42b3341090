#pragma once
// Small behaviours that record what the runtime does to them, shared by the runtime tests.
#include <string>
#include <vector>

#include "runtime/scene/Scene.h"

namespace ls::test {

// Every hook call as "<name>:<Hook>", in order, into a list the test owns.
class Recorder : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    std::string label;
    int32_t count = 0;
    float speed = 1.5f;
    ObjectRef other;
    Ref<Recorder> peer;
    TemplateRef spawn;
    std::vector<int32_t> numbers;

    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Ping() { Note("Ping"); ++count; }
    void Add(int32_t n) { count += n; }
    void Hello(GameObject* from) { Note(std::string("Hello from ") + (from ? from->name() : "nobody")); }
    void Later() { Note("Later"); }

    Routine Ticker(float step, int times) {
        for (int i = 0; i < times; ++i) {
            co_await WaitForSeconds{step};
            Note("tick");
        }
    }

    void Note(const std::string& what) {
        if (log) log->push_back((label.empty() ? gameObject().name() : label) + ":" + what);
    }
};

// Counts frames only, as cheaply as a behaviour can.
class Counter : public Behaviour {
public:
    int32_t frames = 0;
    void Update() override { ++frames; }
};

// No hooks at all.
class Inert : public Behaviour {
public:
    int32_t value = 0;
    void Poke() { ++value; }
};

}  // namespace ls::test
