#pragma once
#include <string>

#include "runtime/core/MathUtil.h"

struct ImFont;
struct ImFontAtlas;

namespace ls {

// The interface's text measured without a window: the painter's fonts baked on the CPU and
// its own line breaking, so a check that a text fits its box sees what the player will see.
class UiTextMetrics {
public:
    UiTextMetrics();
    ~UiTextMetrics();
    UiTextMetrics(const UiTextMetrics&) = delete;
    UiTextMetrics& operator=(const UiTextMetrics&) = delete;

    // False when the fonts are not installed (the reason in `why`).
    bool ready(std::string& why) const;

    struct Size {
        float width = 0.0f;   // the widest line, pixels
        float height = 0.0f;  // all lines, at the painter's line spacing
        int lines = 0;
    };
    // `text` at `pixels` wrapped at `wrapWidth`, as the painter lays it out.
    Size Measure(const std::string& text, float pixels, bool bold, float wrapWidth, int maxLines = 0) const;

private:
    ImFont* FontFor(float pixels, bool bold) const;

    ImFontAtlas* atlas_ = nullptr;
    ImFont* regular_[2] = {nullptr, nullptr};
    ImFont* bold_[2] = {nullptr, nullptr};
    std::string why_;
};

}  // namespace ls
