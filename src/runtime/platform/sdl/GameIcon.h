#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ls {

// The game's icon, drawn here rather than shipped as a picture: a dusk sky over a dark skyline
// with a low amber sun and a pair of red eyes in a window, on a rounded square. The window uses
// it, and the install writes it as PNG files for the desktop's menus.
class GameIcon {
public:
    // size x size RGBA pixels, top row first (edges smoothed by 4 x 4 samples a pixel).
    static std::vector<uint8_t> Draw(int size);
    // Writes the icon as a PNG; false with the reason.
    static bool WritePng(const std::string& path, int size, std::string& why);
};

}  // namespace ls
