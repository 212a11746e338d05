// The byte image of a running world: a world read back from its image runs
// on exactly as the one it was taken from (brains, weather, generators,
// script and error list included), and a damaged or foreign image is refused
// with the world left as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/error_list.h"
#include "files/world_state.h"
#include "script/compiler.h"
#include "script/script_host.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"

namespace {

std::vector<std::uint8_t> image_of(const sim_group& g) {
    std::vector<std::uint8_t> bytes(world_state_bytes(g));
    world_state_write(g, bytes);
    return bytes;
}

std::string source_file(const std::string& name) {
    std::ifstream in(std::string(TARVOLEN_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void load_script(std::string text) {
    ASSERT_EQ(script_load(reinterpret_cast<std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size())), 0);
}

// Runs cycles as the runner does: clock_ticks the cycle's number.
void run_cycles(sim_group& g, std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t c = first; c <= last; ++c) {
        g.clock_ticks = static_cast<std::uint32_t>(c);
        sim_cycle(g);
    }
}

class WorldState : public ::testing::Test {
protected:
    sim_group* g = nullptr;
    void SetUp() override {
        error_add(nullptr);
        ASSERT_NE(sim_init(2, 0x00070011, arena_land_offset, arena_scratch_offset), nullptr);
        g = &sim_group_get();
    }
    void TearDown() override {
        script_unload();
        arena_release();
    }

    // Runs to cycle k, takes the image, runs on to cycle n and returns the
    // image there; then puts another world in the arena, reads the image of
    // cycle k into it, runs to n again and expects the same image.
    void expect_resumes_exactly(std::uint64_t k, std::uint64_t n) {
        run_cycles(*g, 1, k);
        const std::vector<std::uint8_t> at_k = image_of(*g);
        run_cycles(*g, k + 1, n);
        const std::vector<std::uint8_t> at_n = image_of(*g);

        ASSERT_NE(sim_init(1, 99, arena_land_offset, arena_scratch_offset), nullptr);
        run_cycles(*g, 1, 30);
        script_unload();
        error_add("Another world's line");
        ASSERT_EQ(world_state_read(*g, at_k), world_state_refusal::none);
        EXPECT_TRUE(image_of(*g) == at_k) << "the image read is the world written";
        run_cycles(*g, k + 1, n);
        EXPECT_TRUE(image_of(*g) == at_n) << "cycles " << k << " to " << n;
    }
};

TEST_F(WorldState, BuiltInBehaviourResumesExactly) { expect_resumes_exactly(200, 420); }

TEST_F(WorldState, RunningScriptResumesExactly) {
    load_script(source_file("examples/grass.tvs"));
    expect_resumes_exactly(150, 300);
    EXPECT_NE(loaded_script, nullptr);
}

TEST_F(WorldState, FailedScriptStaysFailedWithItsLines) {
    // Fails at the first turn after minute 400 (by day, when the beings are awake): its lines stay in the list.
    load_script("function(being){ if (time > 400) { select_being = number_beings; v = location_x; } }");
    run_cycles(*g, 1, 460);
    ASSERT_EQ(loaded_script, nullptr);
    ASSERT_GT(error_list_get().error_count, 0);
    const error_list before = error_list_get();
    const std::vector<std::uint8_t> image = image_of(*g);
    error_add(nullptr);
    load_script(source_file("examples/grass.tvs"));
    ASSERT_EQ(world_state_read(*g, image), world_state_refusal::none);
    EXPECT_EQ(loaded_script, nullptr);
    ASSERT_EQ(error_list_get().error_count, before.error_count);
    for (int k = 0; k < before.error_count; ++k)
        EXPECT_STREQ(error_list_get().error_lines[k], before.error_lines[k]);
}

TEST_F(WorldState, RefusedImageLeavesTheWorldAlone) {
    load_script(source_file("examples/grass.tvs"));
    run_cycles(*g, 1, 40);
    const std::vector<std::uint8_t> good = image_of(*g);
    const std::size_t script_at = good.size() - (1 + 4 + loaded_script->code.length + 1 + 4 + 4 * 256 + 4 * 218 + 4 +
                                                  12 * 16 + 1 + 4);
    const std::size_t slots_at = 4 + 4 + 12 + 4 + 16 + 16 + 10 + 65536 + 4 * 32769;

    struct damage {
        const char* name;
        std::vector<std::uint8_t> (*make)(std::vector<std::uint8_t>, std::size_t, std::size_t);
        world_state_refusal refusal;
    };
    const damage cases[] = {
        {"empty", [](std::vector<std::uint8_t>, std::size_t, std::size_t) { return std::vector<std::uint8_t>{}; },
         world_state_refusal::damaged},
        {"cut short", [](std::vector<std::uint8_t> b, std::size_t, std::size_t) { b.resize(b.size() - 1); return b; },
         world_state_refusal::damaged},
        {"a byte too many", [](std::vector<std::uint8_t> b, std::size_t, std::size_t) { b.push_back(0); return b; },
         world_state_refusal::damaged},
        {"another version", [](std::vector<std::uint8_t> b, std::size_t, std::size_t) { b[0] = 2; return b; },
         world_state_refusal::other_version},
        {"another arena", [](std::vector<std::uint8_t> b, std::size_t, std::size_t) { b[4] = 111; return b; },
         world_state_refusal::other_arena},
        {"more beings than slots",
         [](std::vector<std::uint8_t> b, std::size_t, std::size_t) { b[9] = 1; return b; },
         world_state_refusal::damaged},
        {"two slots with one brain",
         [](std::vector<std::uint8_t> b, std::size_t, std::size_t slots) {
             b[slots + 33 + 30] = b[slots + 30];
             b[slots + 33 + 31] = b[slots + 31];
             return b;
         },
         world_state_refusal::damaged},
        {"a brain beyond the arena",
         [](std::vector<std::uint8_t> b, std::size_t, std::size_t slots) {
             b[slots + 30] = 200;
             return b;
         },
         world_state_refusal::damaged},
        {"a script of other names",
         [](std::vector<std::uint8_t> b, std::size_t script, std::size_t) {
             const std::size_t length = b[script + 1] | (b[script + 2] << 8);
             b[script + 5 + length] = 17;  // variable_count
             return b;
         },
         world_state_refusal::damaged},
    };
    for (const damage& d : cases) {
        error_add(nullptr);
        error_add("The list as it stood");
        const std::vector<std::uint8_t> bad = d.make(good, script_at, slots_at);
        const script_state* script = loaded_script;
        run_cycles(*g, 41, 41);
        const std::vector<std::uint8_t> before = image_of(*g);
        EXPECT_EQ(world_state_read(*g, bad), d.refusal) << d.name;
        EXPECT_TRUE(image_of(*g) == before) << d.name;
        EXPECT_EQ(loaded_script, script) << d.name;
        EXPECT_STRNE(world_state_refusal_text(d.refusal), "") << d.name;
    }
    // The good image still reads.
    EXPECT_EQ(world_state_read(*g, good), world_state_refusal::none);
    EXPECT_TRUE(image_of(*g) == good);
}

}  // namespace
