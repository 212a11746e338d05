// The runner's trace digest and line, and the staged output file that
// replaces its target only when complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/sim_group.h"
#include "shell/cli/staged_file.h"
#include "shell/common/trace_digest.h"

namespace fs = std::filesystem;

namespace {

// Checks the digest and line of the runner's trace, and the staged output file as it shows on
// disk. The digest tests compare with known FNV-1a values and with bytes laid out by hand, which
// pins both hash and record layout. The staged test takes one handle through open, abandon, open
// and commit, reading the target back after each step.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct temp_folder {
    fs::path path;
    temp_folder() {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string that outlives the call.
        std::string pattern = (fs::temp_directory_path() / "tarvolen-cli-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    // Runs even when a failed ASSERT leaves the test early, so the folder goes with all its
    // contents.
    ~temp_folder() { fs::remove_all(path); }
};

}  // namespace

TEST(TraceDigest, FnvVectors) {
    const auto text = [](const char* s) { return reinterpret_cast<const std::uint8_t*>(s); };
    EXPECT_EQ(fnv1a_64(fnv_offset_basis, text(""), 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a_64(fnv_offset_basis, text("a"), 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a_64(fnv_offset_basis, text("foobar"), 6), 0x85944171f73967e8ull);
}

TEST(TraceDigest, LivingBeingsBlockAndState) {
    being beings[3]{};
    sim_group g{};
    g.beings = beings;
    g.number_beings = 0;
    // With no living beings nothing is hashed, and the line shows the bare offset basis.
    EXPECT_EQ(trace_line(1, g), "1 0 cbf29ce484222325");

    beings[0].location_x = 0x0201;
    beings[0].brain_constants[5] = 0xFFEE;
    beings[0].state = 0x31;
    beings[0].brain = 77;  // not part of the digest
    beings[1].facing = 9;
    beings[2].energy = 1;  // not living
    g.number_beings = 2;
    // Each living being gives 31 bytes, its 30-byte stored block and then its state, so two give
    // 62. The second starts at 31, and its facing, at offset 4, lands at 35.
    std::uint8_t bytes[62] = {};
    bytes[0] = 0x01, bytes[1] = 0x02, bytes[28] = 0xEE, bytes[29] = 0xFF, bytes[30] = 0x31;
    bytes[31 + 4] = 9;
    const std::uint64_t expected = fnv1a_64(fnv_offset_basis, bytes, sizeof bytes);
    EXPECT_EQ(trace_digest(g), expected);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(expected));
    // 4294967296 is 2 to the 32nd, so a count cut to 32 bits would print 0.
    EXPECT_EQ(trace_line(4294967296ull, g), std::string("4294967296 2 ") + hex);

    beings[1].state = 1;
    EXPECT_NE(trace_digest(g), expected);
}

TEST(StagedFile, ReplacesOnlyOnCommit) {
    temp_folder dir;
    const fs::path target = dir.path / "trace.txt";
    std::ofstream(target) << "old";
    std::string error;

    staged_file file;
    ASSERT_TRUE(staged_open(file, target.string(), error)) << error;
    std::fputs("new lines\n", file.stream);
    EXPECT_EQ(contents(target), "old");
    staged_abandon(file);
    EXPECT_EQ(contents(target), "old");
    // One entry means that abandoning left no staging file beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    ASSERT_TRUE(staged_open(file, target.string(), error)) << error;
    std::fputs("new lines\n", file.stream);
    ASSERT_TRUE(staged_commit(file, error)) << error;
    EXPECT_EQ(contents(target), "new lines\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    EXPECT_FALSE(staged_open(file, (dir.path / "missing" / "t.txt").string(), error));
    EXPECT_FALSE(staged_open(file, dir.path.string(), error));  // a folder is not replaced
    EXPECT_TRUE(fs::is_directory(dir.path));
}
