// Arbitrary bytes as a command line: arguments split at NUL bytes and new lines. Parsing must
// answer with options or one line, whatever it is given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/engine/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0' || c == '\n') args.emplace_back();
        else args.back().push_back(c);
    }
    ls::CommandLine options;
    std::string error;
    if (!ls::CommandLine::Parse(args, options, error) && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
