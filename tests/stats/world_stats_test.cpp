// Statistics rows: the figures counted by hand on a small world, the births
// and deaths between rows, the rows of a real world against its population,
// the CSV text in any locale, and the history ring.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <locale>
#include <memory>
#include <string>

#include "beings/birth.h"
#include "beings/energy.h"
#include "beings/world_fixture.h"
#include "core/sim_group.h"
#include "files/sim_file.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"
#include "stats/stats_history.h"
#include "stats/world_stats.h"

namespace {

std::string csv(const stats_row& row) {
    char text[stats_csv_row_max];
    return std::string(text, stats_csv_row(row, text));
}

std::size_t fields(const std::string& line) {
    std::size_t n = 1;
    for (char c : line) n += c == ',';
    return n;
}

// Five beings at minute 100 of day 100 (night), counted by hand:
//   slot  sex     cell   energy speed speaking born    awake?
//   0     female  land   3000   0     0        day 90  no: asleep
//   1     male    water  2000   0     0        day 100 yes: in water
//   2     female  land   1000   0     1        day 100 yes: hungry
//   3     male    land   3855   5     0        day 100 yes: still moving
//   4     male    land   500    0     7        day 36000 of the last century (age 500)
// genetic words 3, 2, 7, 2, 0x100: four distinct.
struct hand_world : test_world {
    hand_world() : test_world(8, 200) {
        land().time = 100;
        land().date[0] = 100;
        land().date[1] = 3;
        set_cell(40, 40, 100);
        add(cell_middle(10), cell_middle(10), 3, 0, 3000).date_of_birth = 90;
        add(cell_middle(40), cell_middle(40), 2, 0, 2000).date_of_birth = 100;
        being& b2 = add(cell_middle(20), cell_middle(20), 7, 0, 1000);
        b2.date_of_birth = 100;
        b2.speaking = 1;
        add(cell_middle(30), cell_middle(30), 2, 0, 3855, 5).date_of_birth = 100;
        being& b4 = add(cell_middle(50), cell_middle(50), 0x100, 0, 500);
        b4.date_of_birth = 36000;
        b4.speaking = 7;
    }
};

TEST(StatsRow, CountsASmallWorldAsByHand) {
    hand_world w;
    stats_counter counter;
    stats_start(counter, w.group);
    const stats_row row = stats_take(counter, w.group, 42);
    EXPECT_EQ(row.cycle, 42u);
    EXPECT_EQ(row.day, 100u + 3u * 36400u);
    EXPECT_EQ(row.minute, 100u);
    EXPECT_EQ(row.beings, 5u);
    EXPECT_EQ(row.females, 2u);
    EXPECT_EQ(row.males, 3u);
    EXPECT_EQ(row.awake, 4u);
    EXPECT_EQ(row.asleep, 1u);
    EXPECT_EQ(row.in_water, 1u);
    EXPECT_EQ(row.speaking, 2u);
    EXPECT_EQ(row.energy_least, 500u);
    EXPECT_EQ(row.energy_greatest, 3855u);
    EXPECT_EQ(row.energy_sum, 10355u);
    EXPECT_EQ(row.age_sum, 510u);
    EXPECT_EQ(row.speed_sum, 5u);
    EXPECT_EQ(row.genetic_words, 4u);
    EXPECT_EQ(csv(row), "42,109300,100,5,2,3,0,0,4,1,1,2,500,2071.00,3855,102.00,1.00,4");

    // The word marks are cleared after a row: the same world counts the same.
    EXPECT_EQ(stats_take(counter, w.group, 43).genetic_words, 4u);
    // By day every being is awake.
    w.land().time = 600;
    const stats_row day = stats_take(counter, w.group, 44);
    EXPECT_EQ(day.awake, 5u);
    EXPECT_EQ(day.asleep, 0u);
}

TEST(StatsRow, BirthsAndDeathsAreThoseSinceTheRowBefore) {
    test_world w(8, 200);
    w.add(cell_middle(10), cell_middle(10), 3);
    w.add(cell_middle(10), cell_middle(10), 2);
    stats_counter counter;
    stats_start(counter, w.group);
    // Two children of slot 0, then slot 1 and the first child die.
    (void)being_birth(w.group, 0, 2);
    (void)being_birth(w.group, 0, 2);
    w.slots[1].energy = 0;
    w.slots[2].energy = 0;
    remove_dead_beings(w.group);
    stats_row row = stats_take(counter, w.group, 1);
    EXPECT_EQ(row.beings, 2u);
    EXPECT_EQ(row.births, 2u);
    EXPECT_EQ(row.deaths, 2u);
    row = stats_take(counter, w.group, 2);
    EXPECT_EQ(row.births, 0u);
    EXPECT_EQ(row.deaths, 0u);
    // A birth into a full array is no birth.
    while (w.group.number_beings + 1 < w.group.max_beings) (void)being_birth(w.group, 0, 2);
    const std::uint32_t full = w.group.number_beings;
    (void)being_birth(w.group, 0, 2);
    EXPECT_EQ(stats_take(counter, w.group, 3).births, full - 2u);
}

TEST(StatsRow, EmptyWorldHasEmptyEnergyAgeAndSpeedFields) {
    test_world w(4, 200);
    stats_counter counter;
    stats_start(counter, w.group);
    const stats_row row = stats_take(counter, w.group, 7);
    EXPECT_EQ(row.energy_least, 0u);
    EXPECT_EQ(csv(row), "7,100,600,0,0,0,0,0,0,0,0,0,,,,,,0");
    EXPECT_EQ(fields(csv(row)), fields(stats_csv_header()));
}

TEST(StatsRow, MeansInHundredthsRoundHalfUp) {
    struct mean_case {
        std::uint64_t sum, count, hundredths;
    };
    const mean_case cases[] = {
        {4, 3, 133}, {2, 3, 67}, {1, 8, 13}, {1, 200, 1}, {1, 201, 0}, {0, 5, 0}, {9, 0, 0}, {3855, 1, 385500},
    };
    for (const auto& c : cases) EXPECT_EQ(mean_hundredths(c.sum, c.count), c.hundredths) << c.sum << "/" << c.count;
}

TEST(StatsRow, AgeCountsBackIntoTheLastCentury) {
    struct age_case {
        std::uint32_t day, date_of_birth, age;
    };
    const age_case cases[] = {
        {100, 100, 0},   {100, 90, 10},  {10, 36399, 11}, {0, 36399, 1}, {36399, 0, 36399},
        // Birth days an edited file may hold: none wraps to billions of days.
        {0, 36400, 0},   {0, 65535, 0},  {5000, 41400, 0}, {5000, 41401, 0},
        {65535, 0, 65535}, {65535, 65535, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(age_in_days(c.day, c.date_of_birth), c.age) << c.day << " " << c.date_of_birth;
}

// A numeric facet that writes a decimal comma and groups thousands, as some
// locales do: the CSV text must not follow it.
struct comma_numbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(StatsCsv, TextIsTheSameInAnyLocale) {
    hand_world w;
    stats_counter counter;
    stats_start(counter, w.group);
    const stats_row row = stats_take(counter, w.group, 123456);
    const std::string plain = csv(row);
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new comma_numbers));
    const std::string under_commas = csv(row);
    std::locale::global(old);
    EXPECT_EQ(under_commas, plain);
    EXPECT_EQ(plain.substr(0, 7), "123456,");
    EXPECT_EQ(fields(plain), 18u);
    EXPECT_EQ(fields(stats_csv_header()), 18u);
}

TEST(StatsCsv, LongestRowFits) {
    stats_row row{};
    row.cycle = row.births = row.deaths = row.energy_sum = row.age_sum = row.speed_sum = ~std::uint64_t{0} / 200;
    row.day = row.minute = row.beings = row.females = row.males = row.awake = row.asleep = row.in_water =
        row.speaking = row.energy_least = row.energy_greatest = row.genetic_words = ~std::uint32_t{0};
    row.beings = 1;
    row.cycle = row.births = row.deaths = ~std::uint64_t{0};
    EXPECT_LT(csv(row).size(), stats_csv_row_max);
}

// A whole world, the crowd of examples/crowd.tvl, where births come at once:
// every row's population is the row before's plus its
// births less its deaths, and the cycle's own counts agree.
TEST(StatsWorld, PopulationMovesByTheBirthsAndDeaths) {
    std::ifstream file(std::string(TARVOLEN_SOURCE_DIR) + "/examples/crowd.tvl", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    ASSERT_NE(sim_init(2, 1234, arena_land_offset, arena_scratch_offset), nullptr);
    sim_group& group = sim_group_get();
    ASSERT_EQ(sim_file_read(group, reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())), 0);
    ASSERT_NE(sim_init(0, 0, arena_land_offset, arena_scratch_offset), nullptr);
    stats_counter counter;
    stats_start(counter, group);
    stats_row before = stats_take(counter, group, 0);
    EXPECT_EQ(before.births, 0u);
    std::uint64_t births = 0, deaths = 0;
    for (std::uint64_t cycle = 1; cycle <= 240; ++cycle) {
        sim_cycle(group);
        if (cycle % 20 != 0) continue;
        const stats_row row = stats_take(counter, group, cycle);
        EXPECT_EQ(row.beings, before.beings + row.births - row.deaths) << "cycle " << cycle;
        EXPECT_EQ(row.beings, group.number_beings);
        EXPECT_EQ(row.females + row.males, row.beings);
        EXPECT_GE(row.genetic_words, row.beings ? 1u : 0u);
        EXPECT_LE(row.genetic_words, row.beings);
        births += row.births;
        deaths += row.deaths;
        before = row;
    }
    EXPECT_GT(births, 100u);
    EXPECT_EQ(before.beings, 37u + births - deaths);
    arena_release();
}

stats_row row_at(std::uint64_t cycle) {
    stats_row row{};
    row.cycle = cycle;
    return row;
}

TEST(StatsHistory, KeepsTheNewestRowsInOrder) {
    auto history = std::make_unique<stats_history>();
    EXPECT_EQ(history->count, 0u);
    for (std::uint64_t i = 0; i < 5; ++i) stats_history_add(*history, row_at(i));
    ASSERT_EQ(history->count, 5u);
    EXPECT_EQ(stats_history_at(*history, 0).cycle, 0u);
    EXPECT_EQ(stats_history_at(*history, 4).cycle, 4u);
    for (std::uint64_t i = 5; i < stats_history_rows + 3; ++i) stats_history_add(*history, row_at(i));
    ASSERT_EQ(history->count, stats_history_rows);
    for (std::uint32_t i = 0; i < stats_history_rows; ++i)
        ASSERT_EQ(stats_history_at(*history, i).cycle, i + 3u) << i;
    stats_history_clear(*history);
    EXPECT_EQ(history->count, 0u);
    stats_history_add(*history, row_at(99));
    EXPECT_EQ(stats_history_at(*history, 0).cycle, 99u);
}

}  // namespace
