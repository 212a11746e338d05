// Birth of a being, founder or child, and the Mendelian crossing of two
// genetic words. A genetic word holds eight 2-bit genes; gene 0 is the sex
// gene (3 female, any other value male).
#pragma once

#include <cstdint>

#include "core/random.h"
#include "core/sim_group.h"

// Energy of a newborn (above the 3840 a script may set).
inline constexpr std::uint16_t birth_energy = 3855;

// Brain constants of a being born into a slot with a brain: awake triple,
// then asleep triple. A slot without a brain gives six zeros.
inline constexpr std::uint16_t birth_brain_constants[6] = {171, 0, 146, 86, 501, 73};

// Bears one being into slot number_beings. A negative value asks for a
// founder on a drawn land location, with (-value) mod 65536 as the first word
// of its working seed; a value of zero or more asks for a child of the living
// being in slot index, born where she stands, the low 16 bits of value being
// the father's genetic word (the sex rule then steers the child towards the
// rarer sex). When number_beings + 1 >= max_beings nothing at all changes.
// The slot's brain reference and block are left as they are. Always 0.
std::int32_t being_birth(sim_group& group, std::uint32_t index, std::int32_t value) noexcept;

// The child's genetic word: gene by gene from gene 0, the father's allele is
// picked first, then the mother's; the gene is 0, 2 or 3 (the allele sum, plus
// one when not zero). Only the low 16 bits of each word are read.
[[nodiscard]] std::uint16_t genetics_cross(std::uint32_t mother_word, std::uint32_t father_word, random_seed& seed) noexcept;

// The allele a gene value (0..3) passes on: 0 gives 0 and 3 gives 1 without a
// draw; 1 and 2 draw a, then b, and give bit (b & 15) of a.
[[nodiscard]] std::uint8_t allele_pick(std::uint32_t gene, random_seed& seed) noexcept;
