#pragma once
#include "runtime/ads/AdProvider.h"

namespace ls {

// The desktop default: no advert network here, so the game's calls are answered "not supported"
// and nothing is ever ready.
class NotSupportedAdProvider final : public AdProvider {
public:
    const char* name() const override { return "none"; }
    bool IsSupported() const override { return false; }
    void Initialize(const std::string&, bool) override {}
    bool IsReady() const override { return false; }
    bool TakeReadyAdvert() override { return false; }
};

}  // namespace ls
