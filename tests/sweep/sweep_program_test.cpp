// tarvolen-sweep run as a user runs it: the table the same bytes on any
// number of jobs and as the runs made one by one, runs that go on where they
// stopped, failures with their reasons, a clean stop on Ctrl-C, and folders
// of other experiments left alone.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "sweep/sweep_fixture.h"

namespace {

const std::string grass = std::string(TARVOLEN_SOURCE_DIR) + "/examples/grass.tvs";

// The lines of the table that belong to run id.
std::string rows_of(const std::string& table, int id) {
    std::istringstream in(table);
    std::string line, out;
    const std::string lead = std::to_string(id) + ",";
    while (std::getline(in, line))
        if (line.compare(0, lead.size(), lead) == 0) out += line + "\n";
    return out;
}

std::string status_of(const fs::path& run_folder) { return contents(run_folder / "status"); }

}  // namespace

class SweepRuns : public Sweep {
public:
    void SetUp() override {
        Sweep::SetUp();
        fs::copy_file(grass, dir / "grass.tvs");
        put(dir / "bad.tvs", "function(being){speed=-1;}");
        put(dir / "fails.tvs", "function(being){select_being=number_beings;v=location_x;}");
    }
};

TEST_F(SweepRuns, TheTableIsTheSameOnAnyJobsAndAsTheRunsOneByOne) {
    put(dir / "exp.toml", "name = \"same\"\nevery = 100\n[variables]\nseed = [1, 2, 3]\n"
                          "script = [\"none\", \"grass.tvs\"]\ncycles = 300\n[outputs]\nsave = true\n");
    for (const char* jobs : {"1", "4"}) {
        const run_result r = sweep_with_runner({"run", "exp.toml", "--dir", std::string("j") + jobs, "--jobs", jobs});
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_NE(r.errors.find("same: 6 runs: 6 done;"), std::string::npos) << r.errors;
        ASSERT_EQ(sweep({"collect", "exp.toml", "--dir", std::string("j") + jobs}).status, 0);
    }
    const std::string table = contents(dir / "j1/table.csv");
    EXPECT_EQ(table, contents(dir / "j4/table.csv"));
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(contents(dir / "j1/runs" / std::to_string(id) / "world.tvl"),
                  contents(dir / "j4/runs" / std::to_string(id) / "world.tvl"));

    // The same from the runner, one run after another, with the parameters
    // of each run's line written out by hand.
    std::string by_hand = table.substr(0, table.find('\n') + 1);
    int id = 0;
    for (const char* script : {"none", "grass.tvs"}) {
        for (const char* seed : {"1", "2", "3"}) {
            ++id;
            std::vector<std::string> args = {TARVOLEN_CLI, "--threads", "1", "--quiet", "--seed", seed};
            if (std::string(script) != "none") args.insert(args.end(), {"--script", script});
            args.insert(args.end(), {"--cycles", "300", "--every", "100", "--stats", "hand.csv"});
            ASSERT_EQ(finish(start(args)).status, 0);
            std::istringstream rows(contents(dir / "hand.csv"));
            std::string line;
            std::getline(rows, line);  // the header
            while (std::getline(rows, line))
                by_hand += std::to_string(id) + "," + seed + ",new," + script + ",300,100,0," + line + "\n";
        }
    }
    EXPECT_EQ(table, by_hand);
    // Four rows for each run: cycles 0, 100, 200, 300.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 1 + 6 * 4);
}

