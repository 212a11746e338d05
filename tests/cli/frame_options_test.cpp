// The runner's interface options as a user runs them: frames against bare
// cycles, --paused, --weather, --select, and the two buffers as PNG files
// holding exactly the frame driver's pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/interface/png_file.h"

namespace fs = std::filesystem;

namespace {

// Runs the command-line program through the shell in a fresh temporary folder for each test, then
// judges it by exit status, stderr text and the files it leaves there. Saved worlds are compared
// byte for byte, pictures by their palette indices. Since a file that cannot be opened reads as an
// empty string, and two of those would compare equal, the tests assert the exit status before they
// trust any contents.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FrameOptions : public ::testing::Test {
protected:
    fs::path dir;
    std::string errors;  // stderr of the last run

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvolen-frames-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so the string must be writable and
        // is only afterwards taken as the folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program in dir with the arguments; returns its exit status.
    int run(const std::string& arguments) {
        // TARVOLEN_CLI has to be a string literal, as it is joined to its neighbours at compile
        // time. The arguments go in unquoted so that the shell splits them into words, and
        // relative output names land in dir through the cd.
        const std::string command = "cd '" + dir.string() + "' && '" TARVOLEN_CLI "' " + arguments +
                                    " >/dev/null 2>'" + (dir / "stderr.log").string() + "' </dev/null";
        const int raw = std::system(command.c_str());
        errors = contents(dir / "stderr.log");
        // The log is removed so that dir holds nothing but what the program wrote.
        fs::remove(dir / "stderr.log");
        // system() returns a wait status, not the exit code, hence the macros. A program killed by
        // a signal usually shows up as the shell's 128 plus the signal number; -1 means that the
        // shell itself did not exit normally.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    indexed_picture picture(const char* name) { return png_read_indexed((dir / name).string()); }
};

std::size_t count_of(const indexed_picture& p, std::uint8_t v) {
    std::size_t n = 0;
    for (std::uint8_t b : p.pixels) n += b == v;
    return n;
}

TEST_F(FrameOptions, PicturesAreTheGoldenFrames) {
    // The same world and frames as the interface's golden pictures.
    ASSERT_EQ(run("--seed 2026 --frames 300 --map-png map.png --terrain-png terrain.png"), 0) << errors;
    const std::string golden = std::string(TARVOLEN_TEST_DATA) + "/interface/";
    const indexed_picture map = picture("map.png");
    const indexed_picture terrain = picture("terrain.png");
    EXPECT_EQ(map.width, 256u);
    EXPECT_EQ(terrain.width, 512u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing every pixel. The vectors also
    // compare their sizes, so with the width checked above the height is covered too.
    EXPECT_TRUE(map.pixels == png_read_indexed(golden + "map_2026_300.png").pixels);
    EXPECT_TRUE(terrain.pixels == png_read_indexed(golden + "terrain_2026_300.png").pixels);
}

TEST_F(FrameOptions, FramesRunTheSameCyclesAsBareCycles) {
    ASSERT_EQ(run("--seed 31 --frames 40 --save frames.tvl"), 0) << errors;
    ASSERT_EQ(run("--seed 31 --cycles 40 --save cycles.tvl"), 0) << errors;
    // With neither --frames nor --cycles the world is saved as it was made, which gives the
    // baseline for the two checks at the end.
    ASSERT_EQ(run("--seed 31 --save start.tvl"), 0) << errors;
    ASSERT_EQ(run("--seed 31 --frames 40 --paused --save paused.tvl"), 0) << errors;
    EXPECT_EQ(contents(dir / "frames.tvl"), contents(dir / "cycles.tvl"));
    // Without this check, frames and cycles that both did nothing would pass as equal.
    EXPECT_NE(contents(dir / "frames.tvl"), contents(dir / "start.tvl"));
    EXPECT_EQ(contents(dir / "paused.tvl"), contents(dir / "start.tvl"));  // paused frames do not advance
}

TEST_F(FrameOptions, WeatherAndSelection) {
    ASSERT_EQ(run("--seed 8 --frames 30 --weather 1 --map-png on.png"), 0) << errors;
    ASSERT_EQ(run("--seed 8 --frames 30 --weather 0 --map-png off.png"), 0) << errors;
    // The margin is added on the right because the counts are unsigned: a difference would wrap to
    // a huge number if the weather picture had fewer.
    EXPECT_GT(count_of(picture("on.png"), 252), count_of(picture("off.png"), 252) + 100);

    // With nobody selected the map is the bare island and the terrain view
    // shows only the left-hand meters on black. Paused: a cycle would hand
    // the selection to slot 0 again.
    ASSERT_EQ(run("--seed 8 --select -1 --frames 2 --paused --weather 0 --map-png map.png --terrain-png terrain.png "
                  "--dump-raw dump"),
              0)
        << errors;
    const indexed_picture map = picture("map.png");
    const std::string topography = contents(dir / "dump/topography.bin");
    // The comparison below reads as many bytes from topography as the map has pixels, so unequal
    // sizes must stop the test here.
    ASSERT_EQ(topography.size(), map.pixels.size());
    // The file's bytes are plain char, which may be signed: a height of 200 would read as -56 and
    // never match without the cast.
    EXPECT_TRUE(std::equal(map.pixels.begin(), map.pixels.end(), topography.begin(),
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
    const indexed_picture terrain = picture("terrain.png");
    // The two counts add up to the picture's size only if no third value occurs in it.
    EXPECT_EQ(count_of(terrain, 0) + count_of(terrain, 253), terrain.pixels.size());

    // Another being followed: another terrain picture.
    ASSERT_EQ(run("--seed 8 --select 3 --frames 2 --terrain-png three.png"), 0) << errors;
    ASSERT_EQ(run("--seed 8 --frames 2 --terrain-png zero.png"), 0) << errors;
    EXPECT_FALSE(picture("three.png").pixels == picture("zero.png").pixels);
}

TEST_F(FrameOptions, PicturesWithoutFramesShowTheWorldAsItStands) {
    ASSERT_EQ(run("--seed 5 --cycles 10 --map-png map.png --dump-raw dump"), 0) << errors;
    const indexed_picture map = picture("map.png");
    const std::string topography = contents(dir / "dump/topography.bin");
    ASSERT_EQ(map.pixels.size(), 65536u);
    std::size_t island = 0, marks = 0;
    for (std::size_t i = 0; i < map.pixels.size(); ++i) {
        island += map.pixels[i] == static_cast<std::uint8_t>(topography[i]);
        marks += map.pixels[i] >= 252;
    }
    // A pixel that is neither height nor mark lowers the sum, and a height of 252 or more shown as
    // land is counted twice and raises it.
    EXPECT_EQ(island + marks, 65536u);
    // A bare island would pass the sum with 65536 + 0, so the marks need a check of their own.
    EXPECT_GT(marks, 9u * 5);
}

TEST_F(FrameOptions, RefusedOptions) {
    const struct {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"--seed 1 --select 99", 1, "tarvolen-cli: --select: no living being 99"},
        {"--seed 1 --select -1", 0, ""},
        {"--seed 1 --frames 2 --cycles 2", 64, "excludes"},
        {"--seed 1 --frames 2 --trace t.txt", 64, "excludes"},
        {"--seed 1 --paused", 64, "requires --frames"},
        {"--seed 1 --weather 2", 64, "from 0 to 1"},
        {"--seed 1 --weather +1", 64, "from 0 to 1"},
        // Counts and slots are decimal digits within range: no sign (but
        // -1 for no selection), no base prefix, nothing that wraps; a wrong
        // value is the usage status.
        {"--seed 1 --frames -1", 64, "from 0 to 18446744073709551615"},
        {"--seed 1 --frames -1 --paused", 64, "from 0 to 18446744073709551615"},
        {"--seed 1 --frames +3", 64, "not '+3'"},
        {"--seed 1 --frames 0x2", 64, "not '0x2'"},
        {"--seed 1 --frames 18446744073709551616", 64, "not '18446744073709551616'"},
        {"--seed 1 --select 0x1", 64, "not '0x1'"},
        {"--seed 1 --select +1", 64, "not '+1'"},
        {"--seed 1 --select 1e1", 64, "not '1e1'"},
        {"--seed 1 --select 2147483648", 64, "not '2147483648'"},
        {"--seed 1 --select -", 64, "not '-'"},
        {"--seed 1 --select -2147483649", 64, "not '-2147483649'"},
        {"--seed 1 --select -2", 64, "--select: a whole number from -1 to 2147483647 is needed, not '-2'"},
        {"--seed 1 --select -2147483648", 64, "not '-2147483648'"},
        {"--seed 1 --frames 1 --map-png no/such/map.png", 2, "no/such/map.png: cannot write the file"},
        {"--seed 1 --terrain-png no/such/t.png", 2, "no/such/t.png: cannot write the file"},
    };
    for (const auto& c : cases) {
        const int status = run(c.arguments);
        EXPECT_EQ(status, c.status) << c.arguments;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.arguments << "\n" << errors;
    }
    EXPECT_FALSE(fs::exists(dir / "t.txt"));
}

}  // namespace
