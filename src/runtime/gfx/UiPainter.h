#pragma once
#include <string>
#include <vector>

#include "runtime/core/MathUtil.h"
#include "runtime/ui/UiRect.h"

struct ImFont;
struct ImDrawList;

namespace ls {

class Dropdown;
class Image;
class Panel;
class ShapeList;
class Scene;
class Slider;
class Text;
class Toggle;
class Widget;

// Draws the level's widget tree with Dear ImGui's draw lists, in the game's own look: rounded
// panels, bevelled buttons with hover / pressed / disabled tints, images with horizontal,
// vertical and radial fills, sliders, toggles and dropdowns, DejaVu Sans text (Latin and
// Cyrillic). Every widget is drawn at the rectangle the UiSystem computed for its hit tests, so
// what is seen and what is hit can never disagree. ImGui's own windows and input are not used.
class UiPainter {
public:
    UiPainter() = default;
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Needs the GL context current. False with the reason (the font file missing is only a
    // warning: ImGui's built-in font stands in, without Cyrillic).
    bool Init(std::string& why, std::string& warning);
    // Starts a frame of `width` x `height` pixels; then draw, then End renders it into the bound
    // framebuffer.
    void Begin(int width, int height, float deltaTime);
    void DrawInterface(Scene& scene);
    // The F3 overlay: lines of text in a box at the top-left corner, and under them a graph of
    // the last frames' times (milliseconds, oldest first) with the 60 and 30 fps lines.
    void DrawOverlay(const std::string& text, const std::vector<float>& frameMs);
    void End();

private:
    ImFont* FontFor(float pixels, bool bold) const;
    // `hovered`: a control under the pointer gets a light rim (the tint alone barely shows).
    void DrawPanel(ImDrawList* dl, const UiRect& r, const Vec4& color, float scale, bool control, bool hovered = false);
    void DrawImage(ImDrawList* dl, const Image& image, const UiRect& r, const Vec4& color, float scale, bool control,
                   bool hovered = false);
    void DrawText(ImDrawList* dl, const Text& text, const UiRect& r, const Vec4& color, float scale);
    void DrawSlider(ImDrawList* dl, const Slider& slider, const UiRect& r, float scale);
    void DrawToggle(ImDrawList* dl, const Toggle& toggle, const UiRect& r, float scale);
    // `background`: the colour of the header's own panel or image, or null when it has none.
    void DrawDropdown(ImDrawList* dl, const Dropdown& dropdown, const UiRect& r, float scale, bool hasGraphic,
                      const Vec4* background);
    void DrawDropdownList(ImDrawList* dl, const Dropdown& dropdown, float scale);
    void DrawLabel(ImDrawList* dl, const std::string& text, const UiRect& r, float pixels, bool bold, const Vec4& color,
                   int alignment);
    // A code-drawn picture (the minimap): its rectangles and lines, cut to the widget.
    void DrawShapes(ImDrawList* dl, const ShapeList& shapes, const UiRect& r, const Vec4& tint, float scale);
    // Screen rectangle (y up) to ImGui's top-left corner and bottom-right corner (y down).
    Vec2 TopLeft(const UiRect& r) const { return Vec2(r.min.x, static_cast<float>(height_) - r.min.y - r.size.y); }
    Vec2 BottomRight(const UiRect& r) const { return Vec2(r.min.x + r.size.x, static_cast<float>(height_) - r.min.y); }

    bool initialized_ = false;
    int width_ = 0, height_ = 0;
    ImFont* regular_[2] = {nullptr, nullptr};  // small and large bakes
    ImFont* bold_[2] = {nullptr, nullptr};
};

}  // namespace ls
