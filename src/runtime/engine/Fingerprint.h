#pragma once
#include <filesystem>
#include <string>

namespace ls {

// What a replay must be played back on to come out the same: this very build of the program
// (its linker build id, or a hash of the program file when it has none) and the same game data.
class Fingerprint {
public:
    static std::string Build();
    // A hash of every file under the folder: names and contents, in name order.
    static std::string Data(const std::filesystem::path& folder);
};

}  // namespace ls
