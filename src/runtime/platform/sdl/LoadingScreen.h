#pragma once
#include <memory>
#include <string>

namespace ls {

class FrameRenderer;
class GameObject;
class Image;
class Scene;
class Text;

// What the window shows while a level is built: the game's name, what is being built and a bar
// that fills as the build goes. It is an interface of its own in a scene of its own, drawn by the
// same renderer as the game, because the game's scene is half made while it is being built.
class LoadingScreen {
public:
    LoadingScreen();
    ~LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    // english: the interface language is English (the store's "GameLanguage" 2), else Russian.
    // menu: the main menu is being loaded, not a city.
    void Set(float fraction, bool english, bool menu);
    // Draws it at `quality` (the game's level, so the renderer keeps its buffers).
    void Draw(FrameRenderer& renderer, int width, int height, int quality);

    Scene& scene() { return *scene_; }

private:
    std::unique_ptr<Scene> scene_;
    Text* title_ = nullptr;
    Text* caption_ = nullptr;
    Text* percent_ = nullptr;
    Image* fill_ = nullptr;
};

}  // namespace ls
