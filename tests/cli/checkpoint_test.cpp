// Checkpoints of the runner as a user makes them: a run cut into parts at
// checkpoints and resumed gives every output byte for byte as one run does,
// whatever the cut, the world, its script or the threads; an interrupt
// leaves a checkpoint to go on from; a damaged checkpoint, one of another
// format version or one that cannot continue the run asked for is refused
// with its reason and nothing written.
#include "cli/runner_fixture.h"

#include <signal.h>
#include <zlib.h>

#include <chrono>
#include <thread>

namespace {

// Every output a run can continue or write at its end.
const std::string outputs =
    " --trace t.txt --stats s.csv --every 50 --plot p.png --save w.tvl --xml w.xml --dump-raw raw";

const std::string examples = TARVOLEN_TEST_DATA "/../../examples/";

struct split_case {
    const char* name;
    std::string world;              // what makes the world: --seed, --open, --script
    std::uint64_t cycles;           // of the whole run
    std::vector<std::uint64_t> at;  // the cycles the run is cut at
    std::vector<int> threads;       // of the whole run, then of each part in turn
    int status;                     // of the whole run (and of the last part)
    std::string resumed = "";       // options a resumed part repeats
};

// The files of a run's folder but its checkpoint and the empty hidden
// temporary files a killed run leaves beside its targets.
std::map<std::string, std::string> without_checkpoint(std::map<std::string, std::string> files) {
    files.erase("ck");
    std::erase_if(files, [](const auto& file) { return file.first[0] == '.' && file.second.empty(); });
    return files;
}

}  // namespace

TEST_F(Runner, ResumedRunsGiveTheOutputsOfOneRun) {
    // Fails at the first awake turn after minute 400 of the first day.
    put(dir / "fails.tvs", "function(being){ if (time > 400) { select_being = number_beings; v = location_x; } }");
    const std::string fails = (dir / "fails.tvs").string();
    const split_case cases[] = {
        {"at cycle 1", "--seed 7", 200, {1}, {1, 1, 4}, 0},
        {"before midnight", "--seed 7", 1500, {1439}, {4, 1, 3}, 0},
        {"after midnight", "--seed 7", 1500, {1441}, {1, 3, 1}, 0},
        {"three parts on other threads", "--seed 7", 900, {250, 600}, {2, 5, 1, 3}, 0},
        {"a full world", "--seed 1 --open " + examples + "crowd.tvl", 400, {120}, {4, 1, 6}, 0},
        {"before an extinction", "--seed 0", 1300, {1000}, {1, 4, 2}, 0},
        {"after an extinction", "--seed 0", 1300, {1200}, {3, 1, 1}, 0},
        // The last ape of seed 0 dies in cycle 1096.
        {"stopping at the extinction, cut before it", "--seed 0 --stop-when-extinct", 1300, {1000}, {1, 4, 2}, 0,
         " --stop-when-extinct"},
        {"stopping at the extinction, cut in its cycle", "--seed 0 --stop-when-extinct", 1300, {1096}, {2, 1, 3}, 0,
         " --stop-when-extinct"},
        {"a script running", "--seed 11 --script " + examples + "grass.tvs", 600, {300}, {1, 4, 1}, 0},
        {"a script failing after the cut", "--seed 11 --script " + fails, 700, {380}, {2, 1, 4}, 4},
        {"a script failed before the cut", "--seed 11 --script " + fails, 700, {500}, {1, 3, 2}, 4},
        {"a selection", "--seed 5 --select 3", 300, {150}, {1, 2, 1}, 0, " --select 3"},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "whole");
        fs::remove_all(dir / "parts");
        const auto threads = [&](std::size_t k) { return " --threads " + std::to_string(c.threads[k]); };
        const run_result whole =
            run(c.world + outputs + " --cycles " + std::to_string(c.cycles) + threads(0), "whole");
        ASSERT_EQ(whole.status, c.status) << whole.errors;

        // The first part makes the world; each later one resumes the last
        // part's checkpoint, written at its last cycle.
        std::string start = c.world;
        for (std::size_t k = 0; k < c.at.size(); ++k) {
            const std::string n = std::to_string(c.at[k]);
            const run_result part =
                run(start + outputs + " --cycles " + n + " --checkpoint ck --checkpoint-every " + n + threads(k + 1),
                    "parts");
            ASSERT_LE(part.status, 4) << part.errors;
            start = "--resume ck" + c.resumed;
        }
        const run_result last = run(start + outputs + " --cycles " + std::to_string(c.cycles) + threads(c.at.size()),
                                    "parts");
        EXPECT_EQ(last.status, c.status) << last.errors;
        const auto one = tree("whole");
        ASSERT_TRUE(one.count("t.txt") && one.count("s.csv") && one.count("p.png") && one.count("raw/weather.bin"));
        EXPECT_TRUE(without_checkpoint(tree("parts")) == one);
        // Spot the first file that differs, to say which output went wrong.
        for (const auto& [name, bytes] : without_checkpoint(tree("parts")))
            EXPECT_TRUE(one.count(name) && one.at(name) == bytes) << name;
    }
}

