// Reads a .tvl file with the engine's reader and prints what it holds, for
// the desktop program's end-to-end test: one line "time day century seed0
// seed1 beings" followed by each being's facing, or the error list's lines
// and status 1 when it is refused.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/error_list.h"
#include "core/sim_group.h"
#include "files/sim_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tvl_summary FILE.tvl\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tvl_summary: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!arena_make(arena_land_offset)) {
        std::fprintf(stderr, "tvl_summary: no memory for the arena\n");
        return 1;
    }
    sim_group& group = sim_group_get();
    const std::int32_t result = sim_file_read(group, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (result != 0) {
        std::fprintf(stderr, "tvl_summary: %s refused\n", argv[1]);
        const error_list& errors = error_list_get();
        for (int k = 0; k < errors.error_count; ++k) std::fprintf(stderr, "%s\n", errors.error_lines[k]);
        arena_release();
        return 1;
    }
    const land_state& land = *group.land;
    std::printf("%u %u %u %u %u %u", land.time, land.date[0], land.date[1], land.genetics[0], land.genetics[1],
                group.number_beings);
    for (std::uint32_t i = 0; i < group.number_beings; ++i) std::printf(" %u", group.beings[i].facing);
    std::printf("\n");
    arena_release();
    return 0;
}