TEST_F(SweepRuns, RunAgainSkipsFinishedRunsAndRedoesTheOthers) {
    put(dir / "exp.toml", "name = \"again\"\nevery = 50\n[variables]\nseed = [4, 5, 6, 7]\ncycles = 200\n");
    ASSERT_EQ(sweep_with_runner({"run", "exp.toml"}).status, 0);
    ASSERT_EQ(sweep({"collect", "exp.toml"}).status, 0);
    const std::string table = contents(dir / "again/table.csv");
    const std::string first_stats = contents(dir / "again/runs/1/stats.csv");

    // Run 2 failed, run 3 was stopped half way, run 4 never started.
    put(dir / "again/runs/2/status", "failed,0,10,\"the runner ended with status 2\"\n");
    put(dir / "again/runs/3/status", "stopped,100,10,\"stopped by SIGTERM after cycle 100\"\n");
    put(dir / "again/runs/3/stats.csv", "cycle\n0\n100\n");
    fs::remove_all(dir / "again/runs/4");
    const run_result r = sweep_with_runner({"run", "exp.toml", "--jobs", "2"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("again: 4 runs: 4 done (1 before);"), std::string::npos) << r.errors;
    EXPECT_EQ(contents(dir / "again/runs/1/stats.csv"), first_stats);
    ASSERT_EQ(sweep({"collect", "exp.toml"}).status, 0);
    EXPECT_EQ(contents(dir / "again/table.csv"), table);
    const std::string manifest = contents(dir / "again/manifest.csv");
    EXPECT_EQ(manifest.rfind("run,seed,world,script,cycles,every,status,cycles_done,wall_seconds,reason\n"
                             "1,4,new,none,200,50,done,200,",
                             0),
              0u)
        << manifest;
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), 5);
    EXPECT_EQ(manifest.find("failed"), std::string::npos) << manifest;

    // Nothing left to do: a third time starts no runner at all.
    const run_result third = sweep({"run", "exp.toml", "--runner", "/bin/false"});
    EXPECT_EQ(third.status, 0) << third.errors;
    EXPECT_NE(third.errors.find("4 runs: 4 done (4 before)"), std::string::npos) << third.errors;
}

TEST_F(SweepRuns, FailedRunsAreRecordedWithTheirReasonAndTheOthersGoOn) {
    put(dir / "exp.toml", "name = \"fails\"\nevery = 100\n[variables]\nseed = [1, 2]\n"
                          "script = [\"none\", \"bad.tvs\", \"fails.tvs\"]\ncycles = 200\n");
    const run_result r = sweep_with_runner({"run", "exp.toml", "--jobs", "3"});
    EXPECT_EQ(r.status, 4) << r.errors;
    // fails.tvs fails in the world of seed 2 only.
    EXPECT_NE(r.errors.find("fails: 6 runs: 3 done, 3 failed;"), std::string::npos) << r.errors;
    // The reasons are the runner's own messages.
    EXPECT_NE(r.errors.find("run 3 failed after"), std::string::npos) << r.errors;
    EXPECT_NE(status_of(dir / "fails/runs/3").find("bad.tvs: File processing failed; "), std::string::npos)
        << status_of(dir / "fails/runs/3");
    EXPECT_NE(status_of(dir / "fails/runs/6").find("fails.tvs: the script failed in cycle 1"), std::string::npos)
        << status_of(dir / "fails/runs/6");
    EXPECT_EQ(status_of(dir / "fails/runs/1").rfind("done,200,", 0), 0u);
    const std::string manifest = contents(dir / "fails/manifest.csv");
    EXPECT_NE(manifest.find("\n3,1,new,bad.tvs,200,100,failed,0,"), std::string::npos) << manifest;

    // The table is refused while runs are not done, and --partial leaves them out.
    const run_result refused = sweep({"collect", "exp.toml"});
    EXPECT_EQ(refused.status, 5);
    EXPECT_NE(refused.errors.find("run 3 (failed: bad.tvs: File processing failed"), std::string::npos)
        << refused.errors;
    EXPECT_NE(refused.errors.find("3 of 6 runs are not done: no table written"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "fails/table.csv"));
    EXPECT_EQ(sweep({"plot", "exp.toml"}).status, 5);
    EXPECT_FALSE(fs::exists(dir / "fails/chart.png"));
    EXPECT_EQ(sweep({"collect", "exp.toml", "--partial"}).status, 5);
    const std::string table = contents(dir / "fails/table.csv");
    EXPECT_FALSE(rows_of(table, 1).empty());
    EXPECT_FALSE(rows_of(table, 2).empty());
    EXPECT_FALSE(rows_of(table, 5).empty());
    EXPECT_TRUE(rows_of(table, 3).empty());
    EXPECT_TRUE(rows_of(table, 6).empty());

    const run_result status = sweep({"status", "exp.toml"});
    EXPECT_NE(status.output.find("fails: 6 runs: 3 done, 0 running, 3 failed, 0 stopped, 0 to do"),
              std::string::npos)
        << status.output;
    EXPECT_NE(status.output.find("run 6 failed: fails.tvs: the script failed in cycle 1"), std::string::npos)
        << status.output;
}

