// Fuzz target: any bytes as a being script. Loading either installs a script
// or refuses with a reason; a few cycles with it loaded never leave the world
// in an impossible state, and a script that fails is dropped.
#include <cstdint>
#include <vector>

#include "core/error_list.h"
#include "fuzz/fuzz_world.h"
#include "script/script_host.h"
#include "sim/sim_cycle.h"

namespace {

const fuzz_world& base_world() {
    static const fuzz_world world = [] {
        fuzz_world_make(0x2A17u, 8, true);
        return fuzz_world_save();
    }();
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 17) return 0;
    const fuzz_world& base = base_world();
    fuzz_world_restore(base);
    sim_group& g = sim_group_get();

    std::vector<std::uint8_t> bytes(data, data + size);
    const std::int32_t loaded = script_load(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (loaded != 0) {
        FUZZ_CHECK(loaded == -1);
        FUZZ_CHECK(loaded_script == nullptr);
        FUZZ_CHECK(error_list_get().error_count > 0);
        return 0;
    }
    FUZZ_CHECK(loaded_script != nullptr);
    for (int cycle = 0; cycle < 3; ++cycle) {
        sim_cycle(g);
        FUZZ_CHECK(g.number_beings < g.max_beings);
        for (std::uint32_t i = 0; i < g.number_beings; ++i) {
            FUZZ_CHECK(g.beings[i].location_x < 16384);
            FUZZ_CHECK(g.beings[i].location_y < 16384);
            FUZZ_CHECK(g.beings[i].energy > 0);
        }
        FUZZ_CHECK(g.selected_being >= -1 && g.selected_being < static_cast<std::int32_t>(g.number_beings));
        // A failing run drops the script and says why.
        if (!loaded_script) FUZZ_CHECK(error_list_get().error_count > 0);
    }
    script_unload();
    return 0;
}
