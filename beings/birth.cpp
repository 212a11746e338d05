// Birth of a being: the capacity rule, the founder's location search, the
// child's seed mixing and sex rule, the crossing of genes and the new record.
#include "beings/birth.h"

#include "core/arith.h"

namespace {

constexpr std::uint16_t founder_seed_word = 58483;  // 0xE473, second word of a founder's seed
constexpr int founder_location_attempts = 20;

void discard_draws(random_seed& seed, int count) noexcept {
    for (int k = 0; k < count; ++k) (void)random16(seed);
}

// A drawn location: twelve bits of a draw, times 4 (0..16380).
std::uint16_t drawn_coordinate(random_seed& seed) noexcept {
    return static_cast<std::uint16_t>((random16(seed) & 4095u) * 4u);
}

std::uint8_t height_at(const land_state& land, std::uint32_t x, std::uint32_t y) noexcept {
    return land.topography[((x >> 6) & 255u) + 256u * ((y >> 6) & 255u)];
}

}  // namespace

std::uint8_t allele_pick(std::uint32_t gene, random_seed& seed) noexcept {
    switch (gene & 3u) {
        case 0: return 0;
        case 3: return 1;
        default: {
            const std::uint16_t a = random16(seed);
            const std::uint16_t b = random16(seed);
            return static_cast<std::uint8_t>((a >> (b & 15u)) & 1u);
        }
    }
}

std::uint16_t genetics_cross(std::uint32_t mother_word, std::uint32_t father_word, random_seed& seed) noexcept {
    std::uint32_t child = 0;
    for (unsigned k = 0; k < 8; ++k) {
        const unsigned shift = 2 * k;
        const std::uint32_t from_father = allele_pick((father_word >> shift) & 3u, seed);
        const std::uint32_t from_mother = allele_pick((mother_word >> shift) & 3u, seed);
        const std::uint32_t sum = from_father + from_mother;
        const std::uint32_t gene = sum == 0 ? 0 : sum + 1;
        child |= gene << shift;
    }
    return static_cast<std::uint16_t>(child);
}

std::int32_t being_birth(sim_group& group, std::uint32_t index, std::int32_t value) noexcept {
    // At most max_beings - 1 live at once; a refusal leaves no trace at all.
    if (group.number_beings + 1u >= group.max_beings) return 0;

    const land_state& land = *group.land;
    random_seed seed{};
    std::uint16_t location_x = 0;
    std::uint16_t location_y = 0;
    std::uint8_t facing = 0;
    std::uint16_t genetics = 0;

    if (value < 0) {
        const auto negated = static_cast<std::uint32_t>(wrap_neg(value));
        seed = random_seed{{static_cast<std::uint16_t>(negated & 0xFFFFu), founder_seed_word}};
        discard_draws(seed, 3);
        // On land unless the first 19 locations drawn were all water: the
        // 20th is taken wherever it lies.
        for (int attempt = 1;; ++attempt) {
            location_x = drawn_coordinate(seed);
            location_y = drawn_coordinate(seed);
            if (attempt == founder_location_attempts) break;
            if (height_at(land, location_x, location_y) >= 128) break;
        }
        const std::uint16_t father_draw = random16(seed);
        const std::uint16_t mother_draw = random16(seed);
        // Bit 1 set: both pseudo-parents have sex gene 2 or 3.
        genetics = genetics_cross(mother_draw | 2u, father_draw | 2u, seed);
        facing = static_cast<std::uint8_t>(random16(seed) & 255u);
    } else {
        being& mother = group.beings[index];
        const auto father = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
        location_x = mother.location_x;
        location_y = mother.location_y;
        facing = mother.facing;
        seed = mother.seed;
        const std::uint32_t ratio_a = group.ratio_female;
        const std::uint32_t ratio_b = group.ratio_male;

        discard_draws(seed, 3);
        seed.word[1] = father;
        discard_draws(seed, 2);
        seed.word[1] = land.time;
        discard_draws(seed, 4);
        const std::uint16_t sex_draw = random16(seed);
        genetics = genetics_cross(mother.genetics, father, seed);

        // Steer the child towards the sex that is rarer among the living; with
        // a ratio of k to 1 it is of the rarer sex with chance about k/(k+1).
        if (ratio_a != ratio_b) {
            const std::uint32_t total = ratio_a + ratio_b;
            genetics = static_cast<std::uint16_t>(genetics & 0xFFFCu);
            const std::uint32_t r = (static_cast<std::uint32_t>(sex_draw) >> 2) % total;
            bool female = ratio_a < ratio_b;
            if (r == 0) female = !female;
            genetics = static_cast<std::uint16_t>(genetics + (female ? 3u : 2u));
        }
        mother.seed = seed;
    }

    // The child's seed runs three draws ahead of the mother's.
    discard_draws(seed, 3);

    being& born = group.beings[group.number_beings];
    born.location_x = location_x;
    born.location_y = location_y;
    born.facing = facing;
    born.speed = 0;
    born.energy = birth_energy;
    born.genetics = genetics;
    born.date_of_birth = land.date[0];
    born.speaking = 0;
    born.seed = seed;
    const bool has_brain = born.brain != no_brain;
    for (int k = 0; k < 6; ++k) born.brain_constants[k] = has_brain ? birth_brain_constants[k] : 0;
    born.state = 0;
    group.number_beings += 1;
    group.births += 1;
    return 0;
}
