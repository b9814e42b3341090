#include "runtime/platform/sdl/GameIcon.h"

#include <algorithm>
#include <cmath>

#include "runtime/gfx/ScreenshotWriter.h"

namespace ls {
namespace {

struct Rgba {
    float r, g, b, a;
};

// One sample of the picture in unit coordinates (0,0 top left, 1,1 bottom right).
Rgba Sample(float x, float y) {
    // The rounded square the rest sits in.
    const float margin = 0.03f, radius = 0.18f;
    const float cx = std::clamp(x, margin + radius, 1.0f - margin - radius);
    const float cy = std::clamp(y, margin + radius, 1.0f - margin - radius);
    if (std::hypot(x - cx, y - cy) > radius) return {0, 0, 0, 0};
    // Dusk: the menu's plum at the top into a deep red at the horizon.
    const float t = std::clamp(y, 0.0f, 1.0f);
    Rgba c{0.20f + 0.25f * t, 0.10f + 0.05f * t, 0.20f - 0.04f * t, 1.0f};
    // The low sun behind the towers.
    if (std::hypot(x - 0.58f, y - 0.56f) < 0.22f) c = {1.0f, 0.60f, 0.24f, 1.0f};
    // The skyline: towers of different heights standing on the bottom edge.
    struct Tower {
        float x0, x1, top;
    };
    static const Tower kTowers[] = {{0.00f, 0.17f, 0.58f}, {0.19f, 0.33f, 0.40f}, {0.35f, 0.47f, 0.66f},
                                    {0.49f, 0.66f, 0.50f}, {0.68f, 0.80f, 0.30f}, {0.82f, 1.00f, 0.62f}};
    for (const Tower& tw : kTowers) {
        if (x < tw.x0 || x > tw.x1 || y < tw.top) continue;
        c = {0.07f, 0.06f, 0.10f, 1.0f};
        // Lit windows on the tall tower, one of them with a pair of red eyes.
        if (tw.top < 0.35f) {
            const float wx = (x - tw.x0) / (tw.x1 - tw.x0), wy = (y - tw.top) / 0.08f;
            const bool inWindow = std::fmod(wx * 3.0f, 1.0f) > 0.3f && std::fmod(wy, 1.0f) > 0.45f && wy > 0.5f;
            if (inWindow) c = {0.95f, 0.80f, 0.40f, 1.0f};
        }
    }
    // The eyes, in the dark of the middle tower.
    for (float ex : {0.38f, 0.44f})
        if (std::hypot((x - ex) * 0.6f, y - 0.80f) < 0.018f) c = {1.0f, 0.17f, 0.15f, 1.0f};
    return c;
}

}  // namespace

std::vector<uint8_t> GameIcon::Draw(int size) {
    size = std::max(size, 1);
    std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    constexpr int kSamples = 4;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba s = Sample((static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / static_cast<float>(size),
                                          (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / static_cast<float>(size));
                    // Colours are averaged weighted by coverage, so the rim does not darken.
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            uint8_t* p = &out[(static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4];
            auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
            if (a > 0.0f) {
                p[0] = byte(r / a);
                p[1] = byte(g / a);
                p[2] = byte(b / a);
            }
            p[3] = byte(a / (kSamples * kSamples));
        }
    }
    return out;
}

bool GameIcon::WritePng(const std::string& path, int size, std::string& why) {
    return ScreenshotWriter::WritePng(path, size, size, Draw(size), why);
}

}  // namespace ls