TEST_F(SweepRuns, CtrlCStopsTheRunsCleanlyAndTheExperimentGoesOn) {
    put(dir / "exp.toml", "name = \"stop\"\nevery = 500\n[variables]\nseed = [1, 2, 3, 4]\ncycles = 6000\n");
    const pid_t pid = start({TARVOLEN_SWEEP, "run", "exp.toml", "--jobs", "2", "--runner", TARVOLEN_CLI});
    // Once two runs are under way.
    for (int i = 0; i < 400; ++i) {
        if (status_of(dir / "stop/runs/1").rfind("running", 0) == 0 &&
            status_of(dir / "stop/runs/2").rfind("running", 0) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGINT);
    const run_result r = finish(pid);
    EXPECT_EQ(r.status, 130) << r.errors;
    EXPECT_NE(r.errors.find("Interrupt: stopping the 2 runs under way; run again to go on"), std::string::npos)
        << r.errors;
    const std::string manifest = contents(dir / "stop/manifest.csv");
    EXPECT_NE(manifest.find("\n1,1,new,none,6000,500,stopped,"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("stopped by SIGTERM after cycle"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\n3,3,new,none,6000,500,to do,0,,\n"), std::string::npos) << manifest;
    // The program ended only once its runners had: no run is left running.
    ASSERT_EQ(sweep({"status", "exp.toml"}).status, 0);
    EXPECT_EQ(contents(dir / "stop/manifest.csv").find(",running,"), std::string::npos);
    EXPECT_EQ(sweep({"collect", "exp.toml"}).status, 5);

    const run_result again = sweep_with_runner({"run", "exp.toml", "--jobs", "2"});
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_NE(again.errors.find("stop: 4 runs: 4 done;"), std::string::npos) << again.errors;
    ASSERT_EQ(finish(start({TARVOLEN_CLI, "--threads", "1", "--quiet", "--seed", "1", "--cycles", "6000", "--every",
                            "500", "--stats", "hand.csv"}))
                  .status,
              0);
    EXPECT_EQ(contents(dir / "stop/runs/1/stats.csv"), contents(dir / "hand.csv"));
}

TEST_F(SweepRuns, AFolderOfAnotherExperimentIsRefusedAndLeftAsItIs) {
    put(dir / "a.toml", "name = \"a\"\n[variables]\nseed = [1]\ncycles = 60\n");
    put(dir / "b.toml", "name = \"b\"\n[variables]\nseed = [2]\ncycles = 60\n");
    ASSERT_EQ(sweep_with_runner({"run", "a.toml", "--dir", "results"}).status, 0);
    ASSERT_EQ(sweep({"collect", "a.toml", "--dir", "results"}).status, 0);
    const auto before = tree("results");
    for (const char* command : {"run", "slurm", "collect", "plot", "status"}) {
        const bool runs = std::string(command) == "run" || std::string(command) == "slurm";
        const std::vector<std::string> args = {command, "b.toml", "--dir", "results"};
        const run_result r = runs ? sweep_with_runner(args) : sweep(args);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_NE(r.errors.find("results: holds the results of another experiment ('a'"), std::string::npos)
            << command << ": " << r.errors;
    }
    // A change to the same experiment is another experiment too.
    put(dir / "a.toml", "name = \"a\"\n[variables]\nseed = [1]\ncycles = 61\n");
    EXPECT_EQ(sweep_with_runner({"run", "a.toml", "--dir", "results"}).status, 1);
    EXPECT_EQ(tree("results"), before);

    // A folder with files of its own is no experiment's.
    fs::create_directory(dir / "mine");
    put(dir / "mine/notes.txt", "keep");
    const run_result r = sweep_with_runner({"run", "b.toml", "--dir", "mine"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("mine: is not empty and holds no experiment; nothing in it is changed"), std::string::npos)
        << r.errors;
    EXPECT_EQ(tree("mine"), (std::map<std::string, std::string>{{"notes.txt", "keep"}}));
    const run_result none = sweep({"status", "b.toml", "--dir", "nowhere"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.errors.find("nowhere: holds no experiment"), std::string::npos) << none.errors;
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST_F(SweepRuns, ABadExperimentFileIsRefusedBeforeAnyRun) {
    put(dir / "exp.toml", "name = \"w\"\n[variables]\nseed = [1]\ncycles = 60\nworld = [\"new\", \"lost.tvl\"]\n");
    for (const char* command : {"run", "slurm", "status"}) {
        const run_result r = sweep({command, "exp.toml"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "tarvolen-sweep: exp.toml:5: the world 'lost.tvl': No such file or directory\n");
    }
    EXPECT_FALSE(fs::exists(dir / "w"));
    const run_result missing = sweep_with_runner({"run", "none.toml"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors, "tarvolen-sweep: none.toml: No such file or directory\n");
    put(dir / "ok.toml", "name = \"ok\"\n[variables]\nseed = [1]\ncycles = 60\n");
    const run_result no_runner = sweep({"run", "ok.toml", "--runner", "no-such-runner"});
    EXPECT_EQ(no_runner.status, 1);
    EXPECT_NE(no_runner.errors.find("no-such-runner: is not a program that can be run"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "ok"));
}

TEST_F(SweepRuns, StopWhenExtinctEndsARunAfterTheCycleItsLastApeDiedIn) {
    // The world of seed 0 dies out in cycle 1096; seed 1's lives on.
    const std::string vars = "[variables]\nseed = [0, 1]\ncycles = 1500\n";
    put(dir / "cut.toml", "name = \"cut\"\nevery = 100\nstop_when_extinct = true\ncheckpoint_every = 500\n" + vars);
    put(dir / "whole.toml", "name = \"whole\"\nevery = 100\n" + vars);
    for (const char* name : {"cut", "whole"}) {
        ASSERT_EQ(sweep_with_runner({"run", std::string(name) + ".toml"}).status, 0);
        ASSERT_EQ(sweep({"collect", std::string(name) + ".toml"}).status, 0);
    }
    EXPECT_NE(contents(dir / "cut/manifest.csv").find("\n1,0,new,none,1500,100,done,1096,"), std::string::npos)
        << contents(dir / "cut/manifest.csv");
    const std::string cut = contents(dir / "cut/table.csv"), whole = contents(dir / "whole/table.csv");
    const std::string cut_rows = rows_of(cut, 1);
    EXPECT_EQ(std::count(cut_rows.begin(), cut_rows.end(), '\n'), 12);  // cycles 0 to 1000, and 1096
    // The cut runs' lines say stop_when_extinct 1, the whole runs' 0.
    const auto as_whole = [](std::string rows) {
        const std::string from = "new,none,1500,100,1,", to = "new,none,1500,100,0,";
        for (std::size_t at = rows.find(from); at != std::string::npos; at = rows.find(from, at + to.size()))
            rows.replace(at, from.size(), to);
        return rows;
    };
    const std::string last = "1,0,new,none,1500,100,1,1096,0,1096,0,";
    const std::string final_row = cut_rows.substr(cut_rows.rfind('\n', cut_rows.size() - 2) + 1);
    EXPECT_EQ(final_row.rfind(last, 0), 0u) << cut_rows;
    // Up to cycle 1000 the rows are those of the run that goes on.
    const std::string before = cut_rows.substr(0, cut_rows.find(last));
    EXPECT_EQ(rows_of(whole, 1).rfind(as_whole(before), 0), 0u);
    // The runner alone, given the same option, makes the same rows.
    ASSERT_EQ(finish(start({TARVOLEN_CLI, "--threads", "1", "--quiet", "--seed", "0", "--cycles", "1500", "--every",
                            "100", "--stats", "alone.csv", "--stop-when-extinct"}))
                  .status,
              0);
    std::string alone;
    std::istringstream lines(contents(dir / "alone.csv"));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) alone += "1,0,new,none,1500,100,1," + line + "\n";
    EXPECT_EQ(cut_rows, alone);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 1 + 16 * 2);
    EXPECT_EQ(as_whole(rows_of(cut, 2)), rows_of(whole, 2));
}

TEST_F(SweepRuns, PlotDrawsTheChartAcrossTheRuns) {
    put(dir / "exp.toml", "name = \"plot\"\nevery = 60\n[variables]\nseed = [1, 2]\n"
                          "script = [\"none\", \"grass.tvs\"]\ncycles = 1500\n");
    ASSERT_EQ(sweep_with_runner({"run", "exp.toml"}).status, 0);
    for (const char* by : {"", "seed"}) {
        std::vector<std::string> args = {"plot", "exp.toml", "--output", std::string("chart-") + by + ".png"};
        if (*by) args.insert(args.end(), {"--by", by});
        const run_result r = sweep(args);
        ASSERT_EQ(r.status, 0) << r.errors;
        const std::string png = contents(dir / (std::string("chart-") + by + ".png"));
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // IHDR: 960 x 640.
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\xc0\0\0\x02\x80", 8));
    }
    EXPECT_NE(contents(dir / "chart-.png"), contents(dir / "chart-seed.png"));
}

TEST_F(SweepRuns, SlurmRefusesAFolderItsBatchLinesCannotName) {
    put(dir / "exp.toml", "name = \"s\"\n[variables]\nseed = [1]\ncycles = 60\n");
    const run_result r = sweep_with_runner({"slurm", "exp.toml", "--dir", "with space", "--dry-run"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("with space: Slurm's #SBATCH lines cannot name this folder"), std::string::npos)
        << r.errors;
    EXPECT_FALSE(fs::exists(dir / "with space"));
    const run_result dry = sweep_with_runner({"slurm", "exp.toml", "--dir", "plain", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.errors;
    EXPECT_NE(dry.output.find("#SBATCH --array=0-0\n"), std::string::npos) << dry.output;
    EXPECT_FALSE(fs::exists(dir / "plain"));
}

// Checkpoints need a runner that keeps them (--checkpoint, --resume).
class SweepCheckpoints : public SweepRuns {
public:
    void SetUp() override {
        SweepRuns::SetUp();
        const run_result help = finish(start({TARVOLEN_CLI, "--help"}));
        if (help.output.find("--checkpoint-every") == std::string::npos)
            GTEST_SKIP() << "this runner keeps no checkpoints";
    }
};

TEST_F(SweepCheckpoints, AStoppedRunGoesOnFromItsCheckpointToTheSameOutputs) {
    const std::string body = "every = 100\ncheckpoint_every = 500\n[variables]\nseed = [1, 2]\n"
                             "script = [\"none\", \"grass.tvs\"]\ncycles = 6000\n[outputs]\ntrace = true\nsave = true\n";
    put(dir / "cut.toml", "name = \"cut\"\n" + body);
    put(dir / "whole.toml", "name = \"whole\"\n" + body);
    const pid_t pid = start({TARVOLEN_SWEEP, "run", "cut.toml", "--jobs", "4", "--runner", TARVOLEN_CLI});
    // Once every run is past its first checkpoint.
    for (int i = 0; i < 1000; ++i) {
        bool all = true;
        for (int id = 1; id <= 4; ++id) all = all && fs::exists(dir / "cut/runs" / std::to_string(id) / "checkpoint");
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGINT);
    const run_result stopped = finish(pid);
    ASSERT_EQ(stopped.status, 130) << stopped.errors;
    EXPECT_NE(contents(dir / "cut/manifest.csv").find("stopped,"), std::string::npos);
    EXPECT_NE(contents(dir / "cut/manifest.csv").find("; a checkpoint of cycle "), std::string::npos)
        << contents(dir / "cut/manifest.csv");

    // A damaged checkpoint is refused by the runner: its run starts again from its seed.
    {
        std::fstream damaged(dir / "cut/runs/2/checkpoint", std::ios::in | std::ios::out | std::ios::binary);
        damaged.seekp(64);
        damaged.write("damage", 6);
    }
    const run_result again = sweep_with_runner({"run", "cut.toml", "--jobs", "4"});
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_NE(again.errors.find("run 2: "), std::string::npos) << again.errors;
    EXPECT_NE(again.errors.find("refused: damaged"), std::string::npos) << again.errors;
    EXPECT_NE(again.errors.find("it starts again from its seed"), std::string::npos) << again.errors;
    for (int id = 1; id <= 4; ++id) EXPECT_FALSE(fs::exists(dir / "cut/runs" / std::to_string(id) / "checkpoint"));

    ASSERT_EQ(sweep_with_runner({"run", "whole.toml", "--jobs", "4"}).status, 0);
    for (const char* name : {"cut", "whole"}) ASSERT_EQ(sweep({"collect", std::string(name) + ".toml"}).status, 0);
    EXPECT_EQ(contents(dir / "cut/table.csv"), contents(dir / "whole/table.csv"));
    for (int id = 1; id <= 4; ++id)
        for (const char* file : {"trace.txt", "world.tvl"})
            EXPECT_EQ(contents(dir / "cut/runs" / std::to_string(id) / file),
                      contents(dir / "whole/runs" / std::to_string(id) / file))
                << id << " " << file;
}

TEST_F(SweepRuns, AWrongOptionOrValueEndsWithTheUsageStatusAndRunsNothing) {
    put(dir / "ok.toml", "name = \"ok\"\n[variables]\nseed = [1]\ncycles = 60\n");
    struct usage_case {
        std::vector<std::string> args;
        const char* message;
    };
    const usage_case cases[] = {
        {{}, "A subcommand is required"},
        {{"walk", "ok.toml"}, "A subcommand is required"},
        {{"run"}, "EXPERIMENT is required"},
        {{"run", "ok.toml", "--jobs", "0"}, "--jobs: Value 0 not in range 1 to 4096"},
        {{"run", "ok.toml", "--jobs", "many"}, "--jobs: Value many not in range 1 to 4096"},
        {{"run", "ok.toml", "--fast"}, "The following argument was not expected: --fast"},
        {{"task", "ok.toml", "--runs-per-task", "2"}, "--task is required"},
        {{"plot", "ok.toml", "--by", "colour"}, "--by: colour not in {seed,world,script,cycles}"},
    };
    for (const usage_case& c : cases) {
        const run_result r = sweep(c.args);
        EXPECT_EQ(r.status, 64) << r.errors;
        EXPECT_EQ(r.errors.rfind("tarvolen-sweep: ", 0), 0u) << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find("\nRun 'tarvolen-sweep --help' for the commands.\n"), std::string::npos) << r.errors;
        EXPECT_TRUE(r.output.empty()) << r.output;
    }
    EXPECT_FALSE(fs::exists(dir / "ok"));
}

TEST_F(SweepRuns, EachCommandsHelpFitsATerminalAndListsTheExitStatuses) {
    for (const char* command : {"", "run", "slurm", "task", "status", "collect", "plot"}) {
        std::vector<std::string> args;
        if (*command) args.push_back(command);
        args.push_back("--help");
        const run_result r = sweep(args);
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.output.find("  -h,--help           Print this help and end\n"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("\n  64             a wrong option or value: nothing was run\n"), std::string::npos)
            << r.output;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << command << ": " << line;
    }
    const run_result version = sweep({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("tarvolen-sweep ", 0), 0u) << version.output;
}
