/*
 * Bakes a regular and a bold face at two sizes into a CPU-side font atlas, then measures strings
 * against them. The constructor leaves any failure in why_, which ready() reports and Measure
 * checks, so after a failed load every measurement is zero.
 */
#include "runtime/gfx/UiTextMetrics.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include <imgui.h>

#include "runtime/gfx/TextLayout.h"

namespace ls {

UiTextMetrics::UiTextMetrics() : atlas_(new ImFontAtlas()) {
    // The painter's glyph ranges and bakes.
    static constexpr ImWchar ranges[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2000, 0x206F, 0x2116, 0x2116, 0};
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    // ImGui asserts on a font file it cannot open, so the file is probed first and a missing one
    // gives null. The atlas keeps only a pointer to the ranges until it builds, hence the static
    // array.
    auto load = [&](const char* path, float size) -> ImFont* {
        FILE* f = std::fopen(path, "rb");
        if (!f) return nullptr;
        std::fclose(f);
        return atlas_->AddFontFromFileTTF(path, size, &config, ranges);
    };
    regular_[0] = load(TextLayout::kRegularFont, TextLayout::kSmallBake);
    regular_[1] = load(TextLayout::kRegularFont, TextLayout::kLargeBake);
    bold_[0] = load(TextLayout::kBoldFont, TextLayout::kSmallBake);
    bold_[1] = load(TextLayout::kBoldFont, TextLayout::kLargeBake);
    if (!regular_[0] || !regular_[1] || !bold_[0] || !bold_[1]) {
        why_ = std::string(TextLayout::kRegularFont) + " or its bold face: not found (install fonts-dejavu-core)";
        return;
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Called for its side effect: it builds the atlas, without which glyphs have no widths. The
    // pixels go unused.
    atlas_->GetTexDataAsAlpha8(&pixels, &w, &h);
    if (!atlas_->IsBuilt()) why_ = "the interface's font atlas did not build";
}

// The atlas owns the fonts, so the four pointers need no delete.
UiTextMetrics::~UiTextMetrics() { delete atlas_; }

bool UiTextMetrics::ready(std::string& why) const {
    why = why_;
    return why_.empty();
}

ImFont* UiTextMetrics::FontFor(float pixels, bool bold) const {
    ImFont* const* set = bold ? bold_ : regular_;
    return TextLayout::UsesLargeBake(pixels) ? set[1] : set[0];
}

UiTextMetrics::Size UiTextMetrics::Measure(const std::string& text, float pixels, bool bold, float wrapWidth, int maxLines) const {
    Size size;
    ImFont* font = why_.empty() ? FontFor(pixels, bold) : nullptr;
    if (!font) return size;
    const auto lines = TextLayout::Lines(font, pixels, text, wrapWidth, maxLines);
    size.lines = static_cast<int>(lines.size());
    size.height = pixels * TextLayout::kLineSpacing * static_cast<float>(lines.size());
    // Lines are already broken, so each is measured with no width limit or wrapping.
    for (const auto& line : lines)
        size.width = std::max(size.width, font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, line.begin, line.end).x);
    return size;
}

}  // namespace ls
