/*
 * Breaks text at line feeds and then at the wrap width, returning pointers into the caller's
 * string, which must outlive the result unchanged. A lone line feed gives one empty line; empty
 * text or a null font gives none.
 */
#include "runtime/gfx/TextLayout.h"

#include <algorithm>

#include <imgui.h>

namespace ls {

std::vector<TextLayout::Line> TextLayout::Lines(ImFont* font, float pixels, const std::string& text, float wrapWidth,
                                                int maxLines) {
    std::vector<Line> lines;
    if (!font || text.empty()) return lines;
    const float fontScale = pixels / font->FontSize;
    // At least one font size wide, so a tiny or negative box still yields lines.
    const float wrap = std::max(wrapWidth, pixels);
    const char* p = text.data();
    const char* end = text.data() + text.size();
    // A text that ends with a line feed (the console's lines each do) has no empty line after it.
    const char* last = (end > p && end[-1] == '\n') ? end - 1 : end;
    while (p <= last) {
        const char* nl = std::find(p, last, '\n');
        const char* s = p;
        if (s == nl) lines.push_back({s, s});
        while (s < nl) {
            const char* brk = font->CalcWordWrapPositionA(fontScale, s, nl, wrap);
            // Forces progress when nothing fits; otherwise this loop would not end.
            if (brk <= s) brk = s + 1;
            const char* e = brk;
            while (e > s && (e[-1] == ' ')) --e;
            lines.push_back({s, e});
            s = brk;
            while (s < nl && *s == ' ') ++s;
        }
        if (nl == last) break;
        p = nl + 1;
    }
    // Drops the oldest lines from the front.
    if (maxLines > 0 && lines.size() > static_cast<size_t>(maxLines))
        lines.erase(lines.begin(), lines.end() - maxLines);
    return lines;
}

}  // namespace ls
