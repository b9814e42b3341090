#pragma once
#include <cstdint>
#include <vector>

#include "runtime/core/MathUtil.h"

namespace ls {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int32_t fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};       // screen pixels, x right, y up
    Vec2 deltaPosition{0.0f};
};

// The camera's keys (arrows, WASD, Q/E) are read while held; the others by their press.
enum class Key { Escape, F3, F4, F11, F12, Left, Right, Up, Down, W, A, S, D, Q, E, Count };

// This frame's pointer, touches and keys, filled by the platform (the window or the script).
// Positions are screen pixels with the origin at the bottom left, y up.
class Input {
public:
    // Platform side.
    void BeginFrame();  // clears the one-frame edges; the held state carries on
    void SetMousePosition(const Vec2& p) { mousePosition_ = p; }
    void PressMouse() { mouseDown_ = true; mouseHeld_ = true; }
    void ReleaseMouse() { mouseUp_ = mouseHeld_; mouseHeld_ = false; }
    void AddScroll(float amount) { scroll_ += amount; }
    void PressKey(Key k) { keysDown_[static_cast<int>(k)] = true; keysHeld_[static_cast<int>(k)] = true; }
    void ReleaseKey(Key k) { keysHeld_[static_cast<int>(k)] = false; }
    // A window that loses focus never hears the key go up.
    void ReleaseAllKeys() { for (bool& k : keysHeld_) k = false; }
    // The pointer is over the game's window (the script's pointer is, once it moved).
    void SetMouseInside(bool inside) { mouseInside_ = inside; }
    void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
    // Replaces the touch with the same finger, or adds it.
    void UpdateTouch(const Touch& t);
    void SetTouchSupported(bool s) { touchSupported_ = s; }

    // Game side.
    const Vec2& mousePosition() const { return mousePosition_; }
    bool GetMouseButtonDown() const { return mouseDown_; }
    bool GetMouseButton() const { return mouseHeld_; }
    bool GetMouseButtonUp() const { return mouseUp_; }
    // "Mouse ScrollWheel": one wheel notch is 0.1.
    float scrollWheel() const { return scroll_; }
    bool GetKeyDown(Key k) const { return keysDown_[static_cast<int>(k)]; }
    bool GetKey(Key k) const { return keysHeld_[static_cast<int>(k)]; }
    bool mouseInside() const { return mouseInside_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_[static_cast<size_t>(i)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    bool touchSupported() const { return touchSupported_; }

private:
    Vec2 mousePosition_{0.0f};
    bool mouseDown_ = false, mouseHeld_ = false, mouseUp_ = false;
    float scroll_ = 0.0f;
    bool keysDown_[static_cast<int>(Key::Count)] = {};
    bool keysHeld_[static_cast<int>(Key::Count)] = {};
    bool mouseInside_ = false;
    std::vector<Touch> touches_;
    bool touchSupported_ = false;
};

}  // namespace ls
