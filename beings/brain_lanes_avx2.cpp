// The lane kernel built for processors with AVX2, where a row of 16 lanes
// widened to 16 bits fills one register. Compiled with AVX2 enabled on x86
// builds only (see CMakeLists.txt); brain_lanes.cpp calls it when the
// processor has AVX2.
#if defined(__AVX2__)

#include "beings/brain_lanes_kernel.h"

void brain_lanes_step_avx2(std::uint8_t* group, std::uint32_t width, const brain_lane_triples& triples,
                           std::uint32_t step_mask) noexcept {
    step_lanes(group, width, triples, step_mask);
}

#endif
