// Statistics of a running world: one row of figures taken from the
// simulation group at a moment (the population, its sexes, what the beings
// are doing, their energy, age, speed and genetic variety), the births and
// deaths since the row before, and the row as a line of CSV text in the C
// locale. A row is plain data, so a front end can keep rows for a chart
// (stats/stats_history.h) or write them out as they come. Taking a row reads
// the group only and allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/sim_group.h"

struct stats_row {
    std::uint64_t cycle;            // cycles run when the row was taken (0: the start)
    std::uint32_t day;              // the land's day + 36400 x its century
    std::uint32_t minute;           // minute of the day, 0..1439
    std::uint32_t beings;           // living beings
    std::uint32_t females;          // sex gene 3
    std::uint32_t males;            // any other sex gene
    std::uint64_t births;           // beings born since the row before
    std::uint64_t deaths;           // beings removed since the row before
    std::uint32_t awake;            // awake by the awake test at this minute
    std::uint32_t asleep;
    std::uint32_t in_water;         // standing on a map cell below height 128
    std::uint32_t speaking;         // a speaking word other than 0
    std::uint32_t energy_least;     // 0 when there is no being
    std::uint32_t energy_greatest;  // 0 when there is no being
    std::uint64_t energy_sum;       // the sums behind the means, exact
    std::uint64_t age_sum;          // ages in days
    std::uint64_t speed_sum;
    std::uint32_t genetic_words;    // distinct genetic words among the living
};

// What is kept between rows: the group's birth and death totals at the last
// row, and the scratch marks for counting distinct genetic words (one bit
// per possible word, left all clear after every row).
struct stats_counter {
    std::uint64_t births_at_row = 0;
    std::uint64_t deaths_at_row = 0;
    std::array<std::uint64_t, 65536 / 64> words_seen{};
};

// Starts counting births and deaths from this moment. Called after every
// initialisation of the world the counter follows (a first start's founders
// are births of the group, and a world read from a file keeps no totals).
void stats_start(stats_counter& counter, const sim_group& group) noexcept;

// The row of the world as it stands after `cycle` cycles; the births and
// deaths are those since the previous row (or since stats_start), and the
// next row counts from here.
[[nodiscard]] stats_row stats_take(stats_counter& counter, const sim_group& group, std::uint64_t cycle) noexcept;

// Age in days of a being born on day date_of_birth, on day `day` (land day
// numbers, 0..36399 in a world that ran, any 16-bit word in an edited file):
// a birth day above today was in the last century. A birth day that not
// even the last century had (more than 36400 days after today, only an
// edited file holds one) is no age at all, and counts as 0, born today.
[[nodiscard]] constexpr std::uint32_t age_in_days(std::uint32_t day, std::uint32_t date_of_birth) noexcept {
    if (day >= date_of_birth) return day - date_of_birth;
    return date_of_birth - day <= 36400u ? day + 36400u - date_of_birth : 0;
}

// A mean in hundredths, rounded half up: sum / count x 100. 0 for no count.
[[nodiscard]] constexpr std::uint64_t mean_hundredths(std::uint64_t sum, std::uint64_t count) noexcept {
    return count == 0 ? 0 : (sum * 200u + count) / (2u * count);
}

// The CSV header line, without a line end; its columns are those of
// stats_csv_row in the same order.
[[nodiscard]] const char* stats_csv_header() noexcept;

// Room enough for any row written by stats_csv_row.
inline constexpr std::size_t stats_csv_row_max = 320;

// Writes the row as one CSV line without a line end into out (at least
// stats_csv_row_max bytes) and returns its length. Whole numbers in decimal,
// the means with two decimals after a point, whatever the locale; the least,
// mean and greatest energy, the mean age and the mean speed are empty fields
// when there is no being.
std::size_t stats_csv_row(const stats_row& row, char* out) noexcept;
