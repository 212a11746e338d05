// The runner program as a user runs it: exit statuses and messages, refused
// input leaving old outputs alone, byte-identical outputs for the same
// options, and a world saved, opened and saved again.
#include <sys/stat.h>

#include "cli/runner_fixture.h"

TEST_F(Runner, ExitStatusesAndMessages) {
    put(dir / "bad.tvl", "sim{sig=21590;ver=0;};lnd{tim=1;bng{");
    put(dir / "land_first.tvl", "lnd{tim=1;};");
    put(dir / "too_many.tvl", [] {
        std::string text = "sim{sig=21590;};";
        for (int i = 0; i < 200; ++i) text += "bng{};";
        return text;
    }());
    ASSERT_EQ(::mkfifo((dir / "pipe.tvl").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.tvl");
    struct status_case {
        const char* arguments;
        int status;
        std::vector<std::string> lines;  // lines stdout or stderr must hold
    };
    const status_case cases[] = {
        {"--help", 0, {"--seed", "--open", "--script", "--cycles", "--save", "--xml", "--dump-raw", "--trace", "--threads"}},
        {"--seed 1 --cycles 3", 0, {}},
        // A wrong option or value: the usage status and the parser's reason.
        {"--cycles x", 64, {"tarvolen-cli: --cycles: a whole number from 0 to 18446744073709551615 is needed, not 'x'\n"}},
        {"--seed 4294967296", 64, {"--seed: a whole number from 0 to 4294967295"}},
        {"--seed -1", 64, {"not '-1'"}},
        {"--cycles -1", 64, {"not '-1'"}},
        {"--cycles 18446744073709551616", 64, {"not '18446744073709551616'"}},
        {"--seed 1 --cycles 2 --threads 3", 0, {}},
        {"--threads 65", 64, {"--threads: a whole number from 0 to 64"}},
        {"--threads -2", 64, {"not '-2'"}},
        {"--seed 1 unexpected", 64, {"unexpected"}},
        {"--frobnicate", 64, {"--frobnicate\nRun 'tarvolen-cli --help' for the options.\n"}},
        {"--seed", 64, {"--seed"}},
        {"--seed 1 --cycles 2 --cycles 3", 64, {"--cycles"}},
        // An argument is shown escaped, as file names are.
        {"--seed 1 \"$(printf 'unex\\npected\\033[1m')\"", 64, {"unex\\npected\\x1b[1m\n"}},
        // An empty file name (an unset variable in a script) is a wrong value.
        {"--open ''", 64, {"tarvolen-cli: --open: a name is needed, not an empty one\n"}},
        {"--seed 1 --script ''", 64, {"--script: a name is needed"}},
        {"--seed 1 --save ''", 64, {"--save: a name is needed"}},
        {"--seed 1 --xml ''", 64, {"--xml: a name is needed"}},
        {"--seed 1 --dump-raw ''", 64, {"--dump-raw: a name is needed"}},
        {"--seed 1 --trace ''", 64, {"--trace: a name is needed"}},
        {"--seed 1 --stats ''", 64, {"--stats: a name is needed"}},
        {"--seed 1 --plot ''", 64, {"--plot: a name is needed"}},
        {"--seed 1 --map-png ''", 64, {"--map-png: a name is needed"}},
        {"--seed 1 --terrain-png ''", 64, {"--terrain-png: a name is needed"}},
        {"--seed 1 --save=", 64, {"--save"}},
        // An input that cannot be read says why.
        {"--seed 1 --open missing.tvl", 1, {"tarvolen-cli: missing.tvl: cannot read the file"}},
        {"--seed 1 --open folder.tvl", 1,
         {"tarvolen-cli: folder.tvl: cannot read the file: Unable to read from file (Is a directory)\n"}},
        {"--seed 1 --open pipe.tvl", 1,
         {"tarvolen-cli: pipe.tvl: cannot read the file: Unable to read from file (Not a plain file (a pipe, a "
          "device or a socket))\n"}},
        {"--seed 1 --script /dev/zero", 1, {"/dev/zero: cannot read the file: Unable to read from file (Not a plain"}},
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
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.errors;
        const std::string both = r.output + r.errors;
        for (const auto& line : c.lines) EXPECT_NE(both.find(line), std::string::npos) << c.arguments << "\n" << both;
        // A wrong option runs nothing: no world, no summary.
        if (c.status == 64) {
            EXPECT_EQ(r.errors.find("seed "), std::string::npos) << c.arguments << "\n" << r.errors;
        }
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

// The help as a user reads it on an 80-column terminal: every option with
// the name of its value alone and its note in a column of its own, in words
// (the ranges the README gives, no inner names), then the exit statuses.
TEST_F(Runner, HelpReadsForAUser) {
    const run_result r = run("--help");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    std::istringstream text(r.output);
    constexpr std::size_t column = 22;
    int options = 0;
    bool statuses = false;
    for (std::string line; std::getline(text, line);) {
        EXPECT_LE(line.size(), 79u) << line;
        for (const char* inner : {"mode", "Excludes", "Needs", "..", "N:", "FILE:", "=", "REQUIRED"})
            EXPECT_EQ(line.find(inner), std::string::npos) << inner << " in: " << line;
        statuses = statuses || line == "Exit status:";
        if (statuses || line.rfind("  ", 0) != 0) continue;
        if (line.rfind("  -", 0) == 0) {
            // The option and its value, then blanks up to the note's column.
            ++options;
            const std::size_t end = line.find(' ', line.find_first_not_of(' ') + 1);
            const std::size_t value_end = line[end + 1] == ' ' ? end : line.find(' ', end + 1);
            EXPECT_LE(value_end + 2, column) << line;
            if (line.size() > value_end) {
                EXPECT_EQ(line.find_first_not_of(' ', value_end), column) << line;
            }
        } else {
            EXPECT_EQ(line.find_first_not_of(' '), column) << "a note out of its column: " << line;
        }
    }
    EXPECT_GE(options, 21);
    EXPECT_TRUE(statuses);
    for (const char* words : {"1 to 64, or 0", "or -1 for none", "not with --cycles or --trace", "With --frames:",
                              "\n  64             a wrong option",
                              "\n  4              the script failed", "\n  129, 130, 143  stopped by SIGHUP"})
        EXPECT_NE(r.output.find(words), std::string::npos) << words;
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
