// The windowed game's picture under a virtual display: the sample level and the menu must show a
// real image (many colours, no single colour flooding it) with the interface's text on top.
// Skipped when the build has no window or the machine has no xvfb-run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    unsigned char at(int x, int y, int c) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + c]; }
};

struct ShellRun {
    int status = -1;
    std::string output;
};

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ShellRun Shell(const std::string& command, const fs::path& log) {
    ShellRun r;
    const int raw = std::system((command + " >" + Quote(log.string()) + " 2>&1").c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    return r;
}

struct LookCase {
    int level;
    const char* name;
    size_t worldColours;  // at least, without the interface (the menu's backdrop is interface)
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class LookTest : public ::testing::TestWithParam<LookCase> {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run (scripts/setup.sh --tests)";
        dir_ = fs::temp_directory_path() / ("ls-look-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Only a build with the window lists its window flags.
        const ShellRun probe = Shell(Quote(LS_BINARY) + " --help", dir_ / "probe.log");
        if (probe.output.find("Window only:") == std::string::npos) GTEST_SKIP() << "this build has no window";
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Renders 90 frames of a level at 960x540 and loads the screenshot.
    Picture Shot(int level, const std::string& name, bool hideInterface, const std::string& moreFlags = "") {
        const fs::path png = dir_ / (name + ".png");
        // Under the sanitizers, the GL driver and D-Bus (loaded and unloaded by SDL and Mesa) leave
        // allocations at exit that the leak checker cannot attribute; our own code's leaks are
        // caught by every other test, so this run checks the picture only.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string env = "ASAN_OPTIONS=" + Quote(std::string(asan ? asan : "") + ":detect_leaks=0") + " ";
        const std::string command = env + "xvfb-run -a -s '-screen 0 1280x720x24' " + Quote(LS_BINARY) + " --level " +
                                    std::to_string(level) + " --seed 3 --frames 90 --size 960x540 --settings " +
                                    Quote((dir_ / (name + ".db")).string()) + " --screenshot " + Quote(png.string()) +
                                    (hideInterface ? " --hide-interface" : "") + moreFlags;
        // Two runs starting at once may pick the same free display number; the loser retries.
        ShellRun run = Shell(command, dir_ / (name + ".log"));
        for (int attempt = 0; attempt < 3 && run.status != 0 && run.output.find("Xvfb failed to start") != std::string::npos; ++attempt)
            run = Shell(command, dir_ / (name + ".log"));
        Picture p;
        EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
        int channels = 0;
        unsigned char* data = stbi_load(png.string().c_str(), &p.width, &p.height, &channels, 4);
        EXPECT_NE(data, nullptr) << png << ": no readable PNG\n" << run.output;
        if (data) {
            p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
            stbi_image_free(data);
        }
        return p;
    }

    // Colours at 4 bits a channel, and the share of the most common one.
    static void Colours(const Picture& p, size_t& distinct, double& topShare) {
        std::unordered_map<int, size_t> counts;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) ++counts[(p.at(x, y, 0) >> 4) << 8 | (p.at(x, y, 1) >> 4) << 4 | (p.at(x, y, 2) >> 4)];
        size_t top = 0;
        for (const auto& [c, n] : counts) top = std::max(top, n);
        distinct = counts.size();
        topShare = p.rgba.empty() ? 1.0 : static_cast<double>(top) / (static_cast<double>(p.rgba.size()) / 4.0);
    }

    // The interface's own pixels are where the two pictures differ. Text shows as many small
    // marks: rows of the difference that switch between changed and unchanged often.
    static void InterfaceMarks(const Picture& with, const Picture& without, double& changedShare, size_t& strokeRuns) {
        size_t changed = 0;
        strokeRuns = 0;
        for (int y = 0; y < with.height; ++y) {
            bool last = false;
            int run = 0;
            for (int x = 0; x < with.width; ++x) {
                int d = 0;
                for (int c = 0; c < 3; ++c) d += std::abs(int(with.at(x, y, c)) - int(without.at(x, y, c)));
                const bool now = d > 60;
                changed += now ? 1 : 0;
                if (now) ++run;
                // A glyph's stroke: a short changed run, a few pixels wide.
                if (!now && last && run <= 6) ++strokeRuns;
                if (!now) run = 0;
                last = now;
            }
        }
        changedShare = static_cast<double>(changed) / (static_cast<double>(with.width) * with.height);
    }

    fs::path dir_;
};

TEST_P(LookTest, ShowsAPictureWithInterfaceText) {
    const LookCase c = GetParam();
    const Picture with = Shot(c.level, c.name, false);
    const Picture without = Shot(c.level, std::string(c.name) + "-world", true);
    ASSERT_EQ(with.width, 960);
    ASSERT_EQ(with.height, 540);
    ASSERT_EQ(without.width, with.width);
    ASSERT_EQ(without.height, with.height);

    size_t distinct = 0;
    double top = 1.0;
    Colours(with, distinct, top);
    EXPECT_GE(distinct, 40u) << "too few colours: a blank or flat picture";
    EXPECT_LT(top, 0.6) << "one colour covers most of the picture";
    Colours(without, distinct, top);
    EXPECT_GE(distinct, c.worldColours) << "the world alone is blank or flat";

    double changed = 0.0;
    size_t strokes = 0;
    InterfaceMarks(with, without, changed, strokes);
    EXPECT_GT(changed, 0.002) << "the interface drew nothing";
    EXPECT_GT(strokes, 300u) << "no text-like marks in the interface";
}

double Brightness(const Picture& p, int x0, int y0, int size) {
    double sum = 0.0;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) sum += p.at(x, y, 0) + p.at(x, y, 1) + p.at(x, y, 2);
    return sum / (3.0 * size * size);
}

// A dark street with one point light at the middle of the view, and the same street with the
// light switched off: the light brightens the ground under it and nothing beyond its range.
TEST_F(LookTest, PointLightLightsTheGroundWithinItsRange) {
    const std::string data = " --data " + Quote((fs::path(LS_TEST_DIR) / "data").string());
    const Picture lit = Shot(1, "dark-lit", true, data);
    const Picture unlit = Shot(0, "dark", true, data);
    ASSERT_EQ(lit.width, 960);
    ASSERT_EQ(unlit.width, 960);
    const double litMiddle = Brightness(lit, 470, 260, 20), unlitMiddle = Brightness(unlit, 470, 260, 20);
    EXPECT_GT(litMiddle, unlitMiddle + 100.0) << "the light does not reach the ground under it";
    // About 2.5 m from the light: lit, but less than under it.
    const double litNear = Brightness(lit, 470, 210, 20);
    EXPECT_GT(litNear, Brightness(unlit, 470, 210, 20) + 10.0);
    EXPECT_GT(litMiddle, litNear + 20.0) << "no fall-off";
    // Some fifteen metres off to the side, beyond the 6 m range: as dark as without the light.
    EXPECT_NEAR(Brightness(lit, 20, 260, 20), Brightness(unlit, 20, 260, 20), 1.0);
}

// Without MSAA (Low) a frame goes straight into the window's own buffers; a run that ends with a
// screenshot draws off-screen. The player's F12 picture of the window-drawn frame shows the same
// level as the off-screen one (right way up, buildings in front of the ground), bar the few
// figures that moved between the two.
TEST_F(LookTest, AFrameDrawnStraightIntoTheWindowShowsWhatAnOffScreenOneShows) {
    const Picture offscreen = Shot(1, "low-offscreen", false, " --quality 0");
    const fs::path pictures = dir_ / "pictures";
    fs::create_directories(pictures);
    {
        std::ofstream(dir_ / "f12.script") << "1.4 key F12\n";
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string command = "ASAN_OPTIONS=" + Quote(std::string(asan ? asan : "") + ":detect_leaks=0") +
                                " XDG_PICTURES_DIR=" + Quote(pictures.string()) + " xvfb-run -a -s '-screen 0 1280x720x24' " +
                                Quote(LS_BINARY) + " --level 1 --seed 3 --frames 90 --size 960x540 --quality 0 --settings " +
                                Quote((dir_ / "low-window.db").string()) + " --script " + Quote((dir_ / "f12.script").string());
    ShellRun run = Shell(command, dir_ / "low-window.log");
    for (int attempt = 0; attempt < 3 && run.status != 0 && run.output.find("Xvfb failed to start") != std::string::npos; ++attempt)
        run = Shell(command, dir_ / "low-window.log");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(pictures)) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u) << run.output;
    Picture window;
    int channels = 0;
    unsigned char* data = stbi_load(shots[0].string().c_str(), &window.width, &window.height, &channels, 4);
    ASSERT_NE(data, nullptr) << shots[0];
    window.rgba.assign(data, data + static_cast<size_t>(window.width) * window.height * 4);
    stbi_image_free(data);
    ASSERT_EQ(window.width, offscreen.width);
    ASSERT_EQ(window.height, offscreen.height);
    double difference = 0.0;
    for (size_t i = 0; i < window.rgba.size(); ++i)
        if (i % 4 != 3) difference += std::abs(int(window.rgba[i]) - int(offscreen.rgba[i]));
    difference /= static_cast<double>(window.rgba.size()) * 0.75;
    EXPECT_LT(difference, 3.0) << "the window's picture is not the off-screen one";
}

INSTANTIATE_TEST_SUITE_P(Levels, LookTest, ::testing::Values(LookCase{1, "level1", 20}, LookCase{0, "menu", 1}),
                         [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

}  // namespace
