// The experiment tool's parts: CSV fields, shell quoting, a run's state from
// how its runner ended, the chunks of Slurm tasks, the chart's curves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/sweep/collect_table.h"
#include "shell/sweep/csv_text.h"
#include "shell/sweep/local_runs.h"
#include "shell/sweep/run_command.h"
#include "shell/sweep/slurm_scripts.h"
#include "shell/sweep/sweep_plot.h"
#include "shell/sweep/sweep_progress.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

// What bash prints for `printf %s WORD`, WORD as given.
std::string bash_prints(const std::string& word) {
    const std::string script = "printf %s " + word;
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], 1);
    posix_spawn_file_actions_addclose(&files, ends[0]);
    const char* argv[] = {"bash", "-c", script.c_str(), nullptr};
    pid_t pid;
    EXPECT_EQ(::posix_spawnp(&pid, "bash", &files, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    ::close(ends[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status;
    ::waitpid(pid, &status, 0);
    return out;
}

}  // namespace

TEST(SweepParts, CsvFieldsSplitBackAsWritten) {
    const std::vector<std::string> fields = {"plain", "", "a,b", "say \"hi\"", "two\nlines", "\"", ",", "end"};
    std::string line;
    for (const auto& f : fields) line += (line.empty() ? "" : ",") + csv_field(f);
    EXPECT_EQ(csv_split(line), fields);
    EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
    EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csv_field("worlds/crowd.tvl"), "worlds/crowd.tvl");
}

TEST(SweepParts, ShellQuotingKeepsEveryTextAsItIs) {
    for (const std::string text : {"plain", "it's", "a b", "$HOME", "`id`", "$(id)", "\"q\"", "new\nline",
                                   "back\\slash", "'''", "*", "; rm -rf x", "-n"}) {
        EXPECT_EQ(bash_prints(shell_quote(text)), text) << text;
    }
}

TEST(SweepParts, ARunsStateFollowsHowItsRunnerEnded) {
    const fs::path folder = fs::temp_directory_path() / ("tarvolen-sweep-state-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const experiment_run run{1, 5, "new", "none", 200};
    auto write = [&](const char* stats, const char* log) {
        std::ofstream(folder / run_stats_file) << stats;
        std::ofstream(folder / run_log_file) << log;
    };
    struct exit_case {
        const char* stats;
        const char* log;
        int wait_status;
        run_status status;
        const char* reason;
        std::uint64_t cycles_done;
        bool stop_when_extinct = false;  // the runner was given --stop-when-extinct
    };
    const char* full = "cycle,day\n0,0\n100,0\n200,0\n";
    const exit_case cases[] = {
        {full, "", 0 << 8, run_status::done, "", 200},
        {"cycle,day\n0,0\n100,0\n", "", 0 << 8, run_status::failed, "the statistics end at cycle 100 of 200", 100},
        {"cycle,day\n0,0\n100,0\n", "tarvolen-cli: stopped by SIGTERM after cycle 100; writing the outputs\n",
         143 << 8, run_status::stopped, "stopped by SIGTERM after cycle 100; writing the outputs", 100},
        {"", "tarvolen-cli: x.tvs: File processing failed\n  Unknown syntax\n", 1 << 8, run_status::failed,
         "x.tvs: File processing failed; Unknown syntax", 0},
        {full, "tarvolen-cli: cycle 3: First value failed\ntarvolen-cli: x.tvs: the script failed in cycle 3\n",
         4 << 8, run_status::failed, "x.tvs: the script failed in cycle 3", 200},
        {"", "", 2 << 8, run_status::failed, "the runner ended with status 2", 0},
        {"cycle,day\n0,0\n", "", SIGKILL, run_status::stopped, "ended by signal 9 (Killed)", 0},
        // A run that ended at its extinction is done only when it was to stop there.
        {"cycle,day,minute,beings\n0,0,0,3\n96,0,96,0\n", "", 0 << 8, run_status::done, "", 96, true},
        {"cycle,day,minute,beings\n0,0,0,3\n96,0,96,0\n", "", 0 << 8, run_status::failed,
         "the statistics end at cycle 96 of 200", 96},
        {"cycle,day,minute,beings\n0,0,0,3\n96,0,96,2\n", "", 0 << 8, run_status::failed,
         "the statistics end at cycle 96 of 200", 96, true},
    };
    for (const exit_case& c : cases) {
        write(c.stats, c.log);
        const run_state s = run_state_after(run, folder.string(), c.wait_status, false, c.stop_when_extinct);
        EXPECT_EQ(s.status, c.status) << c.reason;
        EXPECT_EQ(s.reason, c.reason);
        EXPECT_EQ(s.cycles_done, c.cycles_done) << c.reason;
    }
    fs::remove_all(folder);
}

TEST(SweepParts, ShortRunsAreChunkedIntoSlurmTasks) {
    experiment e;
    e.cycles = {2000};
    e.runs.resize(60);
    e.seeds.resize(60);
    // Runs of well under a second: enough for half a minute a task.
    EXPECT_GE(slurm_runs_per_task(e, 1), 30u);
    EXPECT_EQ(slurm_runs_per_task(e, 4) % 4, 0u);
    slurm_settings s;
    s.runs_per_task = 7;
    EXPECT_EQ(slurm_tasks(e, s), 9u);  // 60 = 8 x 7 + 4
    // Runs of minutes: one run a CPU.
    e.cycles = {1440 * 100};
    EXPECT_EQ(slurm_runs_per_task(e, 1), 1u);
    EXPECT_EQ(slurm_runs_per_task(e, 5), 5u);
    e.runs.resize(3);
    EXPECT_EQ(slurm_runs_per_task(e, 5), 3u);
}

TEST(SweepParts, TheChartsCurvesAreTheMeanAndRangeOfEachGroup) {
    experiment e;
    e.seeds = {1, 2};
    e.scripts = {"none", "grass.tvs"};
    e.runs = {{1, 1, "new", "none", 2880}, {2, 2, "new", "none", 2880}, {3, 1, "new", "grass.tvs", 2880},
              {4, 2, "new", "grass.tvs", 2880}};
    collected c;
    c.header = "cycle,day,minute,beings,females,males,births,deaths";
    // Rows at cycles 0, 1440 and 2880, as (beings, births, deaths).
    auto rows = [](int a, int b, int c, int born, int died) {
        return std::vector<std::string>{"0,0,0," + std::to_string(a) + ",0,0,0,0",
                                        "1440,1,0," + std::to_string(b) + ",0,0," + std::to_string(born) + ",0",
                                        "2880,2,0," + std::to_string(c) + ",0,0,0," + std::to_string(died)};
    };
    c.runs = {{0, rows(10, 20, 30, 10, 0)}, {1, rows(10, 40, 10, 30, 30)}, {2, rows(5, 5, 5, 0, 0)},
              {3, rows(5, 7, 9, 2, 0)}};
    EXPECT_EQ(sweep_plot_default_by(e), "script");
    const std::vector<sweep_curve> curves = sweep_plot_curves(e, c, "script");
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].label, "script none");
    EXPECT_EQ(curves[0].runs, 2u);
    EXPECT_EQ(curves[0].day, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(curves[0].mean, (std::vector<double>{10, 30, 20}));
    EXPECT_EQ(curves[0].low, (std::vector<double>{10, 20, 10}));
    EXPECT_EQ(curves[0].high, (std::vector<double>{10, 40, 30}));
    ASSERT_EQ(curves[0].rates.size(), 2u);
    EXPECT_DOUBLE_EQ(curves[0].rates[0].births, 20);  // (10 + 30) / 2 in a day
    EXPECT_DOUBLE_EQ(curves[0].rates[1].deaths, 15);
    EXPECT_EQ(curves[1].mean, (std::vector<double>{5, 6, 7}));
    const std::vector<sweep_curve> all = sweep_plot_curves(e, c, "");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].runs, 4u);
    EXPECT_EQ(all[0].low, (std::vector<double>{5, 5, 5}));
}

TEST(SweepParts, TimeLeftReads) {
    EXPECT_EQ(progress_time_text(0), "0:00");
    EXPECT_EQ(progress_time_text(65.4), "1:05");
    EXPECT_EQ(progress_time_text(3599.6), "1:00:00");
    EXPECT_EQ(progress_time_text(7384), "2:03:04");
}
