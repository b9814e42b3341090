#pragma once
#include <filesystem>
#include <string>

namespace ls {

// The folder that level data is read from. Every path that level data names is resolved inside
// it: absolute paths, "..", and links that lead out of it are refused like any other bad data.
class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }
    // The file's real path; false and a reason when the path is unsafe or names no regular file.
    bool Resolve(const std::string& relative, std::filesystem::path& out, std::string& why) const;
    // Reads a whole file (at most 64 MiB).
    bool Read(const std::string& relative, std::string& text, std::string& why) const;

    // The data folder that ships with the game: next to the binary (../share/last-streets/data or
    // ./data), else the source tree's data folder for a build tree.
    static std::filesystem::path Default(const char* argv0);

private:
    std::filesystem::path root_;
};

}  // namespace ls
