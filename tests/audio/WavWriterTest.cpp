#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/audio/WavWriter.h"

namespace ls {
namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
int16_t S16(const std::vector<unsigned char>& b, size_t at) { return static_cast<int16_t>(U16(b, at)); }
std::string Tag(const std::vector<unsigned char>& b, size_t at) {
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

// Parses the file back as a WAV reader would and checks that it is what the writer promises:
// PCM, 2 channels, 44.1 kHz, 16 bits, and sizes that match the file. Returns the frame count.
int64_t CheckHeader(const std::vector<unsigned char>& b) {
    EXPECT_GE(b.size(), 44u);
    if (b.size() < 44) return -1;
    EXPECT_EQ(Tag(b, 0), "RIFF");
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(Tag(b, 8), "WAVE");
    EXPECT_EQ(Tag(b, 12), "fmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1u);  // PCM
    EXPECT_EQ(U16(b, 22), 2u);
    EXPECT_EQ(U32(b, 24), 44100u);
    EXPECT_EQ(U32(b, 28), 44100u * 4u);
    EXPECT_EQ(U16(b, 32), 4u);
    EXPECT_EQ(U16(b, 34), 16u);
    EXPECT_EQ(Tag(b, 36), "data");
    EXPECT_EQ(U32(b, 40), b.size() - 44);
    return static_cast<int64_t>(U32(b, 40) / 4);
}

class WavWriterTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path_); }
    // CTest runs each test in its own process at the same time: every test writes its own file.
    std::string path_ = ::testing::TempDir() + "wav_writer_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                        std::to_string(::getpid()) + ".wav";
};

TEST_F(WavWriterTest, WritesAValidFileIncrementally) {
    // Full scale, clamping, rounding, and silence for a NaN, left and right kept apart.
    const struct {
        float in;
        int16_t out;
    } cases[] = {{0.0f, 0},         {1.0f, 32767},  {-1.0f, -32767}, {0.5f, 16384},
                 {-0.25f, -8192},   {2.0f, 32767},  {-3.0f, -32767}, {std::nanf(""), 0},
                 {1e-6f, 0},        {-0.999f, -32734}};
    std::vector<float> first;
    for (const auto& c : cases) first.push_back(c.in);  // ten samples: five frames

    WavWriter wav;
    ASSERT_TRUE(wav.Open(path_)) << wav.lastError();
    EXPECT_TRUE(wav.isOpen());
    ASSERT_TRUE(wav.Write(first.data(), 5));
    const std::vector<float> more(2 * 3000, 0.25f);  // spans the writer's conversion blocks
    ASSERT_TRUE(wav.Write(more.data(), 3000));
    ASSERT_TRUE(wav.Write(more.data(), 0));
    EXPECT_EQ(wav.framesWritten(), 3005);
    ASSERT_TRUE(wav.Close()) << wav.lastError();
    EXPECT_FALSE(wav.isOpen());

    const std::vector<unsigned char> bytes = ReadAll(path_);
    EXPECT_EQ(CheckHeader(bytes), 3005);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(S16(bytes, 44 + 2 * i), cases[i].out) << "sample " << i;
    }
    EXPECT_EQ(S16(bytes, bytes.size() - 2), 8192);
}

TEST_F(WavWriterTest, DestructionFinishesTheFile) {
    {
        WavWriter wav;
        ASSERT_TRUE(wav.Open(path_));
        const std::vector<float> frame(2 * 735, -0.5f);
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(wav.Write(frame.data(), 735));
    }
    EXPECT_EQ(CheckHeader(ReadAll(path_)), 3 * 735);
}

TEST_F(WavWriterTest, ReopeningStartsAFreshFile) {
    WavWriter wav;
    const std::vector<float> samples(2 * 100, 0.1f);
    ASSERT_TRUE(wav.Open(path_));
    ASSERT_TRUE(wav.Write(samples.data(), 100));
    ASSERT_TRUE(wav.Open(path_));  // closes the first take and replaces it
    ASSERT_TRUE(wav.Write(samples.data(), 10));
    ASSERT_TRUE(wav.Close());
    EXPECT_EQ(CheckHeader(ReadAll(path_)), 10);
}

TEST(WavWriterErrors, FailuresAreReportedNamingTheFile) {
    const std::vector<float> samples(2 * 10, 0.0f);

    WavWriter unopened;
    EXPECT_FALSE(unopened.Write(samples.data(), 10));
    EXPECT_FALSE(unopened.lastError().empty());

    const std::string missing = ::testing::TempDir() + "no/such/folder/out.wav";
    WavWriter wav;
    EXPECT_FALSE(wav.Open(missing));
    EXPECT_NE(wav.lastError().find(missing), std::string::npos) << wav.lastError();
    EXPECT_FALSE(wav.Write(samples.data(), 10));
    EXPECT_FALSE(wav.Close());
}

// A full disk must not pass for a finished recording, whichever step notices it first.
TEST(WavWriterErrors, AFullDiskIsAFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    WavWriter wav;
    const std::vector<float> second(2 * 44100, 0.3f);
    bool ok = wav.Open("/dev/full");
    for (int k = 0; k < 4 && ok; ++k) ok = wav.Write(second.data(), 44100);
    ok = wav.Close() && ok;
    EXPECT_FALSE(ok);
    EXPECT_NE(wav.lastError().find("/dev/full"), std::string::npos) << wav.lastError();
    EXPECT_NE(wav.lastError().find("No space"), std::string::npos) << wav.lastError();
}

}  // namespace
}  // namespace ls
