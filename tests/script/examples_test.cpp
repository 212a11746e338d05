// The example scripts under examples/: each is loaded into a fresh world and
// drives the beings for a few hundred cycles without a failed run, and keeps
// every ape of a world alive for a few thousand cycles (a script's beings
// neither eat nor mate unless the script feeds them, so an example that
// forgets to eat empties every world it is loaded into).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/sim_group.h"
#include "script/compiler.h"
#include "script/script_host.h"
#include "script_fixture.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"

namespace {

std::vector<std::uint8_t> read_example(const std::string& name) {
    std::ifstream file(std::string(TARVOLEN_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// An example and the speeds its beings may set.
struct example {
    const char* file;
    std::vector<int> speeds;
};

// How a failed case names its parameter: the file and its speeds, the same in
// every build (without it the test prints the struct's raw bytes, pointers included).
void PrintTo(const example& e, std::ostream* out) {
    *out << e.file << " speeds";
    for (int speed : e.speeds) *out << ' ' << speed;
}

// The case's name in the test list: the file name without its extension.
std::string example_name(const ::testing::TestParamInfo<example>& info) {
    const std::string file = info.param.file;
    return file.substr(0, file.find('.'));
}

class ScriptExamples : public ::testing::TestWithParam<example> {
protected:
    // A new world of this seed with the example loaded.
    void start(std::uint32_t seed) {
        const std::uint8_t mode = sim_arena() ? 1 : 2;
        ASSERT_NE(sim_init(mode, seed, arena_land_offset, arena_scratch_offset), nullptr);
        ASSERT_GT(sim_group_get().number_beings, 0u);
        std::vector<std::uint8_t> bytes = read_example(GetParam().file);
        ASSERT_FALSE(bytes.empty()) << GetParam().file;
        error_add(nullptr);
        ASSERT_EQ(script_load(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0)
            << script_test::first_error();
    }
    void TearDown() override {
        script_unload();
    }
};

TEST_P(ScriptExamples, DriveTheBeingsForAFewHundredCycles) {
    ASSERT_NO_FATAL_FAILURE(start(0x2A17u));
    sim_group& group = sim_group_get();
    const char* name = GetParam().file;

    // Every being, awake or not, runs it once as it stands and takes its speed from it.
    const std::vector<int>& speeds = GetParam().speeds;
    for (std::uint32_t i = 0; i < group.number_beings; ++i) {
        ASSERT_EQ(script_run_being(loaded_script, group.beings, static_cast<std::int32_t>(i)), 0)
            << name << " being " << i << ": " << script_test::first_error();
        EXPECT_NE(std::find(speeds.begin(), speeds.end(), group.beings[i].speed), speeds.end()) << name;
    }

    // The behaviour pass drops the script at its first failed run.
    for (int cycle = 0; cycle < 300 && group.number_beings > 0; ++cycle) {
        sim_cycle(group);
        ASSERT_NE(loaded_script, nullptr) << name << " cycle " << cycle << ": "
                                          << script_test::first_error();
    }
    EXPECT_EQ(error_list_get().error_count, 0);
}

// Without the script's meals the first apes starve within about 900 cycles
// (the partner seekers) to 2,000 (the slow brain writers); with them, no ape
// of the world dies (nothing else kills a young ape), on two islands.
TEST_P(ScriptExamples, KeepEveryApeAliveForTwoAndAHalfThousandCycles) {
    for (const std::uint32_t seed : {0x2A17u, 5u}) {
        ASSERT_NO_FATAL_FAILURE(start(seed));
        sim_group& group = sim_group_get();
        const std::uint32_t founders = group.number_beings;
        for (int cycle = 0; cycle < 2500; ++cycle) {
            sim_cycle(group);
            ASSERT_NE(loaded_script, nullptr) << "seed " << seed << " cycle " << cycle << ": "
                                              << script_test::first_error();
            ASSERT_EQ(group.number_beings, founders) << "seed " << seed << ": an ape died in cycle " << cycle;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ScriptExamples,
                         ::testing::Values(example{"coast.tvs", {12}}, example{"partner.tvs", {3, 8, 12, 15}},
                                           example{"brain.tvs", {6, 12}}, example{"grass.tvs", {2, 10}}),
                         example_name);

}  // namespace
