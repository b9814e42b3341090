/*
 * Reads in pieces of 64 KiB and checks the total after each, so an endless source is dropped at
 * most one piece past the limit.
 */
#include "runtime/engine/CappedFile.h"

#include <filesystem>
#include <fstream>

namespace ls {

bool ReadCappedFile(const std::string& path, size_t maxBytes, const char* kind, std::string& text, std::string& error) {
    std::error_code ec;
    // The error code keeps a failed query from throwing; such a path goes on to the open below.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not " + kind;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    text.clear();
    char piece[64 * 1024];
    // The last, shorter piece makes read fail but still counts in gcount, so the second test keeps
    // it.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        text.append(piece, static_cast<size_t>(in.gcount()));
        if (text.size() > maxBytes) {
            error = path + ": is larger than " + std::to_string(maxBytes >> 20) + " MiB, too large for " + kind;
            return false;
        }
    }
    return true;
}

}  // namespace ls
