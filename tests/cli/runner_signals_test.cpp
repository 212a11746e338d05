// Signals and pipes aimed at known points of a run: the runner writes its
// trace or its saved world into a pipe this test holds, with room for one
// page, so it is known to be in its cycles (or its outputs) while the test
// reads, and blocks there while the test does not. Signals ignored as the
// program starts, messages into a pipe without a reader, a signal during the
// outputs, a second signal, and two runs making the same dump at once.
#include <poll.h>

#include <csignal>
#include <cstring>
#include <thread>

#include "cli/runner_fixture.h"

namespace {

// A pipe holding one page: a writer blocks once it is full.
struct small_pipe {
    int read_end = -1;
    int write_end = -1;

    small_pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        read_end = fds[0];
        write_end = fds[1];
        EXPECT_GT(::fcntl(write_end, F_SETPIPE_SZ, 4096), 0);
    }
    ~small_pipe() {
        close_write();
        if (read_end >= 0) ::close(read_end);
    }
    // Once the program has its own copy: end of file comes when it exits.
    void close_write() {
        if (write_end >= 0) ::close(write_end);
        write_end = -1;
    }
    // At most `most` bytes, waiting for the first; empty at end of file.
    std::string read_some(std::size_t most = 65536) {
        std::string bytes(most, '\0');
        ssize_t n;
        while ((n = ::read(read_end, bytes.data(), most)) < 0 && errno == EINTR) {
        }
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }
    std::string read_all() {
        std::string all;
        for (std::string piece; !(piece = read_some()).empty();) all += piece;
        return all;
    }
};

// The lines of a trace as they come through the pipe.
struct trace_reader {
    small_pipe& pipe;
    std::string pending;

    explicit trace_reader(small_pipe& from) : pipe(from) {}

    // The cycle of the next whole line; 0 at end of file.
    std::uint64_t next_cycle() {
        for (;;) {
            const std::size_t end = pending.find('\n');
            if (end != std::string::npos) {
                const std::uint64_t cycle = std::stoull(pending.substr(0, pending.find(' ')));
                pending.erase(0, end + 1);
                return cycle;
            }
            const std::string more = pipe.read_some();
            if (more.empty()) return 0;
            pending += more;
        }
    }
};

int open_log(const fs::path& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

// A pipe whose reader has gone: every write into it fails with EPIPE.
struct broken_pipe {
    int write_end = -1;
    broken_pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        ::close(fds[0]);
        write_end = fds[1];
    }
    ~broken_pipe() { ::close(write_end); }
};

bool has_hidden_name(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (name[0] == '.') return true;
    return false;
}

const char* const endless = "--seed 3 --cycles 100000000 --trace /dev/stdout";

}  // namespace

// A run started with a signal ignored (nohup, a background job of a script)
// keeps it ignored: the trace goes on far beyond the cycle the signal came
// in, and only another signal stops the run.
TEST_F(Runner, SignalsIgnoredAtTheStartStayIgnored) {
    struct ignored_case {
        int ignored;
        int then;
        const char* then_name;
        int status;
    };
    const ignored_case cases[] = {
        {SIGHUP, SIGTERM, "SIGTERM", 143},
        {SIGINT, SIGTERM, "SIGTERM", 143},
        {SIGTERM, SIGHUP, "SIGHUP", 129},
    };
    for (const auto& c : cases) {
        small_pipe trace;
        const int errors = open_log(dir / "stderr.log");
        const pid_t pid = spawn(std::string(endless) + " --quiet", trace.write_end, errors, -1, {c.ignored});
        ::close(errors);
        trace.close_write();
        trace_reader lines{trace};
        const std::uint64_t first = lines.next_cycle();
        ASSERT_GT(first, 0u);
        ::kill(pid, c.ignored);
        // The pipe and the program's buffer hold far fewer lines than this.
        std::uint64_t cycle = first;
        while (cycle != 0 && cycle < first + 3000) cycle = lines.next_cycle();
        EXPECT_NE(cycle, 0u) << strsignal(c.ignored) << " stopped the run";
        ::kill(pid, c.then);
        trace.read_all();
        const run_result r = finish(pid);
        EXPECT_EQ(r.status, c.status) << strsignal(c.ignored) << "\n" << r.errors;
        EXPECT_NE(r.errors.find(std::string("tarvolen-cli: stopped by ") + c.then_name + " after cycle "),
                  std::string::npos)
            << r.errors;
    }
}