TEST_F(Runner, InterruptedOrKilledRunGoesOnFromItsCheckpoint) {
    const std::string world = "--seed 2 --open " + examples + "crowd.tvl --cycles 3000 --threads 2";
    ASSERT_EQ(run(world + outputs, "whole").status, 0);
    const auto one = tree("whole");

    // SIGTERM: the checkpoint is written before the outputs, with the cycle it is of.
    fs::create_directories(dir / "term");
    pid_t pid = start(world + " --trace term/t.txt --stats term/s.csv --every 50 --checkpoint term/ck");
    // The trace is made beside its target just before the first cycle.
    const auto cycles_begun = [&] {
        for (const auto& entry : fs::directory_iterator(dir / "term"))
            if (entry.path().filename().string().rfind(".t.txt", 0) == 0) return true;
        return false;
    };
    for (int k = 0; k < 500 && !cycles_begun(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(pid, SIGTERM);
    run_result r = finish(pid);
    ASSERT_EQ(r.status, 143) << r.errors;
    EXPECT_NE(r.errors.find("term/ck: checkpoint of cycle "), std::string::npos) << r.errors;
    EXPECT_LT(r.errors.find("stopped by SIGTERM"), r.errors.find("checkpoint of cycle")) << r.errors;
    r = run("--resume ck --threads 1 --cycles 3000" + outputs, "term");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(without_checkpoint(tree("term")) == one);

    // SIGKILL after a checkpoint by wall time: the run goes on from it.
    fs::create_directories(dir / "kill");
    pid = start(world + " --trace kill/t.txt --stats kill/s.csv --every 50 --checkpoint kill/ck --checkpoint-every 1s");
    for (int k = 0; k < 1000 && !fs::exists(dir / "kill/ck"); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGKILL);
    (void)finish(pid);
    ASSERT_TRUE(fs::exists(dir / "kill/ck")) << "no checkpoint within 20 s";
    r = run("--resume ck --checkpoint ck --checkpoint-every 300 --threads 3 --cycles 3000" + outputs, "kill");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(without_checkpoint(tree("kill")) == one);
}

TEST_F(Runner, CheckpointsRefusedWithTheirReason) {
    ASSERT_EQ(run("--seed 3 --cycles 100 --trace t.txt --stats s.csv --every 20 --select 2 --checkpoint ck "
                  "--checkpoint-every 100")
                  .status,
              0);
    ASSERT_EQ(run("--seed 3 --cycles 100 --checkpoint bare --checkpoint-every 100").status, 0);
    const std::string good = contents(dir / "ck");
    const auto damaged = [&](const std::string& name, auto change) {
        std::string bytes = good;
        change(bytes);
        put(dir / name, bytes);
    };
    damaged("body", [](std::string& b) { b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x10); });
    damaged("header", [](std::string& b) { b[20] = static_cast<char>(b[20] ^ 1); });
    damaged("cut", [](std::string& b) { b.resize(b.size() - 100); });
    damaged("longer", [](std::string& b) { b += "x"; });
    damaged("version", [](std::string& b) { b[8] = 2; });
    damaged("tiny", [](std::string& b) { b.resize(12); });
    // A header whose checksum holds but whose payload could not come from its stream.
    damaged("huge", [](std::string& b) {
        b[16 + 5] = 1;  // 2^40 bytes
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(b.data()), 36);
        for (int k = 0; k < 4; ++k) b[36 + k] = static_cast<char>((crc >> (8 * k)) & 0xFF);
    });
    put(dir / "world.tvl", contents(TARVOLEN_TEST_DATA "/files/two_beings.tvl"));

    struct refusal {
        std::string arguments;
        int status;
        const char* says;
    };
    const refusal cases[] = {
        {"--resume body --cycles 200", 1, "body: refused: damaged: "},
        {"--resume header --cycles 200", 1, "header: refused: damaged: its header's checksum does not match"},
        {"--resume cut --cycles 200", 1, "cut: refused: damaged: cut short"},
        {"--resume longer --cycles 200", 1, "longer: refused: damaged: bytes after its end"},
        {"--resume version --cycles 200", 1, "refused: a checkpoint of format version 2; this runner reads version 1"},
        {"--resume tiny --cycles 200", 1, "tiny: refused: damaged: cut short in its header"},
        {"--resume huge --cycles 200", 1, "huge: refused: damaged: its size cannot be"},
        {"--resume world.tvl --cycles 200", 1, "world.tvl: refused: not a checkpoint"},
        {"--resume missing --cycles 200", 1, "missing: cannot read the file: No such file or directory"},
        {"--resume ck --cycles 99", 1, "refused: of another run: the checkpoint is at cycle 100, past --cycles 99"},
        {"--resume bare --cycles 200 --trace out.txt", 1, "refused: of another run: the run it holds wrote no trace"},
        {"--resume bare --cycles 200 --plot out.png", 1, "the run it holds took no statistics rows"},
        {"--resume ck --cycles 200 --stats out.csv", 1, "its rows are every 20 cycles, not --every 60"},
        {"--resume ck --cycles 200 --select 1", 1, "its run selected being 2, not 1"},
        {"--resume bare --cycles 200 --select 1", 1, "its run selected no being at the start"},
        {"--resume ck --seed 3 --cycles 200", -2, "--seed"},
        {"--resume ck --script world.tvl --cycles 200", -2, "--script"},
        {"--resume ck --frames 5", -2, "--frames"},
        {"--seed 1 --cycles 5 --checkpoint-every 5", -2, "--checkpoint"},
        {"--seed 1 --cycles 5 --checkpoint c2 --checkpoint-every 0", -2, "not '0'"},
        {"--seed 1 --cycles 5 --checkpoint c2 --checkpoint-every 5x", -2, "not '5x'"},
        {"--seed 1 --cycles 5 --checkpoint c2 --checkpoint-every m", -2, "not 'm'"},
        {"--seed 1 --frames 5 --checkpoint c2", -2, "--frames"},
        {"--seed 1 --cycles 5 --checkpoint t.txt --trace t.txt", 2, "is the same file as"},
        {"--seed 1 --cycles 30 --checkpoint no/such/ck --checkpoint-every 10 --save out.tvl", 2,
         "no/such/ck: cannot write the file: No such file or directory"},
    };
    put(dir / "out.txt", "old");
    for (const refusal& c : cases) {
        const run_result r = run(c.arguments);
        if (c.status == -2)
            EXPECT_GT(r.status, 0) << c.arguments;
        else
            EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.errors;
        EXPECT_NE((r.output + r.errors).find(c.says), std::string::npos) << c.arguments << "\n" << r.errors;
    }
    // Nothing refused wrote anything.
    EXPECT_EQ(contents(dir / "out.txt"), "old");
    for (const char* name : {"out.png", "out.csv", "out.tvl", "c2"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_EQ(contents(dir / "ck"), good);
    // The good one resumes; a resumed part may keep fewer outputs, but then
    // its checkpoints hold no more than it kept.
    EXPECT_EQ(run("--resume ck --cycles 150 --trace out.txt --stats out.csv --every 20").status, 0);
    EXPECT_EQ(run("--resume ck --cycles 120 --checkpoint ck --checkpoint-every 10").status, 0);
    EXPECT_NE(run("--resume ck --cycles 130 --trace out.txt").errors.find("wrote no trace"), std::string::npos);
}
