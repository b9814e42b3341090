#pragma once
#include <cstddef>
#include <string>

namespace ls {

// Reads a whole file the player names (a script, a replay) into `text`, refusing a folder and
// anything longer than `maxBytes` without reading further: the path may be a pipe or a device
// that never ends. False with one line naming the path; `kind` says what the file should be
// ("a script", "a replay").
bool ReadCappedFile(const std::string& path, size_t maxBytes, const char* kind, std::string& text, std::string& error);

}  // namespace ls
