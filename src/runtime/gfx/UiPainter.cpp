/*
 * Paints the scene's widgets and a performance overlay through Dear ImGui's draw lists and its
 * OpenGL 3 backend. After a successful Init, a frame is Begin, then the drawing calls, then End,
 * which sends everything to OpenGL. Interface rectangles have y up from the bottom left while
 * ImGui has y down from the top left, so corners are converted on the way in, using the height
 * that Begin stores. DrawInterface walks the widgets and hands each enabled component to the
 * matching Draw method; an open dropdown list and the overlay go to the foreground list and so end
 * up on top.
 */
#include "runtime/gfx/UiPainter.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Dropdown.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Panel.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/ShapeList.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"
#include "runtime/ui/UiSystem.h"
#include "runtime/ui/Widget.h"

namespace ls {
namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Pixel sizes the glyphs are rasterised at. Each face is loaded at both, and FontFor picks between
// them.
constexpr float kSmallBake = 20.0f;
constexpr float kLargeBake = 44.0f;

// Packs a colour into 8 bits a channel. Tinted or brightened values may leave 0 to 1, so they are
// clamped first.
ImU32 Color(const Vec4& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f),
                                                 std::clamp(c.z, 0.0f, 1.0f), std::clamp(c.w, 0.0f, 1.0f)));
}
// Scales the colour and keeps alpha, so a darkened base is as transparent as the thing it belongs
// to.
Vec4 Shade(const Vec4& c, float f) { return Vec4(Vec3(c) * f, c.w); }
ImVec2 Im(const Vec2& v) { return ImVec2(v.x, v.y); }

// The game's palette for controls that have no graphic of their own.
const Vec4 kTrack{0.16f, 0.17f, 0.20f, 0.9f};
// Marks what is active: the filled part of a slider, a toggle's tick, the hovered list entry.
const Vec4 kAccent{0.93f, 0.62f, 0.18f, 1.0f};
// The light surfaces (knob, toggle box, list) and the ink on dark headers; kDark is the ink on
// light ones.
const Vec4 kLight{0.95f, 0.95f, 0.93f, 1.0f};
const Vec4 kDark{0.12f, 0.12f, 0.14f, 1.0f};

}  // namespace

// Does nothing unless Init succeeded, because a failed Init has already destroyed its context. The
// backend goes first, since its state hangs on the ImGui context.
UiPainter::~UiPainter() {
    if (!initialized_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

// Needs a current OpenGL context. A missing regular font only fills `warning` and drawing goes on
// with a substitute; false, with `why` filled, means the backend did not start.
bool UiPainter::Init(std::string& why, std::string& warning) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // By default ImGui writes its settings file into the working directory; null names turn the
    // files off.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Latin, Cyrillic, and the punctuation both languages' texts use (dashes, quotes, ellipsis, «», №).
    static constexpr ImWchar ranges[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2000, 0x206F, 0x2116, 0x2116, 0};
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    // Probes the file first because ImGui treats a missing font file as a usage error and asserts
    // in debug builds; here it is an ordinary case that returns null.
    auto load = [&](const char* path, float size) -> ImFont* {
        if (FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
            // ImGui keeps the pointer to `ranges` until the atlas is built, so the array is static
            // and outlives this function.
            return io.Fonts->AddFontFromFileTTF(path, size, &config, ranges);
        }
        return nullptr;
    };
    regular_[0] = load(kRegularFont, kSmallBake);
    regular_[1] = load(kRegularFont, kLargeBake);
    bold_[0] = load(kBoldFont, kSmallBake);
    bold_[1] = load(kBoldFont, kLargeBake);
    if (!regular_[0] || !regular_[1]) {
        warning = std::string(kRegularFont) + ": not found (install fonts-dejavu-core); Cyrillic text will not show";
        // One built-in font serves whichever slots are empty; a size that did load is kept.
        ImFont* fallback = io.Fonts->AddFontDefault();
        regular_[0] = regular_[0] ? regular_[0] : fallback;
        regular_[1] = regular_[1] ? regular_[1] : fallback;
    }
    // Runs after the regular fallback so that bold can inherit it too. From here all four slots
    // hold a font, which FontFor's callers rely on without checking.
    if (!bold_[0]) bold_[0] = regular_[0];
    if (!bold_[1]) bold_[1] = regular_[1];
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        why = "the interface renderer could not start on this OpenGL context";
        // Undone here because initialized_ is still false and the destructor will skip its own
        // cleanup.
        ImGui::DestroyContext();
        return false;
    }
    initialized_ = true;
    return true;
}

