#pragma once
// A small scene with the world's templates built by hand, and draws that a test can force.
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "match/GameController.h"
#include "runtime/navigation/WalkableSurface.h"
#include "runtime/scene/Scene.h"
#include "runtime/store/SettingsStore.h"
#include "world/GameMapGenerator.h"

namespace ls::test {

// A store file of its own for each test (and each process, as CTest runs them side by side),
// gone afterwards.
struct TempStore {
    std::string path;
    std::unique_ptr<SettingsStore> store;
    explicit TempStore(const std::string& name)
        : path(::testing::TempDir() + std::to_string(::getpid()) + "_" + name) {
        std::remove(path.c_str());
        store = std::make_unique<SettingsStore>(path);
    }
    ~TempStore() {
        store.reset();
        std::remove(path.c_str());
    }
};

// One draw as the generator asked for it.
struct DrawCall {
    bool real;
    float min;
    float max;
    float value;
};

// Hands out queued values first, then whatever `fallback` gives (the lower bound unless a test
// says otherwise), and records every call.
class ScriptedDraws {
public:
    std::deque<float> queue;
    std::function<float(bool real, float min, float max)> fallback = [](bool, float min, float) { return min; };
    std::vector<DrawCall> calls;

    void Attach(WorldDraws& d) {
        d.integer = [this](int32_t a, int32_t b) {
            return static_cast<int32_t>(Next(false, static_cast<float>(a), static_cast<float>(b)));
        };
        d.real = [this](float a, float b) { return Next(true, a, b); };
    }

private:
    float Next(bool real, float min, float max) {
        float v;
        if (!queue.empty()) {
            v = queue.front();
            queue.pop_front();
        } else {
            v = fallback(real, min, max);
        }
        const bool inRange = real ? (v >= min && v <= max) : (v >= min && v < max);
        EXPECT_TRUE(inRange) << "draw " << v << " outside [" << min << ", " << max << (real ? "]" : ")");
        calls.push_back({real, min, max, v});
        return v;
    }
};

// Templates named after their role, so a test can tell the created chunks apart.
struct WorldKit {
    Scene scene;
    std::vector<std::unique_ptr<Template>> owned;
    std::vector<std::string> errors;
    GameController* controller = nullptr;
    // Blocks and roads declare ground, so the walkable mesh is built as in the game; off where a
    // test grows hundreds of maps and only reads the grid.
    bool walkableChunks = false;

    WorldKit() {
        scene.log().SetSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors.push_back(line);
        });
        controller = scene.CreateObject("GameController")->AddComponent<GameController>();
    }

    TemplateRef MakeTemplate(const std::string& name) {
        GameObject* root = scene.templates().CreateObject(name);
        owned.push_back(std::make_unique<Template>("templates/world/" + name + ".json"));
        owned.back()->SetRoot(root->ref());
        return TemplateRef{owned.back().get()};
    }

    TemplateRef MakeChunk(const std::string& name) {
        TemplateRef t = MakeTemplate(name);
        if (walkableChunks) t.ptr->root()->AddComponent<WalkableSurface>()->size = Vec3(10.0f, 0.2f, 10.0f);
        return t;
    }

    ChunkSet MakeChunkSet(int blocks = 3) {
        ChunkSet set;
        for (int i = 0; i < blocks; ++i) set.chunkObjects.push_back(MakeChunk("block" + std::to_string(i)));
        set.chunkRoadsI.push_back(MakeChunk("roadI"));
        set.chunkRoadsL.push_back(MakeChunk("roadL"));
        set.chunkRoadsT.push_back(MakeChunk("roadT"));
        set.chunkRoadsX.push_back(MakeChunk("roadX"));
        return set;
    }

    // A generator whose settings `configure` fills in before its creation step builds the map.
    GameMapGenerator* Generate(const std::function<void(GameMapGenerator&)>& configure) {
        Scene::Construction scope(scene);
        auto* gen = scene.CreateObject("Generator")->AddComponent<GameMapGenerator>();
        gen->chunkSize = 10.0f;
        gen->chunkSets.push_back(MakeChunkSet());
        gen->chunkBorder = MakeTemplate("border");
        gen->humanPrefab = MakeTemplate("human");
        gen->zombieSpawnerPrefab = MakeTemplate("spawner");
        configure(*gen);
        return gen;
    }

    std::vector<GameObject*> Named(const std::string& prefix) const {
        std::vector<GameObject*> out;
        for (GameObject* o : scene.AllObjects())
            if (o->name().rfind(prefix, 0) == 0) out.push_back(o);
        return out;
    }
};

// The yaw of a rotation in [0, 360).
inline float YawOf(const GameObject& o) {
    float y = math::EulerAngles(o.rotation()).y;
    y = std::fmod(y + 360.0f, 360.0f);
    return y > 359.99f ? 0.0f : y;
}

}  // namespace ls::test
