// Where the runner's outputs may go, as a shell hands them over: the
// program's own streams written through (appending where the shell
// appends), anything but a plain file or a new name refused before the run,
// every output's folder checked before the first cycle, and one output that
// fails at the end costing no other.
#include <sys/stat.h>

#include "cli/runner_fixture.h"

namespace {

// Runs a shell command line in dir, with the program as "$CLI"; its status.
int shell(const fs::path& dir, const std::string& line) {
    const std::string command = "cd '" + dir.string() + "' && CLI='" TARVOLEN_CLI "' && " + line;
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

ino_t inode_of(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

// An output named as one of the program's open streams goes through that
// stream: into the file the shell opened (appended to after `>>`, the file
// itself never replaced), into a pipe, with the messages where 2>&1 sends
// them.
TEST_F(Runner, StandardStreamsAreWrittenThrough) {
    ASSERT_EQ(run("--seed 1 --cycles 120 --quiet --stats ref.csv --save ref.tvl --xml ref.xml --trace ref.txt "
                  "--map-png ref.png")
                  .status,
              0);
    const std::string rows = contents(dir / "ref.csv"), world = contents(dir / "ref.tvl");
    struct stream_case {
        const char* line;  // after `printf 'old\n' > out`
        std::string expected;  // what out then holds
    };
    const std::string seed = "\"$CLI\" --seed 1 --cycles 120 ";
    const stream_case cases[] = {
        {"--quiet --stats /dev/stdout >> out", "old\n" + rows},
        {"--quiet --save /dev/stderr 2>> out", "old\n" + world},
        {"--quiet --save /dev/fd/3 3>> out", "old\n" + world},
        {"--quiet --stats /proc/self/fd/1 > out", rows},
        {"--quiet --xml /dev/stdout | cat >> out", "old\n" + contents(dir / "ref.xml")},
        {"--quiet --trace /dev/stdout --map-png /dev/stderr 2>png | cat > out", contents(dir / "ref.txt")},
    };
    for (const auto& c : cases) {
        put(dir / "out", "old\n");
        const ino_t before = inode_of(dir / "out");
        EXPECT_EQ(shell(dir, seed + c.line), 0) << c.line;
        EXPECT_TRUE(contents(dir / "out") == c.expected) << c.line << "\n" << contents(dir / "out").substr(0, 200);
        EXPECT_EQ(inode_of(dir / "out"), before) << c.line << ": the file was replaced";
    }
    EXPECT_TRUE(contents(dir / "png") == contents(dir / "ref.png"));
    // With 2>&1 the summary line follows the rows in the same file.
    put(dir / "all.csv", "old\n");
    ASSERT_EQ(shell(dir, seed + "--stats /dev/stdout >> all.csv 2>&1"), 0);
    const std::string all = contents(dir / "all.csv");
    EXPECT_EQ(all.rfind("old\n" + rows + "tarvolen-cli: seed 1, 120 cycles, ", 0), 0u) << all;
    EXPECT_EQ(names(), (std::vector<std::string>{"all.csv", "out", "png", "ref.csv", "ref.png", "ref.tvl", "ref.txt",
                                                 "ref.xml"}));
}

// Every output is checked before the first cycle: a stream not open for
// writing, anything but a plain file or a new name, a missing or unusable
// folder. The run is refused at once, before any output is written.
TEST_F(Runner, OutputsThatCannotBeWrittenAreRefusedBeforeTheRun) {
    fs::create_directories(dir / "ok");
    fs::create_directories(dir / "folder");
    put(dir / "file", "mine");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::string every = " --stats ok/s.csv --trace ok/t.txt --save ok/s.tvl --xml ok/s.xml --dump-raw ok/D "
                              "--map-png ok/m.png --terrain-png ok/t.png --plot ok/p.png";
    struct refused_case {
        const char* option;  // replaces the one in `every` it names
        const char* message;
    };
    const refused_case cases[] = {
        {"--save no/such/s.tvl", "no/such/s.tvl: cannot write the file: No such file or directory; nothing was run"},
        {"--xml file/s.xml", "file/s.xml: cannot write the file: Not a directory; nothing was run"},
        {"--plot folder", "folder: cannot write the file: Not a plain file; nothing was run"},
        {"--map-png fifo", "fifo: cannot write the file: Not a plain file; nothing was run"},
        {"--terrain-png /dev/null", "/dev/null: cannot write the file: Not a plain file; nothing was run"},
        {"--save /dev/stdin", "/dev/stdin: cannot write the file: Bad file descriptor; nothing was run"},
        {"--xml /proc/1/fd/1", "/proc/1/fd/1: cannot write the file: An open file of another program; nothing was run"},
        {"--dump-raw no/such/D", "no/such/D: cannot make the folder (No such file or directory); nothing was run"},
        {"--dump-raw /dev/stderr", "/dev/stderr: cannot make the folder (A stream is no folder); nothing was run"},
    };
    for (const auto& c : cases) {
        const std::string option = c.option;
        std::string arguments = every;
        const std::string name = option.substr(0, option.find(' '));
        const std::size_t at = arguments.find(name + " ");
        arguments.replace(at, arguments.find(' ', at + name.size() + 1) - at, option);
        const run_result r = run("--seed 1 --cycles 30" + arguments);
        EXPECT_EQ(r.status, 2) << c.option;
        EXPECT_NE(r.errors.find("tarvolen-cli: " + std::string(c.message) + "\n"), std::string::npos)
            << c.option << "\n" << r.errors;
        EXPECT_EQ(r.errors.find("cycles, "), std::string::npos) << c.option << ": the run was computed";
        EXPECT_TRUE(fs::is_empty(dir / "ok")) << c.option;
    }
    EXPECT_EQ(contents(dir / "file"), "mine");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

// An output that fails at the end (a full device behind a stream, a file
// size limit the dump's weather exceeds) is named; every other output is
// written all the same, and the status says one failed.
TEST_F(Runner, OneOutputFailingAtTheEndCostsNoOther) {
    const std::string others = " --stats s.csv --trace t.txt --xml w.xml --map-png m.png --terrain-png t.png";
    ASSERT_EQ(run("--seed 1 --cycles 30" + others, "reference").status, 0);
    const auto reference = tree("reference");
    struct failing_case {
        const char* before;  // shell text before the program
        const char* failing;
        const char* message;
        std::vector<std::string> written;
    };
    const failing_case cases[] = {
        {"exec 3>/dev/full;", "--save /dev/fd/3 --dump-raw D",
         "tarvolen-cli: /dev/fd/3: cannot write the file: No space left on device\n",
         {"D", "m.png", "s.csv", "t.png", "t.txt", "w.xml"}},
        {"trap '' XFSZ; prlimit --fsize=98304", "--save w.tvl --dump-raw D",
         "tarvolen-cli: D/weather.bin: cannot write the file: File too large\n",
         {"m.png", "s.csv", "t.png", "t.txt", "w.tvl", "w.xml"}},
    };
    for (const auto& c : cases) {
        const run_result r = run("--seed 1 --cycles 30 " + std::string(c.failing) + others, "run", c.before);
        EXPECT_EQ(r.status, 2) << c.failing << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.failing << "\n" << r.errors;
        EXPECT_EQ(names("run"), c.written) << c.failing << "\n" << r.errors;
        for (const auto& [name, bytes] : tree("run"))
            if (reference.count(name)) {
                EXPECT_TRUE(bytes == reference.at(name)) << c.failing << ": " << name;
            }
        fs::remove_all(dir / "run");
    }
}

// A dump folder holding, under a dump file's name, anything but a plain file
// (someone's folder, a link, a pipe) is not replaced: the run is refused and
// the thing stays.
TEST_F(Runner, DumpNamesHoldingOtherKindsOfFileAreRefused) {
    struct kind_case {
        const char* path;  // under the dump folder
        void (*make)(const fs::path&);
    };
    const kind_case cases[] = {
        {"brains/000.bin", [](const fs::path& p) { fs::create_directories(p); put(p / "precious.txt", "keep"); }},
        {"topography.bin", [](const fs::path& p) { fs::create_directories(p); put(p / "precious.txt", "keep"); }},
        {"weather.bin", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"brains/001.bin", [](const fs::path& p) { fs::create_symlink("../../precious.txt", p); }},
        {".weather.bin.abcdef", [](const fs::path& p) { fs::create_directories(p); put(p / "precious.txt", "keep"); }},
        {"brains/.000.bin.abcdef", [](const fs::path& p) { fs::create_symlink("/", p); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "D");
        ASSERT_EQ(run("--seed 1 --quiet --dump-raw D").status, 0);
        const fs::path at = dir / "D" / c.path;
        fs::remove(at);
        c.make(at);
        const fs::file_type kind = fs::symlink_status(at).type();
        const run_result r = run("--seed 1 --cycles 2 --dump-raw D");
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_NE(r.errors.find("tarvolen-cli: D: holds files that are not a dump, which replacing it would delete; "
                                "nothing was run\n"),
                  std::string::npos)
            << c.path << "\n" << r.errors;
        EXPECT_EQ(fs::symlink_status(at).type(), kind) << c.path;
        if (kind == fs::file_type::directory) {
            EXPECT_EQ(contents(at / "precious.txt"), "keep") << c.path;
        }
    }
}
