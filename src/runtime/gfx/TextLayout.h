#pragma once
#include <string>
#include <vector>

struct ImFont;

namespace ls {

// How the interface breaks a label into lines, shared by the painter and by the checks that a
// text fits its box: explicit '\n' first (a final one adds no line), then word wrap at the
// box's width, then, with maxLines above 0, only the last maxLines lines.
class TextLayout {
public:
    struct Line {
        const char* begin;
        const char* end;
    };
    // Line spacing as a share of the font's pixel size.
    static constexpr float kLineSpacing = 1.15f;
    // The interface's fonts (Latin and Cyrillic) and the two sizes they are baked at.
    static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr float kSmallBake = 20.0f;
    static constexpr float kLargeBake = 44.0f;
    // The small bake is sharp up to its size; larger text scales the large bake down.
    static bool UsesLargeBake(float pixels) { return pixels > kSmallBake * 1.05f; }

    static std::vector<Line> Lines(ImFont* font, float pixels, const std::string& text, float wrapWidth, int maxLines = 0);
};

}  // namespace ls
