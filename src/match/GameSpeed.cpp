/*
 * Sets the scene's time scale from a list of speeds and mirrors it on the buttons. Keys read in
 * Update take the same path as outside calls to SetSpeedIndex, where CanChange refuses a pick
 * while paused or after the match. ShowChosen then colours the button whose entry equals speed.
 */
#include "match/GameSpeed.h"

#include "match/GameController.h"
#include "runtime/scene/ClassBuilder.h"
#include "runtime/scene/Scene.h"

namespace ls {

LS_CLASS(GameSpeed) {
    c.Field("gameController", &GameSpeed::gameController);
    c.Field("speeds", &GameSpeed::speeds);
    c.Field("speed", &GameSpeed::speed);
    c.Field("timeScale", &GameSpeed::timeScale);
    c.Field("speedButtons", &GameSpeed::speedButtons);
    c.Field("activeColor", &GameSpeed::activeColor);
    c.Field("idleColor", &GameSpeed::idleColor);
    c.Field("panel", &GameSpeed::panel);
    c.Method<&GameSpeed::SetSpeedIndex>("SetSpeedIndex");
}

void GameSpeed::Awake() {
    if (!gameController) gameController = scene().FindFirst<GameController>(true);
    timeScale = time().timeScale;
    ShowChosen();
}

bool GameSpeed::CanChange() const {
    const GameController* game = gameController.get();
    // GameOver is tested beside stopped_ because a call can come in before Update has seen the end
    // of the match.
    if (stopped_ || (game && game->GameOver)) return false;
    return scene().time().timeScale > 0.0f;
}

void GameSpeed::SetSpeedIndex(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= speeds.size() || !CanChange()) return;
    speed = speeds[static_cast<size_t>(index)];
    scene().SetTimeScale(speed);
    timeScale = speed;
    ShowChosen();
}

void GameSpeed::Update() {
    const GameController* game = gameController.get();
    if (!stopped_ && game && game->GameOver) {
        // The end of the match: behind the end panel the city goes on at its own pace.
        stopped_ = true;
        // A scale of 0 is left alone, so the end of the match does not lift a pause.
        if (scene().time().timeScale > 0.0f) scene().SetTimeScale(1.0f);
        speed = 1.0f;
        if (GameObject* p = panel.get()) p->SetActive(false);
    }
    const Input& in = scene().input();
    if (in.GetKeyDown(Key::Digit1)) SetSpeedIndex(0);
    if (in.GetKeyDown(Key::Digit2)) SetSpeedIndex(1);
    if (in.GetKeyDown(Key::Digit3)) SetSpeedIndex(2);
    // Someone else moved the time scale (the pause menu's resume sets 1): show what runs.
    const float now = scene().time().timeScale;
    // A pause leaves speed as it is: at 4 the mark stays on 4 while paused, and resuming at 1
    // moves it to 1.
    if (now > 0.0f && now != speed) speed = now;
    timeScale = now;
    ShowChosen();
}

void GameSpeed::ShowChosen() {
    // The comparison is exact, which works for values copied from speeds; a scale that is not in
    // the list leaves the buttons idle.
    for (size_t i = 0; i < speedButtons.size(); ++i)
        if (Image* image = speedButtons[i].get())
            image->color = i < speeds.size() && speeds[i] == speed ? activeColor : idleColor;
}

}  // namespace ls
