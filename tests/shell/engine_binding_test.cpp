// The desktop programs' engine table on the real engine: the population
// statistics it keeps for the population window read the world and change
// nothing in it, and hold a row at the start and one every hour of cycles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/sim_group.h"
#include "shell/common/engine_binding.h"
#include "shell/common/shell_commands.h"

namespace {

// Every living being's record, byte for byte, and the land's clock.
std::vector<std::uint8_t> world_bytes() {
    const sim_group& group = sim_group_get();
    std::vector<std::uint8_t> bytes(sizeof(being) * group.number_beings + 6);
    std::memcpy(bytes.data(), group.beings, sizeof(being) * group.number_beings);
    std::memcpy(bytes.data() + sizeof(being) * group.number_beings, group.land, 6);
    return bytes;
}

// 240 frames of the world of seed 1234, with or without the statistics.
std::vector<std::uint8_t> run_world(bool statistics, std::uint8_t mode) {
    const shell_engine& engine = engine_binding();
    EXPECT_NE(engine.init(mode, 1234), nullptr);
    if (statistics) engine.statistics_start();
    for (std::uint64_t cycle = 1; cycle <= 240; ++cycle) {
        engine.frame(1, 0, static_cast<std::uint32_t>(cycle));
        if (statistics && cycle % statistics_every == 0) engine.statistics_take(cycle);
    }
    return world_bytes();
}

TEST(EngineBinding, StatisticsChangeNothingInTheWorld) {
    engine_binding().threads(2);
    const std::vector<std::uint8_t> with = run_world(true, 2);
    const stats_history& history = population_history();
    ASSERT_EQ(history.count, 5u);
    for (std::uint32_t i = 0; i < history.count; ++i) EXPECT_EQ(stats_history_at(history, i).cycle, 60u * i);
    EXPECT_EQ(stats_history_at(history, 4).beings, sim_group_get().number_beings);
    EXPECT_EQ(stats_history_at(history, 0).minute, 0u);
    EXPECT_EQ(stats_history_at(history, 4).minute, 240u);

    const std::vector<std::uint8_t> without = run_world(false, 1);
    EXPECT_EQ(with, without);

    // A new start forgets the rows of the world before.
    engine_binding().init(1, 99);
    engine_binding().statistics_start();
    EXPECT_EQ(population_history().count, 1u);
    engine_binding().shutdown();
}

}  // namespace
