// The camera rig of the shipped level 1 in a headless match driven by the script a player's
// wheel, keys and taps would make; the dump shows where the view went.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/GameProcess.h"

namespace {

using ls::test::ProcessTempPath;
using ls::test::RunGameCommand;
using nlohmann::json;

struct Played {
    json dump;
    std::string output;
};

Played Play(const std::string& seconds) {
    const std::string dump = ProcessTempPath("ls_camera_", seconds + "_dump.json");
    const std::string settings = ProcessTempPath("ls_camera_", seconds + "_settings.db");
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    const std::string cmd = std::string(LS_BINARY) + " --headless --level 1 --seed 5 --seconds " + seconds +
                            " --script " + LS_TEST_DIR + "/camera.script --dump " + dump + " --settings " + settings;
    Played r;
    const auto game = RunGameCommand(cmd);
    r.output = game.output;
    if (game.status == 0) {
        std::ifstream in(dump);
        r.dump = json::parse(in, nullptr, false);
    }
    std::remove(dump.c_str());
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
    return r;
}

const json* Component(const json& o, const std::string& cls) {
    for (const json& c : o["components"])
        if (c["class"] == cls) return &c;
    return nullptr;
}
const json& WithComponent(const json& dump, const std::string& cls) {
    for (const json& o : dump["objects"])
        if (Component(o, cls)) return o;
    static const json none;
    ADD_FAILURE() << "no object with " << cls;
    return none;
}
double At(const json& o, int axis) { return o["position"][axis].get<double>(); }

TEST(CameraPlay, WheelKeysZoomToggleMinimapTapAndTurnOnLevel1) {
    // After the notch and half a second of D: 3 degrees narrower, and the rig went right over
    // the ground (0.8 views a second), its height and depth unchanged.
    const Played early = Play("1.8");
    ASSERT_TRUE(early.dump.is_object()) << early.output;
    EXPECT_EQ(early.output.find("has no receiver"), std::string::npos) << early.output;
    const json& camera = WithComponent(early.dump, "Camera");
    EXPECT_NEAR((*Component(camera, "Camera"))["fieldOfView"].get<double>(), 47.0, 1e-3);
    const json& rig = WithComponent(early.dump, "CameraSteering");
    EXPECT_GT(At(rig, 0), 20.0);
    EXPECT_LT(At(rig, 0), 45.0);
    EXPECT_NEAR(At(rig, 1), 80.0, 1e-4);
    EXPECT_NEAR(At(rig, 2), -56.0, 1e-4);

    // Then the toggle, the tap in the middle of the minimap, a turn to the left and a drag that
    // began on a roster button: zoomed in at 40, turned 45 degrees, and the middle of the view still
    // on the middle of the map, 40 / tan 55 ahead of the rig.
    const Played late = Play("5");
    ASSERT_TRUE(late.dump.is_object()) << late.output;
    EXPECT_EQ(late.output.find("has no receiver"), std::string::npos) << late.output;
    const json& after = WithComponent(late.dump, "CameraSteering");
    EXPECT_TRUE((*Component(after, "CameraView"))["Zoom"].get<bool>());
    EXPECT_NEAR(At(after, 1), 40.0, 1e-4);
    const double heading = (*Component(after, "CameraSteering"))["Heading"].get<double>();
    EXPECT_NEAR(heading, -45.0, 1.6);
    const json& gen = *Component(WithComponent(late.dump, "GameMapGenerator"), "GameMapGenerator");
    const double cell = gen["chunkSize"].get<double>();
    const int w = gen["map"]["width"].get<int>(), h = gen["map"]["height"].get<int>();
    // Cell centres at cell x (i - size / 2), integer division.
    const double cx = cell * (0.5 * (w - 1) - w / 2), cz = cell * (0.5 * (h - 1) - h / 2);
    const double ahead = 40.0 / std::tan(55.0 * M_PI / 180.0);
    const double yaw = heading * M_PI / 180.0;
    EXPECT_NEAR(At(after, 0), cx - ahead * std::sin(yaw), 0.05);
    EXPECT_NEAR(At(after, 2), cz - ahead * std::cos(yaw), 0.05);
    // The minimap showed the city's people.
    const json& map = *Component(WithComponent(late.dump, "Minimap"), "Minimap");
    EXPECT_GT(map["Civilians"].get<int>(), 0);
}

// A camera key held for a negative time or a key the game does not know is a bad script line.
TEST(CameraPlay, BadCameraKeyLinesAreOneLineErrors) {
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"1 key D -1", "key NAME [SECONDS]"},
        {"1 key Z", "key NAME [SECONDS]"},
        {"1 key Q 1 2", "key NAME [SECONDS]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string script = ProcessTempPath("ls_camera_", "bad.script");
        {
            std::ofstream out(script);
            out << c.line << "\n";
        }
        const std::string settings = ProcessTempPath("ls_camera_", "bad_settings.db");
        const auto r = RunGameCommand(std::string(LS_BINARY) + " --headless --frames 1 --settings " + settings +
                                      " --script " + script);
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((settings + suffix).c_str());
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        std::remove(script.c_str());
    }
}

}  // namespace
