// What a run records and how it ends, as a user sees it: the statistics
// file against the trace and against a world counted by hand, the same rows
// on any number of threads, the engine's messages with their cycle, the
// summary line, interrupts that still write every output, and the chart.
#include <csignal>
#include <cstring>
#include <regex>
#include <thread>

#include "cli/runner_fixture.h"
#include "shell/chart/stats_chart.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = line.find(',', from);
        fields.push_back(line.substr(from, comma - from));
        if (comma == std::string::npos) return fields;
        from = comma + 1;
    }
}

const std::string header =
    "cycle,day,minute,beings,females,males,births,deaths,awake,asleep,in_water,speaking,energy_least,energy_mean,"
    "energy_greatest,age_mean_days,speed_mean,genetic_words";

// A world of seed 1 whose beings all stand on the first one's spot at
// minute 500 of day 100, so the grown females among them give birth at once.
std::string crowded_world(Runner& runner) {
    EXPECT_EQ(runner.run("--seed 1 --quiet --save base.tvl").status, 0);
    std::string world = contents(runner.dir / "base.tvl");
    world = std::regex_replace(world, std::regex("loc=[0-9]+,[0-9]+;"), "loc=12652,10116;");
    world = std::regex_replace(world, std::regex("tim=0;"), "tim=500;");
    return std::regex_replace(world, std::regex("dat=0,0;"), "dat=100,0;");
}

TEST_F(Runner, StatisticsRowsAgreeWithTheTrace) {
    const run_result r = run("--seed 9 --cycles 300 --every 70 --stats s.csv --trace t.txt --quiet");
    ASSERT_EQ(r.status, 0) << r.errors;
    const auto rows = lines_of(contents(dir / "s.csv"));
    const auto trace = lines_of(contents(dir / "t.txt"));
    ASSERT_EQ(trace.size(), 300u);
    ASSERT_EQ(rows.size(), 7u);  // the header, cycles 0, 70, 140, 210, 280 and the end at 300
    EXPECT_EQ(rows[0], header);
    const std::uint64_t expected_cycles[] = {0, 70, 140, 210, 280, 300};
    long previous_beings = -1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto f = fields_of(rows[i]);
        ASSERT_EQ(f.size(), 18u) << rows[i];
        const std::uint64_t cycle = std::stoull(f[0]);
        EXPECT_EQ(cycle, expected_cycles[i - 1]);
        EXPECT_EQ(std::stoul(f[2]), cycle % 1440) << "a first start begins at minute 0";
        const long beings = std::stol(f[3]);
        if (cycle > 0) {
            std::istringstream line(trace[cycle - 1]);
            long trace_cycle = 0, trace_beings = 0;
            line >> trace_cycle >> trace_beings;
            EXPECT_EQ(trace_cycle, static_cast<long>(cycle));
            EXPECT_EQ(beings, trace_beings) << rows[i];
            EXPECT_EQ(beings, previous_beings + std::stol(f[6]) - std::stol(f[7])) << rows[i];
        }
        EXPECT_EQ(std::stol(f[4]) + std::stol(f[5]), beings);
        EXPECT_EQ(std::stol(f[8]) + std::stol(f[9]), beings);
        previous_beings = beings;
    }
}

TEST_F(Runner, StatisticsOfAWorldWrittenByHand) {
    ASSERT_EQ(run("--seed 4 --quiet --save base.tvl").status, 0);
    std::string world = contents(dir / "base.tvl");
    world = world.substr(0, world.find("bng{"));
    world = std::regex_replace(world, std::regex("tim=0;"), "tim=500;");
    world = std::regex_replace(world, std::regex("dat=0,0;"), "dat=100,0;");
    // female, 10 days old; male, speaking, moving; female (sex gene 3 of 7), speaking
    world += "bng{loc=100,200;fac=0;spd=0;nrg=1000;idn=3;dob=90;spk=0;rnd=1,2;brn=171,0,146,86,501,73;};\n"
             "bng{loc=9000,300;fac=0;spd=10;nrg=2001;idn=2;dob=100;spk=5;rnd=3,4;brn=171,0,146,86,501,73;};\n"
             "bng{loc=500,9000;fac=0;spd=0;nrg=3000;idn=7;dob=100;spk=1;rnd=5,6;brn=171,0,146,86,501,73;};\n";
    put(dir / "hand.tvl", world);
    const run_result r = run("--open hand.tvl --stats s.csv --quiet");
    ASSERT_EQ(r.status, 0) << r.errors;
    const auto rows = lines_of(contents(dir / "s.csv"));
    ASSERT_EQ(rows.size(), 2u) << "no cycle: the row of the start alone";
    auto f = fields_of(rows[1]);
    f[10] = "?";  // in water: where the island put its shore
    EXPECT_EQ(f, fields_of("0,100,500,3,2,1,0,0,3,0,?,2,1000,2000.33,3000,3.33,3.33,3"));
}