// Slot 0 is the small bake and slot 1 the large. The limit is 20 * 1.05 = 21 pixels, so 21 uses
// the small bake and 22 shrinks the large one to half.
ImFont* UiPainter::FontFor(float pixels, bool bold) const {
    ImFont* const* set = bold ? bold_ : regular_;
    // The small bake is sharp up to its size; larger text scales the large bake down.
    return pixels <= kSmallBake * 1.05f ? set[0] : set[1];
}

// Opens the frame and must precede any drawing. The stored height is also what DrawImage flips y
// with, so it has to be the size of the target really drawn to.
void UiPainter::Begin(int width, int height, float deltaTime) {
    width_ = width;
    height_ = height;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // ImGui asserts on a frame time that is not positive, so a paused or first frame counts as
    // 1/60 s.
    io.DeltaTime = deltaTime > 0.0f ? deltaTime : 1.0f / 60.0f;
    // The backend goes first: it creates its device objects, if they are not there yet, before
    // ImGui starts the frame.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
}

// Render closes the draw lists and the backend then draws them into the framebuffer bound at this
// moment, the background list before the foreground one.
void UiPainter::End() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Draws a flat rounded panel, or a raised button when `control` is set. An empty rectangle or a
// fully transparent colour draws nothing.
void UiPainter::DrawPanel(ImDrawList* dl, const UiRect& r, const Vec4& color, float scale, bool control, bool hovered) {
    if (r.size.x <= 0.0f || r.size.y <= 0.0f || color.w <= 0.0f) return;
    const ImVec2 a = Im(TopLeft(r)), b = Im(BottomRight(r));
    // The radius is held to half the shorter side: a button 12 pixels high at scale 1 gets 6, not
    // 10.
    const float rounding = std::min(std::min(r.size.x, r.size.y) * 0.5f, (control ? 10.0f : 8.0f) * scale);
    if (control) {
        // Buttons stand on a darker base with a lighter top half, so they read as pressable.
        const float lift = 3.0f * scale;
        // The base goes down first, shifted by `lift`, so just its lower edge shows under the
        // face. It reaches that far below the rectangle.
        dl->AddRectFilled(ImVec2(a.x, a.y + lift), ImVec2(b.x, b.y + lift), Color(Shade(color, 0.55f)), rounding);
        dl->AddRectFilled(a, b, Color(color), rounding);
        // Brightens and caps at 1: a channel of 0.5 becomes 0.5 * 1.12 + 0.04 = 0.6.
        const Vec4 top = Vec4(glm::min(Vec3(color) * 1.12f + Vec3(0.04f), Vec3(1.0f)), color.w);
        // Rounds the top corners alone, since the lower edge of this half crosses the middle of
        // the face in a straight line.
        dl->AddRectFilled(a, ImVec2(b.x, a.y + (b.y - a.y) * 0.5f), Color(top), rounding, ImDrawFlags_RoundCornersTop);
        dl->AddRect(a, b, Color(Vec4(Vec3(color) * 0.45f, std::min(color.w, 0.9f))), rounding, 0, std::max(1.0f, 1.5f * scale));
        if (hovered) {
            // The hover rim lies inside the dark outline; its radius shrinks by the same inset so
            // that the two curves stay parallel.
            const float inset = std::max(1.0f, 1.5f * scale);
            dl->AddRect(ImVec2(a.x + inset, a.y + inset), ImVec2(b.x - inset, b.y - inset), Color(Vec4(1.0f, 1.0f, 1.0f, 0.55f * color.w)),
                        std::max(rounding - inset, 0.0f), 0, std::max(1.5f, 2.0f * scale));
        }
    } else {
        dl->AddRectFilled(a, b, Color(color), rounding);
        // Faint panels get no outline, which would stand out more than their fill.
        if (color.w > 0.5f)
            dl->AddRect(a, b, Color(Vec4(Vec3(color) * 0.6f, color.w * 0.6f)), rounding, 0, std::max(1.0f, scale));
    }
}

