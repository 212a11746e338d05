// Statistics rows of a running world and their CSV form.
#include "stats/world_stats.h"

#include <charconv>

#include "beings/behaviour.h"

namespace {

// Turns the state of a simulation group into one row of figures, and a row into CSV text. The
// caller sets the birth and death baselines with stats_start, then each stats_take walks the
// living beings, reports totals as differences from the baselines and moves them on. The counter
// therefore carries state from row to row, while the CSV functions depend on nothing but the row
// and the buffer passed to them.
constexpr std::uint8_t water_below = 128;

bool in_water(const sim_group& group, const being& b) noexcept {
    // A cell is 64 units wide and a map row holds 256 cells: x 130, y 70 gives 2 + 256 = 258. The
    // mask below keeps the index within 65536 cells.
    const std::uint32_t cell = (b.location_x >> 6) + 256u * (b.location_y >> 6);
    return group.land->topography[cell & 0xFFFFu] < water_below;
}

// Marks each living being's genetic word and counts the words marked for the
// first time, then clears the marks again (one pass each, the marks stay small).
std::uint32_t distinct_words(stats_counter& counter, const sim_group& group) noexcept {
    std::uint32_t distinct = 0;
    for (std::uint32_t i = 0; i < group.number_beings; ++i) {
        const std::uint16_t word = group.beings[i].genetics;
        // Word 200 lands in element 3 (200 >> 6), bit 8 (200 & 63).
        std::uint64_t& bits = counter.words_seen[word >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (word & 63u);
        if ((bits & bit) == 0) ++distinct;
        bits |= bit;
    }
    // Zeroing whole elements is enough, since marks were set only in elements these same beings
    // lead to; the next count relies on finding them clear.
    for (std::uint32_t i = 0; i < group.number_beings; ++i) counter.words_seen[group.beings[i].genetics >> 6] = 0;
    return distinct;
}

// Appends text; the caller's buffer has room for the longest row.
char* put_text(char* out, const char* text) noexcept {
    while (*text) *out++ = *text++;
    return out;
}

// Twenty digits hold the largest 64-bit value, so the conversion cannot run out of room. No
// terminating zero is written.
char* put_number(char* out, std::uint64_t value) noexcept {
    return std::to_chars(out, out + 20, value).ptr;
}

// value / 100 with exactly two decimals.
char* put_hundredths(char* out, std::uint64_t value) noexcept {
    // 1205 becomes 12, a point, then 0 and 5.
    out = put_number(out, value / 100);
    *out++ = '.';
    *out++ = static_cast<char>('0' + value / 10 % 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

}  // namespace

void stats_start(stats_counter& counter, const sim_group& group) noexcept {
    counter.births_at_row = group.births;
    counter.deaths_at_row = group.deaths;
}

stats_row stats_take(stats_counter& counter, const sim_group& group, std::uint64_t cycle) noexcept {
    stats_row row{};
    const land_state& land = *group.land;
    row.cycle = cycle;
    row.day = land.date[0] + 36400u * land.date[1];
    row.minute = land.time;
    row.beings = group.number_beings;
    // Both differences must be taken before the baselines move, or they would be 0.
    row.births = group.births - counter.births_at_row;
    row.deaths = group.deaths - counter.deaths_at_row;
    counter.births_at_row = group.births;
    counter.deaths_at_row = group.deaths;

    // Starts at the top of the range so that the first being's energy can lower it.
    row.energy_least = group.number_beings ? 0xFFFFu : 0;
    for (std::uint32_t i = 0; i < group.number_beings; ++i) {
        const being& b = group.beings[i];
        if (being_female(b.genetics)) ++row.females;
        if (awake_level(group, i) != 0) ++row.awake;
        if (in_water(group, b)) ++row.in_water;
        if (b.speaking != 0) ++row.speaking;
        if (b.energy < row.energy_least) row.energy_least = b.energy;
        if (b.energy > row.energy_greatest) row.energy_greatest = b.energy;
        row.energy_sum += b.energy;
        row.age_sum += age_in_days(land.date[0], b.date_of_birth);
        row.speed_sum += b.speed;
    }
    row.males = row.beings - row.females;
    row.asleep = row.beings - row.awake;
    row.genetic_words = distinct_words(counter, group);
    return row;
}

const char* stats_csv_header() noexcept {
    return "cycle,day,minute,beings,females,males,births,deaths,awake,asleep,in_water,speaking,"
           "energy_least,energy_mean,energy_greatest,age_mean_days,speed_mean,genetic_words";
}

std::size_t stats_csv_row(const stats_row& row, char* out) noexcept {
    char* at = out;
    // The order here must match the header's first twelve columns.
    const std::uint64_t counts[] = {row.cycle,  row.day,    row.minute, row.beings,   row.females,  row.males,
                                    row.births, row.deaths, row.awake,  row.asleep, row.in_water, row.speaking};
    for (std::uint64_t value : counts) {
        at = put_number(at, value);
        *at++ = ',';
    }
    // Without a being there is no least, mean or greatest: empty fields.
    if (row.beings != 0) {
        at = put_number(at, row.energy_least);
        *at++ = ',';
        at = put_hundredths(at, mean_hundredths(row.energy_sum, row.beings));
        *at++ = ',';
        at = put_number(at, row.energy_greatest);
        *at++ = ',';
        at = put_hundredths(at, mean_hundredths(row.age_sum, row.beings));
        *at++ = ',';
        at = put_hundredths(at, mean_hundredths(row.speed_sum, row.beings));
        *at++ = ',';
    } else {
        // Five commas stand for the five empty fields, keeping genetic_words in its column.
        at = put_text(at, ",,,,,");
    }
    at = put_number(at, row.genetic_words);
    return static_cast<std::size_t>(at - out);
}