// Messages into a pipe without a reader (tee ended by the same Ctrl-C) are
// lost, and nothing else: the outputs and the status are those of a run
// with a reader.
TEST_F(Runner, MessagesIntoAPipeWithoutReaderDoNotEndTheRun) {
    const std::string outputs = " --stats s.csv --save s.tvl";
    ASSERT_EQ(run("--seed 1 --cycles 100" + outputs, "reference").status, 0);
    const auto reference = tree("reference");
    struct pipe_case {
        const char* arguments;
        int status;
    };
    const pipe_case cases[] = {
        {"--seed 1 --cycles 100", 0},
        {"--seed 1 --cycles 100 --every 7", 0},  // the same world, more rows
        {"--seed 1 --cycles 100 --xml no/such/w.xml", 2},
    };
    for (const auto& c : cases) {
        for (const auto& name : names()) fs::remove_all(dir / name);
        broken_pipe errors;
        const int out = open_log(dir / "stdout.log");
        const pid_t pid = spawn(c.arguments + outputs, out, errors.write_end);
        ::close(out);
        const run_result r = finish(pid);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_FALSE(has_hidden_name(names())) << c.arguments;
        if (c.status == 0) {
            EXPECT_TRUE(contents(dir / "s.tvl") == reference.at("s.tvl")) << c.arguments;
        }
    }
    // Stopped by SIGINT with nobody reading its messages: the outputs of the
    // cycle it stopped after, and the interrupt's status.
    for (const auto& name : names()) fs::remove_all(dir / name);
    small_pipe trace;
    broken_pipe errors;
    const pid_t pid = spawn(std::string(endless) + outputs, trace.write_end, errors.write_end);
    trace.close_write();
    trace_reader lines{trace};
    ASSERT_GT(lines.next_cycle(), 0u);
    ::kill(pid, SIGINT);
    trace.read_all();
    const run_result r = finish(pid);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(names(), (std::vector<std::string>{"s.csv", "s.tvl"}));
    EXPECT_EQ(run("--open s.tvl --quiet").status, 0);
}

// A signal that comes while the outputs are written (here while the world is
// saved into the pipe) lets them all be written, then ends the run with its
// status.
TEST_F(Runner, SignalDuringTheOutputsEndsTheRunWithItsStatus) {
    ASSERT_EQ(run("--seed 1 --cycles 50 --quiet --save world.tvl").status, 0);
    const std::string world = contents(dir / "world.tvl");
    ASSERT_GT(world.size(), 4096u) << "the save must fill the pipe";
    for (const auto& c : interrupt_signals) {
        for (const auto& name : names())
            if (name != "world.tvl") fs::remove_all(dir / name);
        small_pipe save;
        const int errors = open_log(dir / "stderr.log");
        const pid_t pid =
            spawn("--seed 1 --cycles 50 --save /dev/stdout --xml w.xml --stats s.csv --dump-raw D --map-png m.png",
                  save.write_end, errors);
        ::close(errors);
        save.close_write();
        // One byte: the page stays too full for the rest, so the save waits.
        std::string saved = save.read_some(1);
        ASSERT_EQ(saved, "/");
        ::kill(pid, c.signal);
        saved += save.read_all();
        const run_result r = finish(pid);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.errors;
        EXPECT_NE(r.errors.find(std::string("tarvolen-cli: stopped by ") + c.name + " while the outputs were written\n"),
                  std::string::npos)
            << r.errors;
        EXPECT_TRUE(saved == world) << c.name;
        for (const char* name : {"w.xml", "s.csv", "D/weather.bin", "m.png"})
            EXPECT_TRUE(fs::exists(dir / name)) << c.name << " " << name;
    }
}

// Two signals: the first stops the run after its cycle; the second, coming
// while the outputs are written, ends it at once with its own status. The
// records written before it stay; the outputs after it keep their old state.
TEST_F(Runner, SecondSignalEndsTheRunWithItsOwnStatus) {
    put(dir / "w.xml", "old");
    small_pipe trace, save;
    const int errors = open_log(dir / "stderr.log");
    const pid_t pid = spawn(std::string(endless) + " --stats s.csv --every 10 --save /dev/fd/3 --xml w.xml",
                            trace.write_end, errors, save.write_end);
    ::close(errors);
    trace.close_write();
    save.close_write();
    trace_reader lines{trace};
    ASSERT_GT(lines.next_cycle(), 0u);
    ::kill(pid, SIGINT);
    // The rest of the trace comes as the run stops; the first byte of the
    // save says the outputs have begun, and the save then waits for room.
    pollfd both[2] = {{trace.read_end, POLLIN, 0}, {save.read_end, POLLIN, 0}};
    std::string saved;
    while (saved.empty() && ::poll(both, 2, 60000) > 0) {
        if (both[1].revents) saved = save.read_some(1);
        else if (trace.read_some().empty()) both[0].fd = -1;
    }
    ASSERT_EQ(saved, "/");
    ::kill(pid, SIGTERM);
    trace.read_all();
    save.read_all();
    const run_result r = finish(pid);
    EXPECT_EQ(r.status, 143) << r.errors;
    EXPECT_NE(r.errors.find("tarvolen-cli: stopped by SIGINT after cycle "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("tarvolen-cli: ended by SIGTERM during the run; outputs not yet complete were not "
                            "written\n"),
              std::string::npos)
        << r.errors;
    EXPECT_EQ(contents(dir / "w.xml"), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{"s.csv", "w.xml"}));
}

