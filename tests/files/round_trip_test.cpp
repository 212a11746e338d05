// A running world written, read back and rebuilt (mode 0): clock, land seed,
// beings and their stored blocks come back exactly, and the same island.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "beings/brain.h"
#include "files/sim_file.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"
#include "world_fixture.h"

namespace {

// Flattens the land's stored block and then those of the live beings, being i at land_block_bytes
// + i * being_block_bytes, so that whole worlds compare as one vector. The test takes this and the
// island before writing the file, overwrites the arena with another world, then reads the file and
// rebuilds. The read must come before the mode 0 set-up, which builds the island from the records
// just read.
std::vector<std::uint8_t> stored_blocks(const sim_group& g) {
    std::vector<std::uint8_t> bytes(land_block_bytes + g.number_beings * being_block_bytes);
    land_block_write(*g.land, std::span<std::uint8_t, land_block_bytes>(bytes.data(), land_block_bytes));
    for (std::uint32_t i = 0; i < g.number_beings; ++i)
        being_block_write(g.beings[i], std::span<std::uint8_t, being_block_bytes>(
                                           bytes.data() + land_block_bytes + i * being_block_bytes, being_block_bytes));
    return bytes;
}

}  // namespace

TEST(RoundTrip, WrittenWorldRebuildsExactly) {
    ASSERT_NE(sim_init(2, 0x12345678, arena_land_offset, arena_scratch_offset), nullptr);
    sim_group& g = sim_group_get();
    for (int i = 0; i < 300; ++i) sim_cycle(g);
    const std::vector<std::uint8_t> blocks = stored_blocks(g);
    const std::vector<std::uint8_t> island(g.land->topography, g.land->topography + 65536);
    const std::uint32_t beings = g.number_beings;
    ASSERT_GT(beings, 0u);

    std::uint32_t length = 0;
    std::uint8_t* file = sim_file_write(g, length);
    ASSERT_NE(file, nullptr);
    // The written block belongs to the caller, so its bytes are copied before it is released.
    std::vector<std::uint8_t> bytes(file, file + length);
    engine_release(file);

    // Another world in the arena, then the file read into it and rebuilt.
    ASSERT_NE(sim_init(1, 99, arena_land_offset, arena_scratch_offset), nullptr);
    for (int i = 0; i < 10; ++i) sim_cycle(g);
    // Without this difference the final comparison could pass even if the read changed nothing.
    ASSERT_FALSE(stored_blocks(g) == blocks);
    ASSERT_EQ(sim_file_read(g, bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);
    ASSERT_NE(sim_init(0, 0, arena_land_offset, arena_scratch_offset), nullptr);

    EXPECT_EQ(g.number_beings, beings);
    EXPECT_TRUE(stored_blocks(g) == blocks);
    EXPECT_TRUE(std::equal(island.begin(), island.end(), g.land->topography));
    EXPECT_EQ(g.selected_being, 0);
    EXPECT_EQ(g.rate_count, 0u);
    // Brain contents do not survive the round trip: after the rebuild each brain a being refers to
    // must be all zeros.
    std::array<std::uint8_t, brain_bytes> brain{};
    for (std::uint32_t i = 0; i < g.number_beings; ++i) {
        if (g.beings[i].brain == no_brain) continue;
        brain_block_copy(g, g.beings[i].brain, brain);
        EXPECT_TRUE(std::all_of(brain.begin(), brain.end(), [](std::uint8_t c) { return c == 0; })) << i;
    }
    arena_release();
}
