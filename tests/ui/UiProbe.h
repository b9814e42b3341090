#pragma once
// A behaviour that records the interface calls it receives, for the interface tests.
#include <string>
#include <vector>

#include "runtime/scene/Scene.h"

namespace ls::test {

class UiProbe : public Behaviour {
public:
    std::vector<std::string> calls;

    void Clicked() { calls.push_back("Clicked"); }
    void TakeFloat(float v) { calls.push_back("float " + std::to_string(v)); }
    void TakeInt(int32_t v) { calls.push_back("int " + std::to_string(v)); }
    void TakeBool(bool v) { calls.push_back(v ? "bool true" : "bool false"); }
    void TakeText(std::string v) { calls.push_back("text " + v); }
    void Enter() { calls.push_back("Enter"); }
    void Exit() { calls.push_back("Exit"); }
    void Down() { calls.push_back("Down"); }
    void Up() { calls.push_back("Up"); }
};

// A second receiver with one of the same method names, for calls without a class.
class UiEcho : public Behaviour {
public:
    int clicks = 0;
    void Clicked() { ++clicks; }
};

}  // namespace ls::test
