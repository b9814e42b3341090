/*
 * Maps relative paths from level data to real files under one root and reads them whole. Read goes
 * through Resolve first, so both apply the same path rules, and a refusal comes back as false with
 * the reason in `why`. The root is made canonical once, because Resolve compares it piece by piece
 * with canonical file paths.
 */
#include "runtime/data/DataFolder.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace ls {

namespace fs = std::filesystem;

DataFolder::DataFolder(fs::path root) {
    std::error_code ec;
    fs::path canon = fs::weakly_canonical(fs::absolute(root, ec), ec);
    root_ = ec ? root : canon;
}

bool DataFolder::Resolve(const std::string& relative, fs::path& out, std::string& why) const {
    if (relative.empty()) {
        why = "the path is empty";
        return false;
    }
    if (relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos) {
        why = "the path \"" + relative + "\" has characters a data path may not have";
        return false;
    }
    const fs::path rel(relative);
    // On Windows "/x" has no drive and does not count as absolute, hence the second test.
    if (rel.is_absolute() || relative[0] == '/') {
        why = "the path \"" + relative + "\" is absolute; data paths are relative to the data folder";
        return false;
    }
    // Whole components are compared, so "a..b" passes, while "maps/../x.json" is refused even
    // though it would stay inside.
    for (const auto& part : rel) {
        if (part == "..") {
            why = "the path \"" + relative + "\" leaves the data folder";
            return false;
        }
    }
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(root_ / rel, ec);
    if (ec) {
        why = "the path \"" + relative + "\" cannot be resolved (" + ec.message() + ")";
        return false;
    }
    // A link inside the folder may still point outside it.
    auto r = root_.begin();
    auto p = real.begin();
    // Comparing components rather than text keeps "/game/data-old" from matching the root
    // "/game/data". A link that resolves to "/etc/x" fails at "etc" against "game".
    for (; r != root_.end(); ++r, ++p) {
        if (p == real.end() || *r != *p) {
            why = "the path \"" + relative + "\" leads out of the data folder";
            return false;
        }
    }
    if (!fs::is_regular_file(real, ec)) {
        why = "the file \"" + relative + "\" does not exist in the data folder";
        return false;
    }
    out = real;
    return true;
}

bool DataFolder::Read(const std::string& relative, std::string& text, std::string& why) const {
    fs::path real;
    if (!Resolve(relative, real, why)) return false;
    std::error_code ec;
    const auto size = fs::file_size(real, ec);
    // ec is tested first, as a failed file_size returns the largest value. Exactly 64 MiB is still
    // accepted.
    if (ec || size > 64u * 1024u * 1024u) {
        why = ec ? "the file \"" + relative + "\" cannot be read" : "the file \"" + relative + "\" is larger than 64 MiB";
        return false;
    }
    std::ifstream in(real, std::ios::binary);
    if (!in) {
        why = "the file \"" + relative + "\" cannot be opened";
        return false;
    }
    std::ostringstream ss;
    // An empty file sets the fail bit on ss, but the text still comes out empty, so it counts as
    // read.
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

fs::path DataFolder::Default(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without the /proc link or argv0, exe stays empty and the candidates are relative to the
    // working directory.
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    const fs::path dir = exe.parent_path();
    // Beside the binary (a build), then where an install puts it (/usr/games/laststreets reads
    // /usr/share/games/last-streets/data).
    for (const fs::path& candidate : {dir / "data", dir / ".." / "share" / "last-streets" / "data",
                                      dir / ".." / "share" / "games" / "last-streets" / "data"}) {
        if (fs::is_regular_file(candidate / "levels" / "index.json", ec)) return candidate;
    }
    return fs::path(LS_SOURCE_DATA_DIR);
}

}  // namespace ls
