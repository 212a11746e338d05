// The host bindings: the loader, the inputs read from a small world, every
// range check with its lines, the brain cell, and the write-back limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "beings/behaviour.h"
#include "beings/brain.h"
#include "core/memory.h"
#include "core/sim_group.h"
#include "land/biology.h"
#include "land/weather.h"
#include "script/script_host.h"
#include "script_fixture.h"

namespace {

using script_test::error_lines;
using lines = std::vector<std::string>;

struct ScriptHost : ::testing::Test {
    static void SetUpTestSuite() {
        // The arena is process-wide, so it is made only if no earlier suite has done so.
        if (!sim_arena()) {
            ASSERT_NE(arena_make(arena_land_offset), nullptr);
        }
    }

    sim_group& group = sim_group_get();

    void SetUp() override {
        land_state& land = *group.land;
        land.time = 600;
        land.date[0] = 5;
        land.date[1] = 2;
        // Neighbouring cells differ by 7 along x and 3 along y, modulo 256, so a lookup with
        // swapped or shifted coordinates shows up. Cell (78, 10) holds 546 + 30 = 576, and 576 &
        // 255 = 64.
        for (std::int32_t y = 0; y < 256; ++y)
            for (std::int32_t x = 0; x < 256; ++x)
                land.topography[x + 256 * y] = static_cast<std::uint8_t>((x * 7 + y * 3) & 255);
        weather_init(group);
        brains_clear(group);
        group.number_beings = 3;
        // Every field depends on i, so a value read from the wrong being is noticed. Being 1, the
        // default for run_body, gets place (5000, 5000), facing 11, speed 6, energy 2001 and
        // speaking 78.
        for (std::uint32_t i = 0; i < 3; ++i) {
            being& b = group.beings[i];
            b.location_x = static_cast<std::uint16_t>(1000 + 4000 * i);
            b.location_y = static_cast<std::uint16_t>(2000 + 3000 * i);
            b.facing = static_cast<std::uint8_t>(10 + i);
            b.speed = static_cast<std::uint8_t>(5 + i);
            b.energy = static_cast<std::uint16_t>(2000 + i);
            b.genetics = static_cast<std::uint16_t>(0x1234 + i);
            b.date_of_birth = static_cast<std::uint16_t>(300 + i);
            b.speaking = static_cast<std::uint16_t>(77 + i);
            b.seed = random_seed{{static_cast<std::uint16_t>(0x5A5A + i), 0x1357}};
            b.brain = static_cast<brain_ref>(i);
            b.state = static_cast<std::uint8_t>(1 + 16 * i);
        }
        error_add(nullptr);
    }

    void TearDown() override {
        script_unload();
    }