TEST_F(Runner, StatisticsAreTheSameOnAnyNumberOfThreads) {
    put(dir / "crowd.tvl", crowded_world(*this));
    const std::string options = " --open ../crowd.tvl --cycles 1500 --every 30 --stats s.csv --quiet";
    ASSERT_EQ(run("--threads 1" + options, "one").status, 0);
    ASSERT_EQ(run("--threads 6" + options, "six").status, 0);
    const std::string one = contents(dir / "one/s.csv");
    EXPECT_EQ(contents(dir / "six/s.csv"), one);
    // The crowd gives births and deaths: the counts are not all zero.
    long births = 0, deaths = 0;
    const auto rows = lines_of(one);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        births += std::stol(fields_of(rows[i])[6]);
        deaths += std::stol(fields_of(rows[i])[7]);
    }
    EXPECT_GT(births, 0);
    EXPECT_GT(deaths, 0);
}

TEST_F(Runner, EngineMessagesAppearOnceWithTheirCycle) {
    ASSERT_EQ(run("--seed 1 --quiet --save night.tvl").status, 0);
    put(dir / "day.tvl", std::regex_replace(contents(dir / "night.tvl"), std::regex("tim=0;"), "tim=500;"));
    put(dir / "starve.tvs", "function(being){energy=0;}");
    const run_result r = run("--open day.tvl --script starve.tvs --cycles 4 --every 2 --stats s.csv --quiet");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("tarvolen-cli: cycle 1: No Apes remain start new run\n"), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("No Apes"), r.errors.rfind("No Apes")) << r.errors;
    const auto rows = lines_of(contents(dir / "s.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], "2,0,502,0,0,0,0,37,0,0,0,0,,,,,,0");
    EXPECT_EQ(rows[3], "4,0,504,0,0,0,0,0,0,0,0,0,,,,,,0");
}

TEST_F(Runner, StopWhenExtinctEndsTheRunAfterTheLastApeDied) {
    // The last ape of seed 0 dies in cycle 1096.
    const std::string outputs = " --cycles 1300 --every 50 --stats s.csv --trace t.txt --save w.tvl";
    const run_result on = run("--seed 0 --stop-when-extinct" + outputs, "on");
    ASSERT_EQ(on.status, 0) << on.errors;
    EXPECT_NE(on.errors.find(", 1096 cycles, day 0 minute 1096, 0 apes, 0 births, 37 deaths, "), std::string::npos)
        << on.errors;
    EXPECT_NE(on.errors.find("; ended: no apes remain\n"), std::string::npos) << on.errors;
    const auto rows = lines_of(contents(dir / "on/s.csv"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back(), "1096,0,1096,0,0,0,0,37,0,0,0,0,,,,,,0");
    const auto trace = lines_of(contents(dir / "on/t.txt"));
    ASSERT_EQ(trace.size(), 1096u);
    EXPECT_EQ(trace[1094].substr(0, 8), "1095 37 ");

    // Up to the extinction the run is the one without the option, which goes on to its end.
    const run_result off = run("--seed 0" + outputs, "off");
    ASSERT_EQ(off.status, 0) << off.errors;
    EXPECT_EQ(off.errors.find("no apes remain"), std::string::npos) << off.errors;
    const std::string off_trace = contents(dir / "off/t.txt");
    EXPECT_EQ(off_trace.substr(0, contents(dir / "on/t.txt").size()), contents(dir / "on/t.txt"));
    EXPECT_EQ(lines_of(off_trace).size(), 1300u);

    // A world whose apes live on runs to its end, the same bytes as without the option.
    ASSERT_EQ(run("--seed 7 --stop-when-extinct --quiet --cycles 300 --trace t.txt --stats s.csv", "live").status, 0);
    ASSERT_EQ(run("--seed 7 --quiet --cycles 300 --trace t.txt --stats s.csv", "plain").status, 0);
    EXPECT_TRUE(tree("live") == tree("plain"));

    // Interface frames have no extinction to stop at.
    const run_result frames = run("--seed 0 --frames 3 --stop-when-extinct");
    EXPECT_EQ(frames.status, 64);
    EXPECT_NE(frames.errors.find("--frames excludes --stop-when-extinct"), std::string::npos) << frames.errors;
}

TEST_F(Runner, SummaryLineUnlessQuiet) {
    const run_result r = run("--seed 2 --cycles 30 --threads 3");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.errors, std::regex("tarvolen-cli: seed 2, 30 cycles, day 0 minute 30, 37 apes, "
                                                      "0 births, 0 deaths, [0-9]+\\.[0-9]{2} s, [0-9]+ cycles/s, "
                                                      "3 threads\n")))
        << r.errors;
    const run_result frames = run("--seed 2 --frames 5 --threads 1");
    EXPECT_NE(frames.errors.find(", 5 frames, day 0 minute 5, "), std::string::npos) << frames.errors;
    EXPECT_EQ(run("--seed 2 --cycles 30 --quiet").errors, "");
}

