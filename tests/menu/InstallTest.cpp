// `cmake --install` into a staging folder, as a Debian package build does with DESTDIR: the
// game, its data, the desktop entry and the icons land where Debian looks for them, and the
// installed game runs from there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/GameProcess.h"

namespace ls::test {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t BigEndian(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

TEST(Install, StagedTreeHasTheGameItsDataTheDesktopEntryAndIcons) {
    const fs::path build = fs::path(LS_BINARY).parent_path().parent_path();
    const fs::path stage = ProcessTempPath("ls_menu_install_", "");
    std::error_code ec;
    fs::remove_all(stage, ec);
    const GameRun install = RunGameCommand("DESTDIR=" + stage.string() + " cmake --install " + build.string() + " --prefix /usr");
    ASSERT_EQ(install.status, 0) << install.output;

    const fs::path usr = stage / "usr";
    const fs::path game = usr / "games" / "laststreets";
    struct stat st{};
    ASSERT_EQ(::stat(game.c_str(), &st), 0) << install.output;
    EXPECT_TRUE(st.st_mode & S_IXOTH) << "the game must be runnable by everyone";
    const fs::path data = usr / "share" / "games" / "last-streets" / "data";
    for (const char* f : {"levels/index.json", "levels/menu.json", "levels/level1.json", "materials.json"})
        EXPECT_TRUE(fs::is_regular_file(data / f)) << f;

    const std::string desktop = Read(usr / "share" / "applications" / "last-streets.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=laststreets\n", "\nIcon=last-streets\n",
                             "\nCategories=Game;StrategyGame;\n", "\nName[ru]=Последние улицы\n"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line;

    for (int size : {48, 128, 256}) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const std::string png = Read(usr / "share" / "icons" / "hicolor" / dim / "apps" / "last-streets.png");
        ASSERT_GT(png.size(), 33u) << dim;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << dim;
        EXPECT_EQ(BigEndian(png, 16), static_cast<uint32_t>(size)) << dim;  // IHDR width
        EXPECT_EQ(BigEndian(png, 20), static_cast<uint32_t>(size)) << dim;  // and height
    }

    // The installed game runs from its installed data...
    const std::string settings = (stage / "settings.db").string();
    const std::string command = game.string() + " --headless --level 1 --seed 2 --frames 3 --settings " + settings;
    const GameRun run = RunGameCommand(command);
    EXPECT_EQ(run.status, 0) << run.output;
    // ...and not from the source tree it was built from: a broken installed index is what it reports.
    std::ofstream(data / "levels" / "index.json") << "{";
    const GameRun broken = RunGameCommand(command);
    EXPECT_EQ(broken.status, 2) << broken.output;
    EXPECT_NE(broken.output.find("levels/index.json: line 1"), std::string::npos) << broken.output;
    fs::remove_all(stage, ec);
}

}  // namespace
}  // namespace ls::test
