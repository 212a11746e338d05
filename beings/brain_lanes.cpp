// The lane-interleaved brain kernel's entry points: the kernel built for any
// processor of the target, and the choice, made once, of the fastest build
// this processor can run.
#include "beings/brain_lanes.h"

#include "beings/brain_lanes_kernel.h"

#if defined(TARVOLEN_AVX2_KERNEL)
// brain_lanes_avx2.cpp: the same kernel built for processors with AVX2.
void brain_lanes_step_avx2(std::uint8_t* group, std::uint32_t width, const brain_lane_triples& triples,
                           std::uint32_t step_mask) noexcept;
#endif

namespace {

using step_function = void (*)(std::uint8_t*, std::uint32_t, const brain_lane_triples&, std::uint32_t) noexcept;

// Asks the processor at run time, because the AVX2 build's instructions would fault on one without
// them; both candidates share one signature, so callers need not know which was picked.
step_function fastest_step() noexcept {
#if defined(TARVOLEN_AVX2_KERNEL)
    // Fills in the processor data the query below reads, which matters if the first step comes
    // during static initialisation; repeating it is harmless.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return brain_lanes_step_avx2;
#endif
    return step_lanes;
}

}  // namespace

// Writes six words of this lane alone, so lanes can be set in any order; `lane` is not checked
// against the arrays' 16 entries.
void brain_lanes_set_triple(brain_lane_triples& triples, std::uint32_t lane, const std::uint16_t triple[3]) noexcept {
    // Summed in 32 bits, since c1 + c2 can reach 131070; shifted right by 2 that is 32767, so the
    // high part still fits its 16-bit word.
    const std::uint32_t constants[3] = {triple[0], std::uint32_t{triple[1]} + triple[2], triple[2]};
    for (int k = 0; k < 3; ++k) {
        // For example, c1 = 500 and c2 = 7 give 507, stored as high 126 and low 3 (4 * 126 + 3).
        triples.high[k][lane] = static_cast<std::uint16_t>(constants[k] >> 2);
        triples.low[k][lane] = static_cast<std::uint16_t>(constants[k] & 3u);
    }
}

void brain_lanes_step(std::uint8_t* group, std::uint32_t width, const brain_lane_triples& triples,
                      std::uint32_t step_mask) noexcept {
    static const step_function step = fastest_step();
    step(group, width, triples, step_mask);
}

void brain_lanes_step_portable(std::uint8_t* group, std::uint32_t width, const brain_lane_triples& triples,
                               std::uint32_t step_mask) noexcept {
    step_lanes(group, width, triples, step_mask);
}
