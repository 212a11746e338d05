// Fuzz target: any bytes as a simulation file. A refused file leaves the world
// exactly as it was; an accepted one is rebuilt, run a few cycles, written,
// and the written file must be accepted again and give back the same blocks.
#include <cstdint>
#include <vector>

#include "core/error_list.h"
#include "core/memory.h"
#include "core/sim_cycle.h"
#include "files/sim_file.h"
#include "fuzz/fuzz_world.h"

namespace {

const fuzz_world& base_world() {
    static const fuzz_world world = [] {
        fuzz_world_make(0x51F3u, 6, false);
        return fuzz_world_save();
    }();
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    fuzz_world_restore(base_world());
    sim_group& g = sim_group_get();

    const std::vector<std::uint8_t> before = fuzz_world_blocks();
    std::vector<std::uint8_t> bytes(data, data + size);
    const std::int32_t read = sim_file_read(g, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (read != 0) {
        FUZZ_CHECK(read == -1);
        FUZZ_CHECK(fuzz_world_blocks() == before);
        return 0;
    }
    FUZZ_CHECK(g.number_beings < g.max_beings);
    FUZZ_CHECK(sim_init(0, 0, arena_land_offset, arena_scratch_offset) != nullptr);
    for (int cycle = 0; cycle < 2; ++cycle) sim_cycle(g);

    const std::vector<std::uint8_t> ran = fuzz_world_blocks();
    std::uint32_t length = 0;
    std::uint8_t* file = sim_file_write(g, length);
    FUZZ_CHECK(file != nullptr);
    std::vector<std::uint8_t> written(file, file + length);
    engine_release(file);
    error_add(nullptr);
    FUZZ_CHECK(sim_file_read(g, written.data(), length) == 0);
    FUZZ_CHECK(fuzz_world_blocks() == ran);
    return 0;
}