// Works in three steps: narrow the clip to the filled share, draw the picture the sprite names at
// full size, restore the clip. A partly filled image is therefore cut off, not squeezed. The
// radial fill is the exception: it draws a plain pie in the image's colour and returns, whatever
// the sprite.
void UiPainter::DrawImage(ImDrawList* dl, const Image& image, const UiRect& r, const Vec4& color, float scale, bool control,
                          bool hovered) {
    const float fill = image.shownFill();
    if (fill <= 0.0f || color.w <= 0.0f) return;
    const ImVec2 a = Im(TopLeft(r)), b = Im(BottomRight(r));
    switch (image.fillMethod) {
        case FillMethod::none:
            break;
        case FillMethod::horizontal: {
            // A width of 200 with fill 0.25 keeps 50 pixels: the right-hand ones for origin 1, the
            // left-hand ones otherwise.
            const float w = (b.x - a.x) * fill;
            if (image.fillOrigin == 1) dl->PushClipRect(ImVec2(b.x - w, a.y), b, true);
            else dl->PushClipRect(a, ImVec2(a.x + w, b.y), true);
            break;
        }
        case FillMethod::vertical: {
            const float h = (b.y - a.y) * fill;
            // Screen y grows downwards, so origin 1 keeps the top part and any other origin the
            // bottom.
            if (image.fillOrigin == 1) dl->PushClipRect(a, ImVec2(b.x, a.y + h), true);
            else dl->PushClipRect(ImVec2(a.x, b.y - h), b, true);
            break;
        }
        case FillMethod::radial360: {
            // A pie about the centre: rays every 2 degrees out to the rectangle's edge.
            const Vec2 c = r.center();
            // Angles are anticlockwise from +x with y up, so origins 0 to 3 start at the bottom,
            // right, top and left. The clamp keeps a bad origin inside the array.
            const float start = std::array<float, 4>{-90.0f, 0.0f, 90.0f, 180.0f}[static_cast<size_t>(std::clamp(image.fillOrigin, 0, 3))];
            const float sweep = 360.0f * fill * (image.fillClockwise ? -1.0f : 1.0f);
            // A quarter fill sweeps 90 degrees in 45 steps; a sliver under 2 degrees still gets
            // one.
            const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / 2.0f)));
            auto edge = [&](float deg) {
                const Vec2 d(std::cos(deg * math::kDeg2Rad), std::sin(deg * math::kDeg2Rad));
                // Distances along the ray to the vertical and horizontal sides; the nearer is
                // where it leaves the rectangle. In a 100 by 40 box at 45 degrees these are 70.7
                // and 28.3, so the ray ends on the horizontal side. A ray parallel to a side takes
                // FLT_MAX and that side drops out.
                const float tx = std::abs(d.x) > 1e-6f ? (r.size.x * 0.5f) / std::abs(d.x) : FLT_MAX;
                const float ty = std::abs(d.y) > 1e-6f ? (r.size.y * 0.5f) / std::abs(d.y) : FLT_MAX;
                const Vec2 p = c + d * std::min(tx, ty);
                // The point was found with y up; ImGui needs it measured from the top.
                return ImVec2(p.x, static_cast<float>(height_) - p.y);
            };
            const ImVec2 centre(c.x, static_cast<float>(height_) - c.y);
            const ImU32 col = Color(color);
            for (int i = 0; i < steps; ++i) {
                const float d0 = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
                const float d1 = start + sweep * static_cast<float>(i + 1) / static_cast<float>(steps);
                dl->AddTriangleFilled(centre, edge(d0), edge(d1), col);
            }
            return;
        }
    }
    const ImU32 col = Color(color);
    const std::string& s = image.sprite;
    const ImVec2 mid((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    // Icons are sized by the shorter side, so they keep their shape in a wide rectangle.
    const float half = std::min(b.x - a.x, b.y - a.y) * 0.5f;
    if (s.empty() || s == "panel" || s == "button") {
        DrawPanel(dl, r, color, scale, control, hovered);
    } else if (s == "circle" || s == "dot") {
        dl->AddCircleFilled(mid, half, col, 40);
    } else if (s == "ring") {
        // The stroke is centred on its radius: half = 50 gives 42.5 with a width of 11, so it
        // spans 37 to 48 and stays inside the box.
        dl->AddCircle(mid, half * 0.85f, col, 40, half * 0.22f);
    } else if (s == "cross" || s == "close") {
        const float k = half * 0.7f, t = std::max(2.0f, half * 0.25f);
        dl->AddLine(ImVec2(mid.x - k, mid.y - k), ImVec2(mid.x + k, mid.y + k), col, t);
        dl->AddLine(ImVec2(mid.x - k, mid.y + k), ImVec2(mid.x + k, mid.y - k), col, t);
    } else if (s == "check" || s == "tick") {
        const float k = half * 0.75f, t = std::max(2.0f, half * 0.22f);
        // With y down, the first stroke falls to the right and the second rises to the tip.
        dl->AddLine(ImVec2(mid.x - k, mid.y), ImVec2(mid.x - k * 0.3f, mid.y + k * 0.6f), col, t);
        dl->AddLine(ImVec2(mid.x - k * 0.3f, mid.y + k * 0.6f), ImVec2(mid.x + k, mid.y - k * 0.6f), col, t);
    } else if (s == "arrow" || s == "play") {
        dl->AddTriangleFilled(ImVec2(mid.x - half * 0.6f, mid.y - half * 0.75f), ImVec2(mid.x + half * 0.8f, mid.y),
                              ImVec2(mid.x - half * 0.6f, mid.y + half * 0.75f), col);
    } else if (s == "star") {
        // Ten points alternate between outer and inner radius, the first straight up. The star is
        // concave, so it is filled as triangles round the centre, and the modulo joins the last
        // point to the first.
        std::vector<ImVec2> points;
        for (int i = 0; i < 10; ++i) {
            const float ang = -math::kPi / 2 + static_cast<float>(i) * math::kPi / 5;
            const float rad = (i % 2 == 0) ? half : half * 0.45f;
            points.emplace_back(mid.x + std::cos(ang) * rad, mid.y + std::sin(ang) * rad);
        }
        for (int i = 0; i < 10; ++i) dl->AddTriangleFilled(mid, points[static_cast<size_t>(i)], points[static_cast<size_t>((i + 1) % 10)], col);
    } else {
        // A named icon we do not draw yet: a rounded tile, so the widget still shows.
        dl->AddRectFilled(a, b, col, std::min(half, 8.0f * scale));
    }
    // Must match the two cases that pushed a clip above. A missing pop would cut later widgets, an
    // extra one would upset the list's clip stack.
    if (image.fillMethod == FillMethod::horizontal || image.fillMethod == FillMethod::vertical) dl->PopClipRect();
}

// Wraps the text to the rectangle's width, then places the block by alignment, a number from 0
// (upper left) by rows to 8 (lower right). It does not clip: text too tall for the rectangle runs
// past it.
void UiPainter::DrawLabel(ImDrawList* dl, const std::string& text, const UiRect& r, float pixels, bool bold,
                          const Vec4& color, int alignment) {
    if (text.empty() || pixels <= 0.5f || color.w <= 0.0f) return;
    ImFont* font = FontFor(pixels, bold);
    // The wrap call wants a factor on the baked size, not pixels: 22 pixels from the 44 bake is
    // 0.5.
    const float fontScale = pixels / font->FontSize;
    const float wrap = std::max(r.size.x, pixels);
    // Break into lines: explicit newlines, then word wrap at the rectangle's width.
    std::vector<std::pair<const char*, const char*>> lines;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p <= end) {
        const char* nl = std::find(p, end, '\n');
        const char* s = p;
        // An empty line is kept as an empty range, so it still takes up its height.
        if (s == nl) lines.emplace_back(s, s);
        while (s < nl) {
            const char* brk = font->CalcWordWrapPositionA(fontScale, s, nl, wrap);
            if (brk <= s) brk = s + 1;
            // Spaces round a break are dropped on both sides, so centred and right-aligned lines
            // are measured by their visible text.
            const char* e = brk;
            while (e > s && (e[-1] == ' ')) --e;
            lines.emplace_back(s, e);
            s = brk;
            while (s < nl && *s == ' ') ++s;
        }
        if (nl == end) break;
        p = nl + 1;
    }
    const float lineHeight = pixels * 1.15f;
    const float total = lineHeight * static_cast<float>(lines.size());
    const Vec2 tl = TopLeft(r), br = BottomRight(r);
    const int column = alignment % 3, row = alignment / 3;  // upperLeft .. lowerRight
    // In a box from y = 10 to 110, three lines of 20 pixels are 69 high; the middle row starts at
    // (120 - 69) / 2 = 25.5, and half the spare line spacing moves that to 27.
    float y = row == 0 ? tl.y : row == 1 ? (tl.y + br.y - total) * 0.5f : br.y - total;
    y += (lineHeight - pixels) * 0.5f;
    const ImU32 col = Color(color);
    for (const auto& [s, e] : lines) {
        const float w = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, s, e).x;
        const float x = column == 0 ? tl.x : column == 1 ? (tl.x + br.x - w) * 0.5f : br.x - w;
        // Whole-pixel positions keep the glyphs from blurring between pixels.
        dl->AddText(font, pixels, ImVec2(std::round(x), std::round(y)), col, s, e);
        y += lineHeight;
    }
}

