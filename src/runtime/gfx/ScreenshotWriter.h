#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ls {

// PNG files of the frames the window drew (--screenshot, F12).
class ScreenshotWriter {
public:
    // RGBA rows, top row first. False with the reason.
    static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& why);
    // A new file name in the user's pictures folder ($XDG_PICTURES_DIR, the desktop's
    // user-dirs.dirs entry, ~/Pictures, else the current folder), stamped with the local time.
    static std::string PicturesPath();
};

}  // namespace ls
