// The runner under a limit on its address space: the arena comes first, the
// worker threads take small stacks, and a worker that cannot be made means a
// run on fewer threads, with the same world, never a failed or smaller one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr rlim_t mebibyte = 1024 * 1024;

class AddressLimit : public ::testing::Test {
protected:
    fs::path dir;
    std::string reference;  // the trace of the run on one thread, with no limit

    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the sanitizers map far more address space than any limit leaves";
#endif
        std::string pattern = (fs::temp_directory_path() / "tarvolen-limit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ASSERT_EQ(run(RLIM_INFINITY, 1), 0);
        reference = contents(dir / "run.trace");
        ASSERT_FALSE(reference.empty());
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Runs a new world for 30 cycles on `threads` (0: the default) with its
    // address space limited to `limit` bytes, and writes the world and its
    // map after them, and the outputs in `more`; the exit status, -1 when it
    // did not exit (killed or aborted). The trace is left in run.trace.
    int run(rlim_t limit, int threads, const std::vector<std::string>& more = {}) {
        fs::remove(dir / "run.trace");
        std::vector<std::string> arguments = {TARVOLEN_CLI, "--seed",  "7",
                                              "--cycles",   "30",      "--threads",
                                              std::to_string(threads), "--trace",
                                              (dir / "run.trace").string(), "--save",
                                              (dir / "run.tvl").string(), "--map-png",
                                              (dir / "run.png").string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit bound{limit, limit};
            ::setrlimit(RLIMIT_AS, &bound);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The least limit, to a mebibyte, under which one thread runs the world.
    rlim_t least_limit_of_one_thread() {
        rlim_t low = 1;      // too little
        rlim_t high = 4096;  // enough
        EXPECT_TRUE(same_world(high * mebibyte, 1));
        while (high - low > 1) {
            const rlim_t middle = (low + high) / 2;
            (same_world(middle * mebibyte, 1) ? high : low) = middle;
        }
        return high * mebibyte;
    }

    bool same_world(rlim_t limit, int threads) { return run(limit, threads) == 0 && contents(dir / "run.trace") == reference; }
};

}  // namespace

TEST_F(AddressLimit, EveryThreadCountRunsTheSameWorldWhereOneThreadDoes) {
    const rlim_t enough = least_limit_of_one_thread();
    // Room for a few small stacks, far from 64 threads of a default stack;
    // then no room beyond the arena for any worker at all.
    for (const rlim_t extra : {48 * mebibyte, 4 * mebibyte}) {
        for (const int threads : {0, 64}) {
            EXPECT_TRUE(same_world(enough + extra, threads))
                << (threads == 0 ? std::string("the default thread count") : std::to_string(threads) + " threads")
                << " with " << (extra / mebibyte) << " MiB more than one thread needs";
        }
    }
}

TEST_F(AddressLimit, TooLittleForTheOutputsEndsInAStatusAndLeavesNoTemporaryFile) {
    // Every output, under limits from where the world cannot be made up to
    // where everything fits: memory runs out at some point of each step in
    // turn. Each run ends with its status (never an abort), and leaves no
    // temporary file or folder beside its targets.
    const std::vector<std::string> more = {"--xml", (dir / "run.xml").string(), "--terrain-png",
                                           (dir / "run-terrain.png").string(), "--dump-raw",
                                           (dir / "dump").string()};
    const rlim_t enough = least_limit_of_one_thread();
    for (rlim_t limit = enough - 4 * mebibyte; limit <= enough + 4 * mebibyte; limit += mebibyte / 4) {
        const int status = run(limit, 1, more);
        EXPECT_TRUE(status == 0 || status == 2 || status == 3) << status << " under " << limit / 1024 << " KiB";
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path().filename() << " under " << limit / 1024 << " KiB";
    }
}

// Under a limit that leaves room for a smaller arena only, the run goes on
// with fewer beings than the same seed has elsewhere, and says so; with room
// for the whole arena it says nothing of the kind.
TEST_F(AddressLimit, ASmallerArenaIsTold) {
    const auto notice = [&](rlim_t limit) {
        const fs::path told = dir / "told.txt";
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit bound{limit, limit};
            ::setrlimit(RLIMIT_AS, &bound);
            const int errors = ::open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(errors, 2);
            ::execl(TARVOLEN_CLI, TARVOLEN_CLI, "--seed", "1", "--threads", "1", "--quiet", nullptr);
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(told));
    };
    // The least limit, to a mebibyte, under which a world is made at all.
    rlim_t low = 1, high = 4096;
    while (high - low > 1) {
        const rlim_t middle = (low + high) / 2;
        (notice(middle * mebibyte).first == 0 ? high : low) = middle;
    }
    const auto [status, told] = notice(high * mebibyte);
    ASSERT_EQ(status, 0) << told;
    EXPECT_NE(told.find("tarvolen-cli: world: not enough memory for the full arena of 10485760 bytes; the smaller "
                        "one of "),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("so this world differs from the same seed's elsewhere\n"), std::string::npos) << told;
    EXPECT_EQ(notice(RLIM_INFINITY).second, "");
}