// Font size is in canvas units and becomes pixels through `scale`. The cast relies on the
// alignment enum being numbered by rows, as DrawLabel decodes it.
void UiPainter::DrawText(ImDrawList* dl, const Text& text, const UiRect& r, const Vec4& color, float scale) {
    DrawLabel(dl, text.text, r, static_cast<float>(text.fontSize) * scale, text.bold, color, static_cast<int>(text.alignment));
}

void UiPainter::DrawSlider(ImDrawList* dl, const Slider& slider, const UiRect& r, float scale) {
    const Vec4 tint = slider.tint();
    const float t = std::clamp(slider.normalizedValue(), 0.0f, 1.0f);
    const Vec2 tl = TopLeft(r), br = BottomRight(r);
    const float cy = (tl.y + br.y) * 0.5f;
    const float knob = slider.HandleRadius();
    // Half the bar's height, also used as its corner radius, which gives round ends. The floor of
    // 3 keeps thin sliders visible.
    const float h = std::max(3.0f, std::min(r.size.y * 0.3f, 8.0f * scale));
    // The track is inset by the knob's radius so the knob stays within the rectangle's sides: for
    // a width of 200, radius 10 and value 0.25, x runs from 10 to 190 and the knob sits at 55.
    const float x0 = tl.x + knob, x1 = br.x - knob;
    const float x = x0 + (x1 - x0) * t;
    dl->AddRectFilled(ImVec2(x0, cy - h), ImVec2(x1, cy + h), Color(kTrack * tint), h);
    dl->AddRectFilled(ImVec2(x0, cy - h), ImVec2(x, cy + h), Color(kAccent * tint), h);
    // A darker disc slightly lower, drawn before the knob, acts as its shadow.
    dl->AddCircleFilled(ImVec2(x, cy + 2.0f * scale), knob, Color(Shade(kLight, 0.5f) * tint), 32);
    dl->AddCircleFilled(ImVec2(x, cy), knob, Color(kLight * tint), 32);
    dl->AddCircle(ImVec2(x, cy), knob, Color(Vec4(0.3f, 0.3f, 0.3f, 0.8f) * tint), 32, std::max(1.0f, 1.5f * scale));
}

