// The example worlds under examples/: each reads whole and shows what its
// comment (and the examples' README) promises, with the built-in behaviour.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "beings/behaviour.h"
#include "core/error_list.h"
#include "core/sim_group.h"
#include "files/sim_file.h"
#include "script/script_host.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"

namespace {

// Opens examples/NAME as "&Open..." does: read into the records, then the
// island, weather and brains rebuilt around them.
void open_example(const std::string& name) {
    const std::uint8_t mode = sim_arena() ? 1 : 2;
    ASSERT_NE(sim_init(mode, 1u, arena_land_offset, arena_scratch_offset), nullptr);
    std::ifstream file(std::string(TARVOLEN_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << name;
    ASSERT_EQ(loaded_script, nullptr);
    error_add(nullptr);
    ASSERT_EQ(sim_file_read(sim_group_get(), bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0) << name;
    ASSERT_EQ(error_list_get().error_count, 0) << name << ": " << error_list_get().error_lines[0];
    ASSERT_NE(sim_init(0, 0, arena_land_offset, arena_scratch_offset), nullptr);
}

std::uint32_t awake_count(const sim_group& group) {
    std::uint32_t awake = 0;
    for (std::uint32_t i = 0; i < group.number_beings; ++i) awake += awake_level(group, i) != 0;
    return awake;
}

bool female(const being& b) { return (b.genetics & 3) == 3; }

// Every ape asleep at eleven at night; all awake at dawn, minute 352.
TEST(ExampleWorlds, NightSleepsUntilDawn) {
    ASSERT_NO_FATAL_FAILURE(open_example("night.tvl"));
    sim_group& group = sim_group_get();
    ASSERT_EQ(group.land->time, 1380);
    ASSERT_GT(group.number_beings, 30u);
    EXPECT_EQ(awake_count(group), 0u);
    while (group.land->time != 351) sim_cycle(group);
    EXPECT_EQ(awake_count(group), 0u);
    sim_cycle(group);
    EXPECT_EQ(awake_count(group), group.number_beings);
}

// One grown female and one male on one spot: her children come at once.
TEST(ExampleWorlds, FamilyOfOnePair) {
    ASSERT_NO_FATAL_FAILURE(open_example("family.tvl"));
    sim_group& group = sim_group_get();
    ASSERT_EQ(group.number_beings, 2u);
    const being& a = group.beings[0];
    const being& b = group.beings[1];
    EXPECT_NE(female(a), female(b));
    EXPECT_EQ(a.location_x, b.location_x);
    EXPECT_EQ(a.location_y, b.location_y);
    for (int cycle = 0; cycle < 120; ++cycle) sim_cycle(group);
    EXPECT_GT(group.number_beings, 20u);
}

// Every ape on one spot: births at once.
TEST(ExampleWorlds, CrowdOnOneSpot) {
    ASSERT_NO_FATAL_FAILURE(open_example("crowd.tvl"));
    sim_group& group = sim_group_get();
    const std::uint32_t founders = group.number_beings;
    ASSERT_GT(founders, 30u);
    for (std::uint32_t i = 1; i < founders; ++i) {
        EXPECT_EQ(group.beings[i].location_x, group.beings[0].location_x);
        EXPECT_EQ(group.beings[i].location_y, group.beings[0].location_y);
    }
    for (int cycle = 0; cycle < 60; ++cycle) sim_cycle(group);
    EXPECT_GT(group.number_beings, founders);
}

}  // namespace
