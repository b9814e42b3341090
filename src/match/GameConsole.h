#pragma once
#include <string>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/Text.h"

namespace ls {

// The small status area of the match interface. Lines pile up under each other and all go
// together a fixed time after the first line of a burst; a line equal to the last accepted one
// is dropped, so a held button or a repeated refusal does not flood the screen.
class GameConsole : public Behaviour {
public:
    Ref<Text> consoleText;
    std::string lastMessage;
    float clearTime = 4.0f;
    float _clearTime = 0.0f;

    void Awake() override;
    void Update() override;

    void AddMessage(const std::string& message);

private:
    void ClearConsole();
};

}  // namespace ls