void UiPainter::DrawToggle(ImDrawList* dl, const Toggle& toggle, const UiRect& r, float scale) {
    const Vec4 tint = toggle.tint();
    const Vec2 tl = TopLeft(r), br = BottomRight(r);
    // The box is a square at the left edge, at most 40 units high, which leaves the rest of the
    // rectangle free.
    const float side = std::min(r.size.y, 40.0f * scale);
    const float cy = (tl.y + br.y) * 0.5f;
    const ImVec2 a(tl.x, cy - side * 0.5f), b(tl.x + side, cy + side * 0.5f);
    dl->AddRectFilled(a, b, Color(kLight * tint), 6.0f * scale);
    dl->AddRect(a, b, Color(Vec4(0.25f, 0.25f, 0.28f, 1.0f) * tint), 6.0f * scale, 0, std::max(1.0f, 2.0f * scale));
    if (toggle.isOn) {
        const float k = side * 0.3f, t = std::max(2.0f, side * 0.14f);
        const ImVec2 m((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        const ImU32 col = Color(kAccent * tint);
        dl->AddLine(ImVec2(m.x - k, m.y), ImVec2(m.x - k * 0.25f, m.y + k * 0.8f), col, t);
        dl->AddLine(ImVec2(m.x - k * 0.25f, m.y + k * 0.8f), ImVec2(m.x + k, m.y - k * 0.8f), col, t);
    }
}

// Draws the closed header: caption and arrow, plus a panel of its own when the object has no
// graphic. `background` is the colour already painted underneath, or null when there is none; the
// list itself is DrawDropdownList's work.
void UiPainter::DrawDropdown(ImDrawList* dl, const Dropdown& dropdown, const UiRect& r, float scale, bool hasGraphic,
                             const Vec4* background) {
    const Vec4 tint = dropdown.tint();
    if (!hasGraphic) DrawPanel(dl, r, kLight * tint, scale, true);
    // The caption and arrow take the side of the palette that stands out from the header's own
    // graphic: a dark header (the menu's) gets light text.
    const Vec4 under = background ? *background : kLight;
    // Weighted brightness as the eye sees it: a background of (0.12, 0.12, 0.14) gives about 0.12
    // and so light ink. One with alpha of 0.3 or less hardly covers anything and gets dark ink.
    const float luminance = 0.2126f * under.x + 0.7152f * under.y + 0.0722f * under.z;
    const Vec4 ink = (under.w > 0.3f && luminance < 0.5f) ? kLight : kDark;
    UiRect label = r;
    label.min.x += 12.0f * scale;
    // Leaves the padding on the left and a square of the header's height on the right for the
    // arrow: 200 by 40 at scale 1 leaves 148 for text.
    label.size.x -= 12.0f * scale + r.size.y;
    DrawLabel(dl, dropdown.captionText(), label, std::min(r.size.y * 0.5f, 26.0f * scale), false, ink * tint, 3);
    // The arrow: down when closed, up when open.
    const Vec2 br = BottomRight(r), tl = TopLeft(r);
    const float s = r.size.y * 0.18f;
    const ImVec2 c(br.x - r.size.y * 0.5f, (tl.y + br.y) * 0.5f);
    const ImU32 col = Color(ink * tint);
    if (dropdown.isOpen())
        dl->AddTriangleFilled(ImVec2(c.x - s, c.y + s * 0.5f), ImVec2(c.x + s, c.y + s * 0.5f), ImVec2(c.x, c.y - s * 0.6f), col);
    else
        dl->AddTriangleFilled(ImVec2(c.x - s, c.y - s * 0.5f), ImVec2(c.x, c.y + s * 0.6f), ImVec2(c.x + s, c.y - s * 0.5f), col);
}

// Drawn apart from the header so that the caller can put it above every other widget. The frame is
// spanned from the first and last entries, which assumes they run downwards in one column.
void UiPainter::DrawDropdownList(ImDrawList* dl, const Dropdown& dropdown, float scale) {
    const auto count = static_cast<int32_t>(dropdown.options.size());
    if (count == 0) return;
    UiRect all = dropdown.ItemScreenRect(0);
    const UiRect last = dropdown.ItemScreenRect(count - 1);
    // Taken before all.min moves, because the top edge follows from min and size. With three
    // entries of 30 and the top at 300, min.y becomes 210 and the height 90.
    const float top = all.max().y;
    all.min = glm::min(all.min, last.min);
    all.size = Vec2(all.size.x, top - all.min.y);
    UiRect shadow = all;
    // These rectangles have y up, so -4 puts the shadow below the list.
    shadow.min += Vec2(4.0f, -4.0f) * scale;
    dl->AddRectFilled(Im(TopLeft(shadow)), Im(BottomRight(shadow)), Color(Vec4(0, 0, 0, 0.35f)), 8.0f * scale);
    dl->AddRectFilled(Im(TopLeft(all)), Im(BottomRight(all)), Color(kLight), 8.0f * scale);
    for (int32_t i = 0; i < count; ++i) {
        const UiRect item = dropdown.ItemScreenRect(i);
        // The hovered entry wins over the selected one when both are the same.
        if (i == dropdown.hoveredItem() || i == dropdown.value) {
            const Vec4 c = i == dropdown.hoveredItem() ? kAccent : Vec4(0.85f, 0.85f, 0.82f, 1.0f);
            dl->AddRectFilled(Im(TopLeft(item)), Im(BottomRight(item)), Color(c), 6.0f * scale);
        }
        UiRect label = item;
        label.min.x += 12.0f * scale;
        label.size.x -= 24.0f * scale;
        DrawLabel(dl, dropdown.options[static_cast<size_t>(i)], label, std::min(item.size.y * 0.5f, 26.0f * scale), false, kDark, 3);
    }
    // The outline comes last so that the highlights at the ends do not cover it.
    dl->AddRect(Im(TopLeft(all)), Im(BottomRight(all)), Color(Vec4(0.3f, 0.3f, 0.3f, 0.9f)), 8.0f * scale, 0,
                std::max(1.0f, 1.5f * scale));
}

// Paints widgets in the order the UiSystem lists them, later ones over earlier ones, and within a
// widget in component order. A scene without a UiSystem draws nothing.
void UiPainter::DrawInterface(Scene& scene) {
    const UiSystem* ui = scene.system<UiSystem>();
    if (!ui) return;
    std::vector<Widget*> widgets;
    ui->CollectDrawList(widgets);
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    for (Widget* w : widgets) {
        const GameObject& o = w->gameObject();
        const UiRect r = w->ScreenRect();
        // Text sizes follow the canvas's vertical factor; borders and roundings follow it too.
        const float scale = w->ScreenScale().y;
        const Button* button = o.GetComponent<Button>();
        const bool control = button != nullptr;
        const bool hovered = button && button->state() == Selectable::State::highlighted;
        // Filled in as the components go by, so a dropdown sees just the graphics that stand
        // before it on its object.
        bool hasGraphic = false;
        bool hasBackground = false;
        Vec4 graphicColor(0.0f);
        for (const auto& c : o.components()) {
            Behaviour* b = c.get();
            if (!b->enabled()) continue;
            if (auto* g = dynamic_cast<Graphic*>(b)) {
                hasGraphic = true;
                const Vec4 color = g->color * Selectable::TintFor(*g);
                // Text is ink, not a surface, so it does not count as the background a dropdown's
                // caption must stand out from. With several other graphics the last one counts,
                // being on top.
                if (!dynamic_cast<Text*>(g)) {
                    hasBackground = true;
                    graphicColor = color;
                }
                // The rim goes on the graphic the button tints, not on every graphic of the object.
                const bool rim = hovered && button->target() == g;
                if (dynamic_cast<Panel*>(g)) DrawPanel(dl, r, color, scale, control, rim);
                else if (auto* image = dynamic_cast<Image*>(g)) DrawImage(dl, *image, r, color, scale, control, rim);
                else if (auto* text = dynamic_cast<Text*>(g)) DrawText(dl, *text, r, color, scale);
                else if (auto* shapes = dynamic_cast<ShapeList*>(g)) DrawShapes(dl, *shapes, r, color, scale);
            } else if (auto* slider = dynamic_cast<Slider*>(b)) {
                DrawSlider(dl, *slider, r, scale);
            } else if (auto* toggle = dynamic_cast<Toggle*>(b)) {
                DrawToggle(dl, *toggle, r, scale);
            } else if (auto* dropdown = dynamic_cast<Dropdown*>(b)) {
                DrawDropdown(dl, *dropdown, r, scale, hasGraphic, hasBackground ? &graphicColor : nullptr);
            }
        }
    }
    // An open list lies above every canvas.
    if (const Dropdown* open = ui->openDropdown()) {
        // The list is drawn outside the widget loop, so its scale is fetched again; without a
        // Widget it falls back to 1.
        const Widget* w = open->gameObject().GetComponent<Widget>();
        DrawDropdownList(ImGui::GetForegroundDrawList(), *open, w ? w->ScreenScale().y : 1.0f);
    }
}

// Draws the text and, when there are samples, a bar graph of frame times under it. Sizes are fixed
// pixels, independent of any canvas scale.
void UiPainter::DrawOverlay(const std::string& text, const std::vector<float>& frameMs) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = regular_[0];
    const float px = 16.0f;
    const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0.0f, text.c_str());
    const float graphH = frameMs.empty() ? 0.0f : 60.0f;
    // The graph is at least 240 wide even under short text; without samples the box shrinks to the
    // text.
    const float graphW = std::max(size.x, 240.0f);
    const float boxW = frameMs.empty() ? size.x : graphW;
    dl->AddRectFilled(ImVec2(6, 6), ImVec2(18 + boxW, 18 + size.y + (graphH > 0 ? graphH + 8 : 0)), IM_COL32(0, 0, 0, 170), 6.0f);
    dl->AddText(font, px, ImVec2(12, 12), IM_COL32(230, 240, 200, 255), text.c_str());
    if (frameMs.empty()) return;
    // Bars scaled so 50 ms fills the graph; the guides sit at 16.7 ms (60 fps) and 33.3 ms.
    const float x0 = 12.0f, y1 = 12.0f + size.y + 8.0f + graphH, scaleMs = 50.0f;
    // Screen y for a frame time, measured up from the graph's base: 25 ms gives 30 of the 60
    // pixels, and anything over 50 ms stops at the top.
    auto yFor = [&](float ms) { return y1 - std::min(ms / scaleMs, 1.0f) * graphH; };
    const float barW = graphW / static_cast<float>(std::max<size_t>(frameMs.size(), 1));
    for (size_t i = 0; i < frameMs.size(); ++i) {
        const float ms = frameMs[i];
        // The colour limits lie slightly above the two guides, so a frame of 17 ms at a steady 60
        // fps still counts as green.
        const ImU32 col = ms <= 17.5f ? IM_COL32(120, 210, 110, 230) : ms <= 34.0f ? IM_COL32(235, 190, 70, 230) : IM_COL32(230, 80, 60, 230);
        const float x = x0 + barW * static_cast<float>(i);
        // Half a pixel is left between bars, but a bar keeps at least one pixel when many samples
        // make them narrow.
        dl->AddRectFilled(ImVec2(x, yFor(ms)), ImVec2(x + std::max(barW - 0.5f, 1.0f), y1), col);
    }
    for (float guide : {1000.0f / 60.0f, 1000.0f / 30.0f})
        dl->AddLine(ImVec2(x0, yFor(guide)), ImVec2(x0 + graphW, yFor(guide)), IM_COL32(255, 255, 255, 90), 1.0f);
}

