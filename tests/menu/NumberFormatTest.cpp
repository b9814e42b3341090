// Numbers the player reads follow the desktop's locale; numbers the game reads and writes do not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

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

// What the child process found, as name and value.
using Findings = std::map<std::string, std::string>;

// glibc's newlocale keeps a few dozen bytes of a parsed LOCPATH for good on every call, which
// the sanitizers' leak check would count against the test; the locale is therefore read in a
// child process that ends without that check, and tells its findings through a pipe.
Findings InChild(const std::function<Findings()>& look) {
    int fd[2];
    if (::pipe(fd) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fd[0]);
        std::string out;
        for (const auto& [k, v] : look()) out += k + "\t" + v + "\n";
        ssize_t written = 0;
        while (written < static_cast<ssize_t>(out.size())) {
            const ssize_t n = ::write(fd[1], out.data() + written, out.size() - static_cast<size_t>(written));
            if (n <= 0) break;
            written += n;
        }
        ::_exit(0);
    }
    ::close(fd[1]);
    std::string in;
    char buf[512];
    for (ssize_t n; (n = ::read(fd[0], buf, sizeof buf)) > 0;) in.append(buf, static_cast<size_t>(n));
    ::close(fd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Findings out;
    std::istringstream lines(in);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

TEST(NumberFormat, MenuLabelsTakeTheLocalesDecimalCommaAndNothingElseDoes) {
    CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << "localedef (Debian package locales) could not build de_DE.UTF-8: " << comma.why();
    const Findings found = InChild([] {
        Findings f;
        SystemLocale locale("de_DE.UTF-8");
        f["point"] = NumberFormat::DecimalPoint();
        f["2.5"] = NumberFormat::General(2.5);
        f["12"] = NumberFormat::General(12.0);
        f["-0.125"] = NumberFormat::General(-0.125);
        StoreFolder folder;
        SettingsStore store(folder.path());
        MenuScene m(store);
        Slider* fog = m.Get<Slider>("MenuCanvas/GeneratorPanel/SliderFog");
        fog->wholeNumbers = false;
        fog->SetValue(2.5f);
        f["fog label"] = m.TextOf("MenuCanvas/GeneratorPanel/TextFog");
        Slider* humans = m.Get<Slider>("MenuCanvas/GeneratorPanel/SliderHumans");
        humans->wholeNumbers = false;
        humans->SetValue(2.25f);
        f["civilians label"] = m.TextOf("MenuCanvas/GeneratorPanel/TextHuman");
        f["fog stored"] = std::to_string(store.GetInt("gen_OtherFog"));
        // The process's own locale stays "C": what data and the dump read and write keeps its point.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%g", 2.5);
        f["printf"] = buf;
        f["strtod"] = std::strtod("2.5", nullptr) == 2.5 ? "2.5" : "wrong";
        // An unknown locale is no error: a point.
        SystemLocale unknown("xx_YY.UTF-8");
        f["unknown"] = NumberFormat::General(2.5);
        return f;
    });
    const Findings expected = {{"point", ","},          {"2.5", "2,5"},           {"12", "12"},
                               {"-0.125", "-0,125"},    {"fog label", "2,5"},     {"civilians label", "22,5"},
                               {"fog stored", "2"},     {"printf", "2.5"},        {"strtod", "2.5"},
                               {"unknown", "2.5"}};
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace ls::test