    static std::int32_t load(const std::string& source) {
        std::vector<std::uint8_t> bytes(source.begin(), source.end());
        return script_load(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }

    std::int32_t run(std::int32_t index) {
        // Empties the error list first, so error_lines() afterwards holds only what this run
        // added.
        error_add(nullptr);
        return script_run_being(loaded_script, group.beings, index);
    }

    // Loads "function(being){ body }" and runs it for a being.
    std::int32_t run_body(const std::string& body, std::int32_t index = 1) {
        // The check on load matters because running a null script returns 0, so a body that failed
        // to compile would otherwise look like a successful run. It is EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_EQ(load("function(being){" + body + "}"), 0) << body;
        return run(index);
    }

    // Finds the name's slot in the loader's table. Variables are stored from beings_variable_base
    // on, so the slot less that base is the index. An unknown name fails the test and yields 0.
    static std::int32_t variable(const char* name) {
        for (std::int32_t i = beings_variable_base; i < script_name_entries; ++i)
            if (std::strncmp(script_names.name[i], name, script_name_bytes) == 0)
                return loaded_script->variables[i - beings_variable_base];
        ADD_FAILURE() << "no variable " << name;
        return 0;
    }
};

TEST_F(ScriptHost, LoaderCleansCompilesAndReplaces) {
    EXPECT_EQ(load("function ( being ) { /* a comment */\n  speed = 3 ;\n}"), 0);
    ASSERT_NE(loaded_script, nullptr);
    EXPECT_EQ(loaded_script->input_limit, 36);
    EXPECT_EQ(loaded_script->keyword_limit, 4);
    EXPECT_EQ(loaded_script->variable_count, 218);
    EXPECT_EQ(loaded_script->code.length, 21u);
    ASSERT_EQ(run(0), 0);
    EXPECT_EQ(group.beings[0].speed, 3);

    // A script that does not compile leaves none loaded, not the old one.
    EXPECT_EQ(load("function(being){speed=-1;}"), -1);
    EXPECT_EQ(loaded_script, nullptr);
    EXPECT_EQ(error_lines(), lines{"Unknown syntax"});
    EXPECT_EQ(script_run_being(nullptr, group.beings, 0), 0);

    // A script an editor saved with a byte order mark is refused under the
    // mark's name, also after white space or a comment the cleaning removed.
    for (const char* start : {"", "\r\n", "/* x */"}) {
        error_add(nullptr);
        EXPECT_EQ(load(start + std::string("\xEF\xBB\xBF" "function(being){speed=3;}\r\n")), -1) << start;
        EXPECT_EQ(error_lines(), (lines{"UTF-8 byte order mark at start", "Unknown syntax"})) << start;
    }
}

TEST_F(ScriptHost, VectorOfAnAngle) {
    // Angles count 256 to the full turn and the vector is 840 long. At 32, an eighth of a turn,
    // each part is 840 x 0.7071 = 593.97, giving 593, while the negative parts give -594: results
    // round down, not toward zero. 0-192 is the same angle as 64, since -192 + 256 = 64.
    const struct {
        const char* angle;
        std::int32_t x, y;
    } cases[] = {
        {"0", 840, 0}, {"64", 0, 840}, {"32", 593, 593}, {"96", -594, 593}, {"160", -594, -594}, {"0-192", 0, 840},
    };
    for (const auto& t : cases) {
        ASSERT_EQ(run_body(std::string("vector_angle=") + t.angle + ";x=vector_x;y=vector_y;"), 0) << t.angle;
        EXPECT_EQ(variable("x"), t.x) << t.angle;
        EXPECT_EQ(variable("y"), t.y) << t.angle;
    }
}

TEST_F(ScriptHost, InputsOfTheWorld) {
    const land_state& land = *group.land;
    const being& me = group.beings[1];
    // The same point that the script text below sets as test_x and test_y; change them together. A
    // shift by 6 turns it into cell (78, 10).
    const std::int32_t tx = 5000, ty = 700;
    // The date is date[0] + 36400 x date[1], here 5 + 72800 = 72805. Values that depend on
    // terrain, weather or sight are computed by calling the engine's own functions with the same
    // arguments.
    const struct {
        const char* input;
        std::int32_t value;
    } cases[] = {
        {"water_level", 128},
        {"biology_area", 0},
        {"biology_grass", 6},
        {"biology_eagle", 12},
        {"hungry", 1280},
        {"time", 600},
        {"date", 72805},
        {"current_being", 1},
        {"number_beings", 3},
        {"location_x", me.location_x},
        {"location_y", me.location_y},
        {"state", me.state},
        {"listen", me.speaking},
        {"id_number", me.genetics},
        {"date_of_birth", me.date_of_birth},
        {"location_z", land.topography[(me.location_x >> 6) + 256 * (me.location_y >> 6)]},
        {"test_z", land.topography[(tx >> 6) + 256 * (ty >> 6)]},
        {"weather", weather_class(land, group.weather, tx, ty)},
        {"biology_output", biology_rate(land, group.weather, tx >> 6, ty >> 6, 6)},
        {"is_visible", line_of_sight(group, 1, tx, ty) & 255},
        {"brain_value", 0},
    };
    for (const auto& t : cases) {
        ASSERT_EQ(run_body("test_x=5000;test_y=700;biology_operator=6;v=" + std::string(t.input) + ";"), 0) << t.input;
        EXPECT_EQ(variable("v"), t.value) << t.input;
    }
    // Selecting another being describes it instead.
    ASSERT_EQ(run_body("select_being=2;v=id_number;w=location_x;"), 0);
    EXPECT_EQ(variable("v"), group.beings[2].genetics);
    EXPECT_EQ(variable("w"), group.beings[2].location_x);
}

TEST_F(ScriptHost, DateWrapsIn32Bits) {
    group.land->date[0] = 36399;
    group.land->date[1] = 65535;
    ASSERT_EQ(run_body("v=date;"), 0);
    // The sum is 2385510399, above the largest signed 32-bit value, so the script sees
    // -1909456897. Unsigned arithmetic here keeps the expected value free of signed overflow.
    EXPECT_EQ(variable("v"), static_cast<std::int32_t>(36399u + 65535u * 36400u));
}

TEST_F(ScriptHost, RangeChecks) {
    // Each failure leaves two lines: the host's reason, then the interpreter's note of whether a
    // first value, a second value or an assignment was involved. Valid ranges are 0 to 16383 for
    // test places, 0 to 12 for the operator, 0 to 255 for a brain value and 0 to 31 for brain
    // coordinates. The place is checked before the operator, as the row with both wrong shows.
    const struct {
        const char* body;
        lines expected;
    } cases[] = {
        {"select_being=number_beings;v=location_x;", {"Selected being out of range", "First value failed"}},
        {"select_being=0-1;v=1+date_of_birth;", {"Selected being out of range", "Second value failed"}},
        {"test_x=16384;test_y=0;v=test_z;", {"Test value(s) out of range", "First value failed"}},
        {"test_x=16384;test_y=0;v=is_visible;", {"Test value(s) out of range", "First value failed"}},
        {"test_x=0;test_y=0-1;v=weather;", {"Test value(s) out of range", "First value failed"}},
        {"test_x=16384;biology_operator=13;v=biology_output;", {"Test value(s) out of range", "First value failed"}},
        {"test_x=16383;test_y=16383;biology_operator=13;v=biology_output;",
         {"Operator out of range", "First value failed"}},
        {"biology_operator=0-1;if(biology_output){}", {"Operator out of range", "First value failed"}},
        {"brain_value=256;", {"Brain value out of range", "Assign value failed"}},
        {"brain_value=0-1;", {"Brain value out of range", "Assign value failed"}},
        {"brain_x=32;brain_value=255;", {"Brain location(s) out of range", "Assign value failed"}},
        {"brain_z=0-1;v=brain_value;", {"Brain location(s) out of range", "First value failed"}},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(run_body(t.body), -1) << t.body;
        EXPECT_EQ(error_lines(), t.expected) << t.body;
    }
    // location_z uses the being's own place and has no check.
    group.beings[1].location_x = 16383;
    EXPECT_EQ(run_body("test_x=60000+60000;v=location_z;"), 0);
    // The largest accepted place and operator together, one below the failing rows above.
    EXPECT_EQ(run_body("test_x=16383;test_y=16383;biology_operator=12;v=biology_output;"), 0);
}

TEST_F(ScriptHost, BrainCell) {
    ASSERT_EQ(run_body("brain_x=1;brain_y=2;brain_z=3;brain_value=200;v=brain_value;"), 0);
    EXPECT_EQ(variable("v"), 200);
    // A cell's index is x + 32y + 1024z, here 1 + 64 + 3072 = 3137. Being 0 has a different brain,
    // so its cell stays 0.
    EXPECT_EQ(brain_cell(group, group.beings[1].brain, 1 + 32 * 2 + 1024 * 3), 200);
    EXPECT_EQ(brain_cell(group, group.beings[0].brain, 1 + 32 * 2 + 1024 * 3), 0);

    // A being without a brain reads 0 and its writes go nowhere.
    group.beings[2].brain = no_brain;
    ASSERT_EQ(run_body("brain_x=31;brain_y=31;brain_z=31;brain_value=9;v=brain_value;", 2), 0);
    EXPECT_EQ(variable("v"), 0);
}

TEST_F(ScriptHost, RandomDrawsFromTheCurrentBeing) {
    // A copy, so that drawing the expected numbers does not advance the being's own seed.
    random_seed expected = group.beings[1].seed;
    const std::int32_t first = random16(expected);
    const std::int32_t second = random16(expected);
    ASSERT_EQ(run_body("select_being=2;v=random-random;"), 0);
    // The subtraction also fixes the order of the draws: the left operand is read first.
    EXPECT_EQ(variable("v"), first - second);
    EXPECT_EQ(group.beings[1].seed.word[0], expected.word[0]);
    EXPECT_EQ(group.beings[1].seed.word[1], expected.word[1]);
    // Being 2 was selected, yet its seed is still the 0x5A5A + 2 from SetUp.
    EXPECT_EQ(group.beings[2].seed.word[0], 0x5A5C);
}

TEST_F(ScriptHost, WriteBackLimits) {
    // Facing wraps modulo 256, so 300 becomes 44 and -1 becomes 255. The others are clamped: speed
    // to 0..39, energy to 0..3840 and speaking to 0..65535, so 70000 becomes 65535.
    const struct {
        const char* body;
        std::uint8_t facing, speed;
        std::uint16_t energy, speaking;
    } cases[] = {
        {"speed=45;energy=0-5;facing=300;speak=35000+35000;", 44, 39, 0, 65535},
        {"speed=0-3;energy=5000;facing=0-1;speak=0-1;", 255, 0, 3840, 0},
        {"speed=39;energy=3840;facing=255;speak=65535;", 255, 39, 3840, 65535},
        {"", 11, 6, 2001, 78},
    };
    for (const auto& t : cases) {
        // Restores the being between cases; the empty body expects SetUp's own values.
        SetUp();
        ASSERT_EQ(run_body(t.body), 0) << t.body;
        const being& b = group.beings[1];
        EXPECT_EQ(b.facing, t.facing) << t.body;
        EXPECT_EQ(b.speed, t.speed) << t.body;
        EXPECT_EQ(b.energy, t.energy) << t.body;
        EXPECT_EQ(b.speaking, t.speaking) << t.body;
    }
    // A newborn's 3855 is brought to 3840 by its first run, energy unmentioned.
    group.beings[0].energy = 3855;
    ASSERT_EQ(run_body("speed=1;", 0), 0);
    EXPECT_EQ(group.beings[0].energy, 3840);
}

// The four fields are not written back, but the brain cell written and the
// random draw made before the failing line stay.
TEST_F(ScriptHost, FailedRunLeavesTheBeing) {
    const being before = group.beings[1];
    random_seed drawn = before.seed;
    (void)random16(drawn);
    // The failing assignment comes last, after every kind of effect has been attempted, so the
    // checks below can tell what is kept from what is dropped.
    EXPECT_EQ(run_body("speed=30;facing=1;energy=1;speak=1;r=random;brain_x=4;brain_value=77;brain_value=999;"),
              -1);
    const being& after = group.beings[1];
    EXPECT_EQ(after.facing, before.facing);
    EXPECT_EQ(after.speed, before.speed);
    EXPECT_EQ(after.energy, before.energy);
    EXPECT_EQ(after.speaking, before.speaking);
    EXPECT_EQ(after.seed.word[0], drawn.word[0]);
    EXPECT_EQ(after.seed.word[1], drawn.word[1]);
    // brain_y and brain_z were not set and start at 0, so the cell is simply 4.
    EXPECT_EQ(brain_cell(group, after.brain, 4), 77);
}

TEST_F(ScriptHost, StartsFromTheBeingEveryRun) {
    // f reads g before g is set, so a second run would give f = 5 if variables were kept.
    ASSERT_EQ(load("function(being){a=facing;b=speed;c=energy;d=speak;e=select_being;f=g;g=5;}"), 0);
    ASSERT_EQ(run(2), 0);
    EXPECT_EQ(variable("a"), 12);
    EXPECT_EQ(variable("b"), 7);
    EXPECT_EQ(variable("c"), 2002);
    EXPECT_EQ(variable("d"), 79);
    EXPECT_EQ(variable("e"), 2);
    ASSERT_EQ(run(2), 0);
    EXPECT_EQ(variable("f"), 0);  // nothing survives from the run before
}

TEST_F(ScriptHost, CallbacksRefuseWithoutALine) {
    ASSERT_EQ(load("function(being){}"), 0);
    script_state& s = *loaded_script;
    // No run has prepared the state here, so the being is set by hand before the callbacks are
    // called.
    s.beings = group.beings;
    s.current_being = 0;
    std::int32_t value = 0;
    const std::uint8_t keyword[2] = {class_name, name_while};
    const std::uint8_t brace[2] = {'{', 0};
    const std::uint8_t op[2] = {class_operator, 1};
    EXPECT_EQ(script_read_value(s, keyword, value), -1);
    EXPECT_EQ(script_read_value(s, brace, value), -1);
    EXPECT_EQ(script_read_value(s, op, value), -1);
    for (std::int32_t name = 0; name < name_brain_value; ++name) EXPECT_EQ(script_write_variable(s, name, 1), -1);
    // These refusals return -1 silently and leave the message to the interpreter, which adds its
    // own line.
    EXPECT_TRUE(error_lines().empty());
}

// The behaviour pass runs the loaded script for every awake being (all are
// awake at minute 600) and drops it at the first failed run.
TEST_F(ScriptHost, BehaviourPassRunsAndDropsTheScript) {
    ASSERT_EQ(load("function(being){speed=33;speak=current_being+100;}"), 0);
    behaviour_pass(group, script_behaviour());
    ASSERT_NE(loaded_script, nullptr);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(group.beings[i].speed, 33);
        EXPECT_EQ(group.beings[i].speaking, 100 + i);
    }
    ASSERT_EQ(load("function(being){if(current_being==1){brain_value=999;}speak=7;}"), 0);
    error_add(nullptr);
    behaviour_pass(group, script_behaviour());
    EXPECT_EQ(loaded_script, nullptr);
    EXPECT_EQ(group.beings[0].speaking, 7);
    EXPECT_NE(group.beings[1].speaking, 7);
    EXPECT_EQ(error_lines(), (lines{"Brain value out of range", "Assign value failed"}));
}

// Counts the engine's allocations during runs.
int allocations = 0;
const engine_allocator* system_allocator = nullptr;
void* counting_allocate(std::size_t bytes) {
    ++allocations;
    return system_allocator->allocate(bytes);
}
void counting_release(void* block) { system_allocator->release(block); }

TEST_F(ScriptHost, RunAllocatesNothing) {
    ASSERT_EQ(load("function(f){n=n+1;}function(being){while(n<20){run(f);}test_x=100;test_y=100;v=is_visible;}"), 0);
    const engine_allocator counting{counting_allocate, counting_release};
    // Must be taken before the swap, or counting_allocate could end up forwarding to itself.
    system_allocator = &engine_alloc();
    engine_alloc_set(&counting);
    allocations = 0;
    // EXPECT rather than ASSERT, because leaving the test early would skip the reset below and
    // keep a pointer to the local counting allocator installed.
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(run(i), 0);
    engine_alloc_set(nullptr);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
