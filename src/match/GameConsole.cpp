/*
 * Appends messages to one label and wipes it when a countdown runs out. clearTime is the running
 * countdown, while _clearTime keeps the configured length from which AddMessage reloads it.
 */
#include "match/GameConsole.h"

#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(GameConsole) {
    c.Field("consoleText", &GameConsole::consoleText);
    c.Field("lastMessage", &GameConsole::lastMessage);
    c.Field("clearTime", &GameConsole::clearTime);
    c.Field("_clearTime", &GameConsole::_clearTime);
    c.Method<&GameConsole::AddMessage>("AddMessage");
}

void GameConsole::Awake() {
    ClearConsole();
    // Saved before Update starts to lower clearTime; otherwise later bursts would get a shortened
    // time.
    _clearTime = clearTime;
}

void GameConsole::Update() {
    if (clearTime > 0.0f) clearTime -= time().deltaTime;
    else ClearConsole();
}

void GameConsole::AddMessage(const std::string& message) {
    if (message == lastMessage) return;
    if (clearTime <= 0.0f) {
        // The first line after a wipe starts a new burst; later lines do not prolong it.
        ClearConsole();
        // With 4 seconds set, lines added at 0 and 3 seconds both go at about 4.
        clearTime = _clearTime;
    }
    if (Text* label = consoleText.get()) label->SetText(label->text + message + "\n");
    lastMessage = message;
}

void GameConsole::ClearConsole() {
    if (Text* label = consoleText.get()) label->SetText("");
}

}  // namespace ls