TEST_F(Runner, VersionHelpAndStatisticsOptions) {
    const run_result version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("tarvolen-cli ") + TARVOLEN_VERSION + "\n");
    const run_result help = run("--help");
    for (const char* text : {"--stats", "--every", "--plot", "--quiet", "--version", "the script failed", "130"})
        EXPECT_NE(help.output.find(text), std::string::npos) << text;
    EXPECT_EQ(run("--seed 1 --every 0 --stats s.csv").status, 64);
    EXPECT_EQ(run("--seed 1 --cycles 3 --stats no/such/s.csv").status, 2);
    // Frames advance the world as cycles do.
    ASSERT_EQ(run("--seed 1 --frames 25 --every 10 --stats f.csv --quiet").status, 0);
    const auto rows = lines_of(contents(dir / "f.csv"));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].substr(0, 9), "25,0,25,3");
}

// Waits for the run to end, at most a minute; kills it after that.
run_result finish_within_a_minute(Runner& runner, pid_t pid) {
    for (int i = 0; i < 600; ++i) {
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) == pid) {
            run_result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, contents(runner.dir / "stdout.log"),
                         contents(runner.dir / "stderr.log")};
            fs::remove(runner.dir / "stdout.log");
            fs::remove(runner.dir / "stderr.log");
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ADD_FAILURE() << "the run did not end";
    return runner.finish(pid);
}

