/*
 * Checks which settings path the store picks by default for different values of two environment
 * variables. The fixture copies both variables when it is constructed and writes them back in
 * TearDown, which also runs after a failed check, so the table-driven test can change them freely.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "runtime/store/SettingsStore.h"

namespace {

// Unset becomes nullopt and set-but-empty becomes an empty string, so Put can restore either state
// exactly. The text is copied because a later setenv may invalidate getenv's pointer.
std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void Put(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

// The environment belongs to the whole test process; put it back whatever a test did.
class SettingsStoreDefaultPath : public ::testing::Test {
protected:
    void TearDown() override {
        Put("XDG_DATA_HOME", dataHome_);
        Put("HOME", home_);
    }

private:
    std::optional<std::string> dataHome_ = Get("XDG_DATA_HOME");
    std::optional<std::string> home_ = Get("HOME");
};

}  // namespace

TEST_F(SettingsStoreDefaultPath, FollowsXdgDataHomeThenHome) {
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string expected;
    };
    // Each row is data home, home, expected. A relative value counts as unset, and a trailing
    // slash is not doubled.
    const std::vector<Case> cases = {
        {"/srv/data", "/home/ann", "/srv/data/last-streets/settings.db"},
        {"/srv/data/", "/home/ann", "/srv/data/last-streets/settings.db"},
        {std::nullopt, "/home/ann", "/home/ann/.local/share/last-streets/settings.db"},
        {"", "/home/ann", "/home/ann/.local/share/last-streets/settings.db"},
        {"relative/data", "/home/ann/", "/home/ann/.local/share/last-streets/settings.db"},
        {std::nullopt, std::nullopt, "last-streets/settings.db"},
        {"relative/data", "also/relative", "last-streets/settings.db"},
    };
    for (const Case& c : cases) {
        Put("XDG_DATA_HOME", c.dataHome);
        Put("HOME", c.home);
        EXPECT_EQ(ls::SettingsStore::DefaultPath(), c.expected)
            << "XDG_DATA_HOME=" << c.dataHome.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
}