// A second signal while the dump is made removes its hidden folder with
// what it holds: the folder is looked for as the outputs are written and
// the signal sent the moment it is there. Whenever the signal comes, no
// hidden name is left, and the dump folder is the old dump or the new one.
TEST_F(Runner, SecondSignalDuringTheDumpLeavesNoHiddenFolder) {
    ASSERT_EQ(run("--seed 9 --quiet --dump-raw old").status, 0);
    const auto old_dump = tree("old");
    for (int round = 0; round < 6; ++round) {
        for (const auto& name : names()) fs::remove_all(dir / name);
        // Half the rounds replace an old dump, half make a new one.
        if (round % 2 == 1) {
            ASSERT_EQ(run("--seed 9 --quiet --dump-raw D").status, 0);
        }
        small_pipe trace;
        const int errors = open_log(dir / "stderr.log");
        const pid_t pid = spawn(std::string(endless) + " --quiet --dump-raw D", trace.write_end, errors);
        ::close(errors);
        trace.close_write();
        ASSERT_GT(trace_reader{trace}.next_cycle(), 0u);
        ::fcntl(trace.read_end, F_SETFL, O_NONBLOCK);
        ::kill(pid, SIGINT);
        int raw = 0;
        bool ended = false;
        for (;;) {
            while (trace.read_some().size() > 0) {
            }
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                ended = true;
                break;
            }
            const auto now = names();
            if (std::any_of(now.begin(), now.end(), [](const std::string& n) { return n.rfind(".D.", 0) == 0; })) {
                ::kill(pid, SIGTERM);
                break;
            }
        }
        if (!ended) ::waitpid(pid, &raw, 0);
        ASSERT_TRUE(WIFEXITED(raw));
        const int status = WEXITSTATUS(raw);
        EXPECT_TRUE(status == 143 || status == 130) << status;
        EXPECT_FALSE(has_hidden_name(names())) << "round " << round << ", status " << status;
        // The old dump, or a whole new one (seed 3's island, its beings' brains).
        if (fs::exists(dir / "D") && tree("D") != old_dump) {
            const auto dump = tree("D");
            EXPECT_EQ(dump.count("topography.bin") ? dump.at("topography.bin").size() : 0, 65536u);
            EXPECT_EQ(dump.count("weather.bin") ? dump.at("weather.bin").size() : 0, 32769u * 4);
            EXPECT_TRUE(dump.count("brains/000.bin")) << "round " << round;
        }
    }
}

// Two runs making the same new dump folder at once both succeed: the later
// replaces the earlier's, as it replaces any old dump.
TEST_F(Runner, TwoRunsMakingOneNewDumpBothSucceed) {
    ASSERT_EQ(run("--seed 1 --quiet --dump-raw reference").status, 0);
    const auto reference = tree("reference");
    for (int round = 0; round < 8; ++round) {
        fs::remove_all(dir / "D");
        const pid_t one = start("--seed 1 --quiet --dump-raw D");
        const pid_t two = start("--seed 1 --quiet --dump-raw D");
        int raw_one = 0, raw_two = 0;
        ::waitpid(one, &raw_one, 0);
        ::waitpid(two, &raw_two, 0);
        const std::string errors = contents(dir / "stderr.log");
        EXPECT_TRUE(WIFEXITED(raw_one) && WEXITSTATUS(raw_one) == 0) << errors;
        EXPECT_TRUE(WIFEXITED(raw_two) && WEXITSTATUS(raw_two) == 0) << errors;
        EXPECT_TRUE(tree("D") == reference) << "round " << round;
        EXPECT_FALSE(has_hidden_name(names())) << "round " << round;
    }
}