// Waits until the run has begun its cycles: the trace's temporary file exists.
bool wait_for_cycles(Runner& runner) {
    for (int i = 0; i < 300; ++i) {
        for (const auto& name : runner.names())
            if (name.rfind(".t.txt.", 0) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

const char* const long_run = "--seed 3 --cycles 100000000 --trace t.txt --stats s.csv --every 10 --save w.tvl --xml w.xml --plot p.png";

TEST_F(Runner, InterruptedRunWritesEveryOutput) {
    for (const auto& c : interrupt_signals) {
        for (const auto& name : names()) fs::remove(dir / name);
        const pid_t pid = start(long_run);
        ASSERT_TRUE(wait_for_cycles(*this));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(pid, c.signal);
        const run_result r = finish_within_a_minute(*this, pid);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.errors;
        std::smatch stop;
        const std::regex told(std::string("tarvolen-cli: stopped by ") + c.name + " after cycle ([0-9]+); writing the outputs\n");
        ASSERT_TRUE(std::regex_search(r.errors, stop, told)) << r.errors;
        const std::size_t cycles = std::stoul(stop[1]);
        EXPECT_GT(cycles, 0u);
        EXPECT_NE(r.errors.find(", " + std::to_string(cycles) + " cycles, "), std::string::npos) << r.errors;
        // The trace up to that cycle, the statistics ending there, no temporary file.
        const auto trace = lines_of(contents(dir / "t.txt"));
        ASSERT_EQ(trace.size(), cycles);
        EXPECT_EQ(trace.back().substr(0, trace.back().find(' ')), std::to_string(cycles));
        const auto rows = lines_of(contents(dir / "s.csv"));
        EXPECT_EQ(fields_of(rows.back())[0], std::to_string(cycles));
        EXPECT_EQ(names(), (std::vector<std::string>{"p.png", "s.csv", "t.txt", "w.tvl", "w.xml"}));
        // The world saved is the world at that cycle: it opens, and one more
        // run of the same cycles makes the same file.
        EXPECT_EQ(run("--open w.tvl --quiet").status, 0);
        ASSERT_EQ(run("--seed 3 --quiet --cycles " + std::to_string(cycles) + " --save again.tvl").status, 0);
        EXPECT_EQ(contents(dir / "again.tvl"), contents(dir / "w.tvl"));
    }
}

TEST_F(Runner, SecondInterruptEndsAtOnce) {
    for (const char* name : {"t.txt", "w.tvl"}) put(dir / name, "old");
    const pid_t pid = start(long_run);
    ASSERT_TRUE(wait_for_cycles(*this));
    ::kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, SIGTERM);
    const run_result r = finish_within_a_minute(*this, pid);
    // Ended by the second at once (or, should the first have finished the
    // outputs before the second came, by the first): never a temporary file
    // left, never a half-written target.
    // Which of the two is taken as the first is the system's choice: two
    // signals sent a moment apart may be handled in either order, so the
    // status alone does not say whether the outputs were written.
    ASSERT_TRUE(r.status == 143 || r.status == 130) << r.status;
    for (const auto& name : names()) EXPECT_NE(name[0], '.') << name;
    // Each target is its old self or complete: the records may have been
    // committed before the second interrupt came during the other outputs.
    if (contents(dir / "w.tvl") != "old") {
        EXPECT_EQ(run("--open w.tvl --quiet").status, 0);
    }
    if (contents(dir / "t.txt") != "old") {
        const auto trace = lines_of(contents(dir / "t.txt"));
        for (std::size_t i = 0; i < trace.size(); ++i)
            ASSERT_EQ(trace[i].substr(0, trace[i].find(' ')), std::to_string(i + 1));
    }
}

TEST_F(Runner, ChartIsAPictureOfTheRun) {
    put(dir / "crowd.tvl", crowded_world(*this));
    const run_result r = run("--open crowd.tvl --cycles 3000 --plot p.png --quiet");
    if (!chart_available()) {
        EXPECT_EQ(r.status, 2);
        GTEST_SKIP() << "built without cairo";
    }
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string png = contents(dir / "p.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    auto word = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint8_t(png[at + 3]);
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(word(16), std::uint32_t(chart_width));
    EXPECT_EQ(word(20), std::uint32_t(chart_height));
}

// Names of a world and a script that are no UTF-8 (a file system's names are
// any bytes) go into the chart's title escaped, as in the messages.
TEST_F(Runner, ChartOfFilesWhoseNamesAreNoText) {
    if (!chart_available()) GTEST_SKIP() << "built without cairo";
    put(dir / "welt-\xe4.tvl", crowded_world(*this));
    put(dir / "gras-\xff.tvs", "function(being){speed=3;}");
    const run_result r = run("--open \"$(printf 'welt-\\344.tvl')\" --script \"$(printf 'gras-\\377.tvs')\" "
                             "--cycles 120 --plot p.png --quiet");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(contents(dir / "p.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

stats_row row_at(std::uint64_t cycle, std::uint64_t births, std::uint64_t deaths) {
    stats_row row{};
    row.cycle = cycle;
    row.day = static_cast<std::uint32_t>(cycle / 1440);
    row.minute = static_cast<std::uint32_t>(cycle % 1440);
    row.births = births;
    row.deaths = deaths;
    return row;
}

TEST(ChartRates, BirthsAndDeathsPerDayOverSpansOfADay) {
    std::vector<stats_row> rows{row_at(0, 0, 0)};
    for (std::uint64_t c = 60; c <= 2880 + 720; c += 60) rows.push_back(row_at(c, 1, c > 1440 ? 2 : 0));
    const auto spans = chart_rates(rows);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_DOUBLE_EQ(spans[0].from_day, 0.0);
    EXPECT_DOUBLE_EQ(spans[0].to_day, 1.0);
    EXPECT_DOUBLE_EQ(spans[0].births, 24.0);
    EXPECT_DOUBLE_EQ(spans[0].deaths, 0.0);
    EXPECT_DOUBLE_EQ(spans[1].deaths, 48.0);
    // The last half day, scaled to a day.
    EXPECT_DOUBLE_EQ(spans[2].from_day, 2.0);
    EXPECT_DOUBLE_EQ(spans[2].to_day, 2.5);
    EXPECT_DOUBLE_EQ(spans[2].births, 24.0);
    // A run shorter than a day is one span; a single row has none.
    EXPECT_DOUBLE_EQ(chart_rates({row_at(0, 0, 0), row_at(1000, 5, 0)})[0].births, 5 * 1.44);
    EXPECT_TRUE(chart_rates({row_at(0, 0, 0)}).empty());
}

TEST(ChartScale, MarksOfOneTwoOrFive) {
    struct scale_case {
        double low, high;
        int marks;
        chart_scale expected;
    };
    const scale_case cases[] = {
        {0, 37, 6, {0, 40, 10}},   {100.35, 110.35, 10, {100, 111, 1}}, {0, 0, 4, {0, 1, 0.5}},
        {0, 4000, 4, {0, 4000, 1000}}, {0, 151, 6, {0, 200, 50}},
    };
    for (const auto& c : cases) {
        const chart_scale s = chart_scale_for(c.low, c.high, c.marks);
        EXPECT_DOUBLE_EQ(s.low, c.expected.low) << c.low << ".." << c.high;
        EXPECT_DOUBLE_EQ(s.high, c.expected.high) << c.low << ".." << c.high;
        EXPECT_DOUBLE_EQ(s.step, c.expected.step) << c.low << ".." << c.high;
    }
}

}  // namespace
