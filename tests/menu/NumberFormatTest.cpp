// Numbers the player reads follow the desktop's locale; numbers the game reads and writes do not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "MenuFixture.h"
#include "common/GameProcess.h"
#include "menu/NumberFormat.h"
#include "runtime/ui/Slider.h"

namespace ls::test {
namespace {

// A German locale compiled into a folder of the test's own (the machine may have none
// installed), found through LOCPATH while the test runs.
class CommaLocale {
public:
    CommaLocale() {
        folder_ = ProcessTempPath("ls_menu_locale_", "");
        std::filesystem::create_directories(folder_);
        const GameRun made = RunGameCommand("localedef -i de_DE -f UTF-8 " + folder_ + "/de_DE.UTF-8");
        ok_ = made.status == 0 || std::filesystem::exists(folder_ + "/de_DE.UTF-8/LC_NUMERIC");
        why_ = made.output;
        const char* old = std::getenv("LOCPATH");
        if (old) oldLocPath_ = old;
        hadLocPath_ = old != nullptr;
        setenv("LOCPATH", folder_.c_str(), 1);
        const char* numeric = std::getenv("LC_NUMERIC");
        if (numeric) oldNumeric_ = numeric;
        hadNumeric_ = numeric != nullptr;
        unsetenv("LC_NUMERIC");
    }
    ~CommaLocale() {
        if (hadLocPath_) setenv("LOCPATH", oldLocPath_.c_str(), 1);
        else unsetenv("LOCPATH");
        if (hadNumeric_) setenv("LC_NUMERIC", oldNumeric_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

private:
    std::string folder_, why_, oldLocPath_, oldNumeric_;
    bool ok_ = false, hadLocPath_ = false, hadNumeric_ = false;
};

TEST(NumberFormat, MenuLabelsTakeTheLocalesDecimalCommaAndNothingElseDoes) {
    CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << "localedef (Debian package locales) could not build de_DE.UTF-8: " << comma.why();
    SystemLocale locale("de_DE.UTF-8");
    EXPECT_EQ(NumberFormat::DecimalPoint(), ",");
    EXPECT_EQ(NumberFormat::General(2.5), "2,5");
    EXPECT_EQ(NumberFormat::General(12.0), "12");
    EXPECT_EQ(NumberFormat::General(-0.125), "-0,125");

    StoreFolder folder;
    SettingsStore store(folder.path());
    MenuScene m(store);
    Slider* fog = m.Get<Slider>("MenuCanvas/GeneratorPanel/SliderFog");
    fog->wholeNumbers = false;
    fog->SetValue(2.5f);
    EXPECT_EQ(m.TextOf("MenuCanvas/GeneratorPanel/TextFog"), "2,5");
    Slider* humans = m.Get<Slider>("MenuCanvas/GeneratorPanel/SliderHumans");
    humans->wholeNumbers = false;
    humans->SetValue(2.25f);
    EXPECT_EQ(m.TextOf("MenuCanvas/GeneratorPanel/TextHuman"), "22,5");
    EXPECT_EQ(store.GetInt("gen_OtherFog"), 2);

    // The process's own locale stays "C": what data and the dump read and write keeps its point.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g", 2.5);
    EXPECT_STREQ(buf, "2.5");
    EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);

    // An unknown locale is no error: a point.
    SystemLocale unknown("xx_YY.UTF-8");
    EXPECT_EQ(NumberFormat::General(2.5), "2.5");
}

}  // namespace
}  // namespace ls::test
