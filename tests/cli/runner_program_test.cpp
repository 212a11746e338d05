// The runner program as a user runs it: exit statuses and messages, refused
// input leaving old outputs alone, byte-identical outputs for the same
// options, and a world saved, opened and saved again.
#include "cli/runner_fixture.h"

TEST_F(Runner, ExitStatusesAndMessages) {
    put(dir / "bad.tvl", "sim{sig=21590;ver=0;};lnd{tim=1;bng{");
    put(dir / "land_first.tvl", "lnd{tim=1;};");
    put(dir / "too_many.tvl", [] {
        std::string text = "sim{sig=21590;};";
        for (int i = 0; i < 200; ++i) text += "bng{};";
        return text;
    }());
    struct status_case {
        const char* arguments;
        int status;              // -2: any failing status
        std::vector<std::string> lines;  // lines stderr must hold
    };
    const status_case cases[] = {
        {"--help", 0, {"--seed", "--open", "--script", "--cycles", "--save", "--xml", "--dump-raw", "--trace", "--threads"}},
        {"--seed 1 --cycles 3", 0, {}},
        {"--cycles x", -2, {}},
        {"--seed 4294967296", -2, {}},
        {"--seed -1", -2, {}},
        {"--cycles -1", -2, {}},
        {"--cycles 18446744073709551616", -2, {}},
        {"--seed 1 --cycles 2 --threads 3", 0, {}},
        {"--threads 65", -2, {}},
        {"--threads -2", -2, {}},
        {"--seed 1 unexpected", -2, {}},
        {"--frobnicate", -2, {}},
        {"--seed 1 --open missing.tvl", 1, {"tarvolen-cli: missing.tvl: cannot read the file"}},
        {"--seed 1 --open bad.tvl", 1, {"tarvolen-cli: bad.tvl: File processing failed\n  Wrong start in file\n"}},
        {"--seed 1 --open land_first.tvl", 1, {"tarvolen-cli: land_first.tvl: File processing failed\n"}},
        {"--seed 1 --open too_many.tvl", 1, {"too_many.tvl: File processing failed\n  Too many apes for memory\n"}},
        {"--seed 1 --script missing.txt", 1, {"tarvolen-cli: missing.txt: cannot read the file"}},
        {"--seed 1 --save no/such/folder.tvl", 2, {"no/such/folder.tvl: cannot write the file"}},
        {"--seed 1 --trace no/such/trace.txt", 2, {"no/such/trace.txt"}},
        {"--seed 1 --dump-raw bad.tvl", 2, {"bad.tvl: cannot make the folder"}},
    };
    for (const auto& c : cases) {
        const run_result r = run(c.arguments);
        if (c.status == -2)
            EXPECT_GT(r.status, 0) << c.arguments;
        else
            EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.errors;
        const std::string both = r.output + r.errors;
        for (const auto& line : c.lines) EXPECT_NE(both.find(line), std::string::npos) << c.arguments << "\n" << both;
        // A run that went well says nothing but its summary line.
        if (c.status == 0 && std::string(c.arguments) != "--help") {
            EXPECT_EQ(r.errors.rfind("tarvolen-cli: seed 1, ", 0), 0u) << c.arguments << "\n" << r.errors;
            EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << c.arguments << "\n" << r.errors;
        }
    }
    // Without --seed the seed drawn from the clock is told.
    const run_result r = run("--cycles 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors.rfind("tarvolen-cli: seed ", 0), 0u) << r.errors;
}

TEST_F(Runner, RefusedInputLeavesOldOutputs) {
    put(dir / "bad.tvl", "sim{sig=21590;ver=0;};bng{fac=256;};");
    for (const char* name : {"out.tvl", "out.xml", "trace.txt"}) put(dir / name, "old");
    const run_result r = run("--seed 3 --open bad.tvl --cycles 5 --save out.tvl --xml out.xml --trace trace.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("  Expected byte too big\n"), std::string::npos) << r.errors;
    for (const char* name : {"out.tvl", "out.xml", "trace.txt"}) EXPECT_EQ(contents(dir / name), "old") << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);  // no temporary left
}

TEST_F(Runner, SameOptionsGiveIdenticalOutputs) {
    const std::string options = "--seed 123 --cycles 120 --save a.tvl --xml a.xml --dump-raw dump --trace trace.txt";
    const run_result first = run(options, "one");
    ASSERT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(first.errors.find('\r'), std::string::npos);  // no progress bar off a terminal
    ASSERT_EQ(run(options, "two").status, 0);
    const auto one = tree("one");
    EXPECT_TRUE(one == tree("two"));
    ASSERT_TRUE(one.count("a.tvl") && one.count("a.xml") && one.count("dump/topography.bin"));
    EXPECT_EQ(one.at("dump/topography.bin").size(), 65536u);
    EXPECT_EQ(one.at("dump/weather.bin").size(), 32769u * 4);
    EXPECT_TRUE(one.count("dump/brains/000.bin"));
    EXPECT_EQ(one.at("dump/brains/000.bin").size(), 65536u);

    // One trace line per cycle, numbered from 1, with the living beings' count.
    std::istringstream trace(one.at("trace.txt"));
    std::string line;
    std::uint64_t expected_cycle = 1;
    while (std::getline(trace, line)) {
        std::istringstream fields(line);
        std::uint64_t cycle = 0, beings = 0;
        std::string digest;
        fields >> cycle >> beings >> digest;
        EXPECT_EQ(cycle, expected_cycle++);
        EXPECT_EQ(digest.size(), 16u);
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_EQ(expected_cycle, 121u);

    // Another seed gives another world.
    ASSERT_EQ(run("--seed 124 --cycles 120 --save other.tvl").status, 0);
    EXPECT_NE(contents(dir / "other.tvl"), one.at("a.tvl"));
    ASSERT_EQ(run(options, "one").status, 0);
    EXPECT_TRUE(tree("one") == one);
}

TEST_F(Runner, ThreadCountDoesNotChangeTheWorld) {
    const std::string options = " --seed 55 --cycles 150 --save a.tvl --dump-raw dump --trace trace.txt";
    ASSERT_EQ(run("--threads 1" + options, "one").status, 0);
    ASSERT_EQ(run("--threads 7" + options, "seven").status, 0);
    ASSERT_EQ(run("--threads 0" + options, "cores").status, 0);
    const auto one = tree("one");
    ASSERT_TRUE(one.count("dump/brains/000.bin"));
    EXPECT_TRUE(tree("seven") == one);
    EXPECT_TRUE(tree("cores") == one);
}

TEST_F(Runner, SavedWorldOpensToTheSameWorld) {
    ASSERT_EQ(run("--seed 7 --cycles 90 --save a.tvl --dump-raw da").status, 0);
    ASSERT_EQ(run("--seed 99 --open a.tvl --save b.tvl --dump-raw db").status, 0);
    EXPECT_EQ(contents(dir / "b.tvl"), contents(dir / "a.tvl"));
    // The island regenerated from the stored land seed; the brains start afresh.
    EXPECT_TRUE(contents(dir / "db/topography.bin") == contents(dir / "da/topography.bin"));
    EXPECT_TRUE(contents(dir / "db/brains/000.bin") == std::string(65536, '\0'));

    // Going on from the opened file repeats exactly, whatever the first seed.
    ASSERT_EQ(run("--seed 1 --open a.tvl --cycles 40 --trace t1.txt --save c1.tvl").status, 0);
    ASSERT_EQ(run("--seed 2 --open a.tvl --cycles 40 --trace t2.txt --save c2.tvl").status, 0);
    EXPECT_EQ(contents(dir / "t1.txt"), contents(dir / "t2.txt"));
    EXPECT_EQ(contents(dir / "c1.tvl"), contents(dir / "c2.tvl"));
    EXPECT_NE(contents(dir / "c1.tvl"), contents(dir / "a.tvl"));
}

TEST_F(Runner, ScriptsLoadedRefusedAndFailing) {
    // A world whose beings are awake, where scripts run at once.
    ASSERT_EQ(run("--seed 1 --save night.tvl").status, 0);
    std::string world = contents(dir / "night.tvl");
    const std::size_t at = world.find("tim=0;");
    ASSERT_NE(at, std::string::npos);
    put(dir / "day.tvl", world.replace(at, 6, "tim=500;"));

    put(dir / "slow.tvs", "function(being){speed=3;}");
    put(dir / "bad.tvs", "function(being){speed=-1;}");
    put(dir / "fails.tvs", "function(being){select_being=number_beings;v=location_x;}");
    for (const char* name : {"out.tvl", "trace.txt"}) put(dir / name, "old");

    ASSERT_EQ(run("--open day.tvl --cycles 5 --trace plain.txt").status, 0);
    const run_result slow = run("--open day.tvl --script slow.tvs --cycles 5 --trace slow.txt");
    ASSERT_EQ(slow.status, 0) << slow.errors;
    EXPECT_NE(contents(dir / "slow.txt"), contents(dir / "plain.txt"));

    const run_result bad = run("--seed 1 --script bad.tvs --cycles 5 --save out.tvl --trace trace.txt");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.errors.rfind("tarvolen-cli: bad.tvs: File processing failed\n  ", 0), 0u) << bad.errors;

    // A script that fails during the run: its lines with their cycle, then
    // the run goes on with the built-in behaviour and writes every output.
    const run_result fails = run("--open day.tvl --script fails.tvs --cycles 5 --save out.tvl --trace trace.txt");
    EXPECT_EQ(fails.status, 4);
    EXPECT_NE(fails.errors.find("tarvolen-cli: cycle 1: Selected being out of range\n"
                                "tarvolen-cli: cycle 1: First value failed\n"
                                "tarvolen-cli: fails.tvs: the script failed in cycle 1; the beings go on with their "
                                "built-in behaviour\n"),
              std::string::npos)
        << fails.errors;
    EXPECT_EQ(contents(dir / "out.tvl").rfind("/*", 0), 0u);
    // The same world as the built-in behaviour from the start: the failed run
    // of the first being changed nothing.
    EXPECT_EQ(contents(dir / "trace.txt"), contents(dir / "plain.txt"));
    ASSERT_EQ(run("--open out.tvl").status, 0);
}
