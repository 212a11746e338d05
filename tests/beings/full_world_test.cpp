// A full world (max_beings - 1 = 150 beings) runs its cycles without taking
// any memory: neither through the engine's allocator nor through operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "beings/birth.h"
#include "core/memory.h"
#include "core/sim_group.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"

namespace {

bool counting = false;
long allocations = 0;

engine_allocator underlying{};
void* counted_allocate(std::size_t bytes) {
    if (counting) ++allocations;
    return underlying.allocate(bytes);
}
void counted_release(void* block) { underlying.release(block); }
const engine_allocator counted{counted_allocate, counted_release};

}  // namespace

// Counts every plain operator new of this test program.
void* operator new(std::size_t bytes) {
    if (counting) ++allocations;
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(FullWorld, CyclesWithoutAllocation) {
    ASSERT_NE(sim_init(2, 20240601, arena_land_offset, arena_scratch_offset), nullptr);
    sim_group& g = sim_group_get();
    std::uint16_t r = 1;
    while (g.number_beings < g.max_beings - 1) being_birth(g, 0, -std::int32_t{r++});
    ASSERT_EQ(g.number_beings, 150u);
    g.land->time = 600;  // by day every being takes its full turn

    underlying = engine_alloc();
    engine_alloc_set(&counted);
    counting = true;
    for (int k = 0; k < 60; ++k) {
        g.clock_ticks = static_cast<std::uint32_t>(k * 61);
        sim_cycle(g);
    }
    sim_cycles(g, 60);  // and in a run of cycles, as the runner takes them
    counting = false;
    engine_alloc_set(nullptr);

    EXPECT_EQ(allocations, 0);
    EXPECT_GE(g.number_beings, 140u);  // still a full world, give or take a death
    EXPECT_GT(g.cycle_rate, 0u);
    arena_release();
}

}  // namespace
