/*
 * Gives a test a uniquely named scratch folder and clears it away afterwards.
 */
#include "TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace ls::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ls-store-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Without owner write access the folder could not be emptied; passing ec keeps the destructor
    // from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace ls::test