// ------------------------------------------------------------------ code-drawn pictures (minimap)

void UiPainter::DrawShapes(ImDrawList* dl, const ShapeList& shapes, const UiRect& r, const Vec4& tint, float scale) {
    // An empty rectangle or an invisible tint draws nothing, and this returns before the clip is
    // pushed.
    if (r.size.x <= 0.0f || r.size.y <= 0.0f || tint.w <= 0.0f) return;
    const Vec2 tl = TopLeft(r), br = BottomRight(r);
    // Fractions from the bottom left to ImGui's pixels from the top left.
    auto at = [&](const Vec2& f) { return ImVec2(tl.x + f.x * r.size.x, br.y - f.y * r.size.y); };
    // Shapes may reach outside the 0 to 1 range; the clip cuts them at the widget's edge and,
    // being intersected, also respects any outer clip.
    dl->PushClipRect(Im(tl), Im(br), true);
    for (const ShapeList::Rect& q : shapes.rects) {
        // ImGui wants the upper left and lower right corners, so max.y goes with min.x. In a 200
        // by 100 widget the fraction (0.25, 0.75) lands 50 pixels from the left and 75 above the
        // bottom.
        const ImVec2 a = at(Vec2(q.min.x, q.max.y)), b = at(Vec2(q.max.x, q.min.y));
        dl->AddRectFilled(a, b, Color(q.color * tint));
    }
    // Lines follow all the rectangles and so lie over them; thin ones are kept at one pixel or
    // more.
    for (const ShapeList::Line& l : shapes.lines)
        dl->AddLine(at(l.a), at(l.b), Color(l.color * tint), std::max(1.0f, l.width * scale));
    dl->PopClipRect();
}

}  // namespace ls
