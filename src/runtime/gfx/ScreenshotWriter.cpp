/*
 * Writes RGBA pixels out as a PNG and works out a free, time-stamped name for one. The two methods
 * are independent: PicturesPath creates the folder if need be but not the file, so two calls with
 * no write between them can return the same name.
 */
#include "runtime/gfx/ScreenshotWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <stb_image_write.h>

namespace ls {
namespace {

// The pictures folder the desktop names in user-dirs.dirs (XDG_PICTURES_DIR="$HOME/Изображения"
// on a Russian desktop); empty when there is none.
std::filesystem::path DesktopPicturesFolder(const char* home) {
    namespace fs = std::filesystem;
    fs::path config;
    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') config = xdg;
    else if (home && *home) config = fs::path(home) / ".config";
    else return {};
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        // The key must start the line, so a line commented out with # is passed over. The first
        // match decides, whether or not its value is usable.
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // With HOME=/home/u, the value $HOME/Shots becomes /home/u/Shots.
        if (value.compare(0, 5, "$HOME") == 0) {
            if (!home || !*home) return {};
            value = std::string(home) + value.substr(5);
        }
        // Only absolute folders; a folder equal to home means the desktop has none.
        if (value.empty() || value.front() != '/' || (home && fs::path(value) == fs::path(home))) return {};
        return value;
    }
    return {};
}

}  // namespace

bool ScreenshotWriter::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                                std::string& why) {
    // The product is taken in size_t, as an int could overflow on a huge picture. A larger buffer
    // passes; a shorter one would be read past its end.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        why = "nothing has been drawn yet";
        return false;
    }
    // Cleared first so that an error left by some earlier call is not reported as this one's.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        why = errno ? std::string("cannot write the file: ") + std::strerror(errno) : "cannot write the file";
        return false;
    }
    return true;
}

std::string ScreenshotWriter::PicturesPath() {
    namespace fs = std::filesystem;
    fs::path folder;
    const char* home = std::getenv("HOME");
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) folder = xdg;
    else if (fs::path desktop = DesktopPicturesFolder(home); !desktop.empty()) folder = desktop;
    else if (home && *home) folder = fs::path(home) / "Pictures";
    // The error_code overloads report failure instead of throwing, so a folder that cannot be made
    // falls back to the current one.
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (folder.empty() || ec || !fs::is_directory(folder, ec)) folder = fs::current_path(ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path file = folder / (std::string("last-streets-") + stamp + ".png");
    // Further shots within the same second get -2, -3 and so on. A failed exists check returns
    // false, which ends the loop.
    for (int n = 2; fs::exists(file, ec); ++n) file = folder / (std::string("last-streets-") + stamp + "-" + std::to_string(n) + ".png");
    return file.string();
}

}  // namespace ls
