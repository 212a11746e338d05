// The runner's files as an adversary would pick them: outputs that name an
// input or each other, the longest legal names, links that dangle or loop,
// a dump that fails half-way, a full disk, targets that are no plain file,
// file names with control characters, and a world file cut short.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "runner_fixture.h"


// Two paths that reach one file (the same name, a link, a hard link, another
// spelling) are refused before anything runs, and the files stay as they were.
TEST_F(Runner, OutputsMayNotNameAnInputOrEachOther) {
    ASSERT_EQ(run("--seed 1 --cycles 2 --save in.tvl").status, 0);
    const std::string world = contents(dir / "in.tvl");
    fs::create_symlink("in.tvl", dir / "link.tvl");
    fs::create_hard_link(dir / "in.tvl", dir / "hard.tvl");
    fs::create_directory(dir / "sub");
    fs::create_symlink("later.tvl", dir / "dangling.tvl");
    put(dir / "x", "old");
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--open in.tvl --trace in.tvl", "--trace in.tvl: is the same file as --open in.tvl; nothing was run"},
        {"--open in.tvl --save link.tvl", "--save link.tvl: is the same file as --open in.tvl"},
        {"--open hard.tvl --xml in.tvl", "--xml in.tvl: is the same file as --open hard.tvl"},
        {"--open sub/../in.tvl --map-png ./in.tvl", "--map-png ./in.tvl: is the same file as --open sub/../in.tvl"},
        {"--script in.tvl --terrain-png link.tvl", "--terrain-png link.tvl: is the same file as --script in.tvl"},
        {"--seed 1 --save x --xml x", "--xml x: is the same file as --save x"},
        {"--open in.tvl --stats link.tvl", "--stats link.tvl: is the same file as --open in.tvl"},
        {"--seed 1 --stats s.csv --plot ./s.csv", "--plot ./s.csv: is the same file as --stats s.csv"},
        {"--seed 1 --save new.tvl --trace sub/../new.tvl", "--save new.tvl: is the same file as --trace sub/../new.tvl"},
        {"--seed 1 --save dangling.tvl --xml later.tvl", "--xml later.tvl: is the same file as --save dangling.tvl"},
        {"--seed 1 --save x --dump-raw x", "--dump-raw x: is the same file as --save x"},
        {"--seed 1 --dump-raw dump --save dump/w.tvl", "--save dump/w.tvl: lies in the folder of --dump-raw dump"},
        {"--seed 1 --dump-raw dump --map-png dump/brains/m.png",
         "--map-png dump/brains/m.png: lies in the folder of --dump-raw dump"},
    };
    for (const auto& c : cases) {
        const run_result r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_NE(r.errors.find("tarvolen-cli: " + std::string(c.message)), std::string::npos)
            << c.arguments << "\n" << r.errors;
    }
    EXPECT_EQ(contents(dir / "in.tvl"), world);
    EXPECT_EQ(contents(dir / "x"), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{"dangling.tvl", "hard.tvl", "in.tvl", "link.tvl", "sub", "x"}));
    // Inputs may share a file.
    EXPECT_EQ(run("--open in.tvl --script in.tvl").status, 1);  // a world is no script
    ASSERT_EQ(run("--open link.tvl --save out.tvl").status, 0);
    EXPECT_EQ(contents(dir / "out.tvl"), world);
}

// Every output can be written under a name of up to 255 bytes.
TEST_F(Runner, OutputsUnderTheLongestNames) {
    const std::string n(251, 'n');
    const std::string arguments = "--seed 2 --cycles 3 --save " + n + ".tvl --xml " + n + ".xml --trace " +
                                  std::string(255, 't') + " --map-png " + n + ".png --dump-raw " +
                                  std::string(255, 'd');
    const run_result r = run(arguments);
    ASSERT_EQ(r.status, 0) << r.errors;
    for (const std::string& name : {n + ".tvl", n + ".xml", std::string(255, 't'), n + ".png"})
        EXPECT_GT(fs::file_size(dir / name), 0u) << name.size();
    EXPECT_EQ(fs::file_size(dir / std::string(255, 'd') / "topography.bin"), 65536u);
    EXPECT_EQ(names().size(), 5u);  // the five outputs, no temporary left
}

// A dangling link is written through (its target is created, the link
// stays); a loop of links is refused with the system's reason.
TEST_F(Runner, LinksThatDangleOrLoop) {
    fs::create_directory(dir / "keep");
    fs::create_symlink("keep/world.tvl", dir / "save.tvl");
    fs::create_symlink("keep/trace.txt", dir / "trace.txt");
    fs::create_symlink("keep/dump", dir / "dump");
    ASSERT_EQ(run("--seed 3 --cycles 2 --save save.tvl --trace trace.txt --dump-raw dump").status, 0);
    for (const char* link : {"save.tvl", "trace.txt", "dump"}) EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
    EXPECT_GT(fs::file_size(dir / "keep" / "world.tvl"), 0u);
    EXPECT_GT(fs::file_size(dir / "keep" / "trace.txt"), 0u);
    EXPECT_EQ(fs::file_size(dir / "keep" / "dump" / "weather.bin"), 32769u * 4);

    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    for (const char* option : {"--save", "--xml", "--trace", "--map-png"}) {
        const run_result r = run("--seed 3 " + std::string(option) + " a");
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_NE(r.errors.find("tarvolen-cli: a: cannot write the file: Too many levels of symbolic links; nothing "
                                "was run\n"),
                  std::string::npos)
            << option << "\n" << r.errors;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "a"));
    EXPECT_TRUE(fs::is_symlink(dir / "b"));
}

// A dump that fails part-way leaves the old dump whole: never a folder that
// mixes two worlds. A folder holding other files is not replaced at all.
TEST_F(Runner, DumpIsReplacedWholeOrNotAtAll) {
    ASSERT_EQ(run("--seed 4 --cycles 2 --dump-raw dump").status, 0);
    const auto first = tree("dump");
    ASSERT_TRUE(first.count("brains/000.bin"));
    // A file size limit of 96 KiB: the topography (64 KiB) is written, the
    // weather (128 KiB) is not.
    const run_result cut = run("--seed 5 --cycles 2 --dump-raw dump", ".", "trap '' XFSZ; prlimit --fsize=98304");
    EXPECT_EQ(cut.status, 2);
    // Named as the user's folder holds it, never under the hidden one's name.
    EXPECT_NE(cut.errors.find("tarvolen-cli: dump/weather.bin: cannot write the file: File too large\n"),
              std::string::npos)
        << cut.errors;
    EXPECT_TRUE(tree("dump") == first);
    EXPECT_EQ(names(), (std::vector<std::string>{"dump"}));

    // A whole new dump replaces the old one; files of slots now empty go.
    put(dir / "dump" / "brains" / "999.bin", "stale");
    ASSERT_EQ(run("--seed 5 --cycles 2 --dump-raw dump").status, 0);
    const auto second = tree("dump");
    EXPECT_NE(second.at("topography.bin"), first.at("topography.bin"));
    EXPECT_FALSE(second.count("brains/999.bin"));
    EXPECT_EQ(names(), (std::vector<std::string>{"dump"}));

    put(dir / "dump" / "notes.txt", "mine");
    const run_result mine = run("--seed 6 --cycles 2 --dump-raw dump");
    EXPECT_EQ(mine.status, 2);
    EXPECT_NE(mine.errors.find("dump: holds files that are not a dump"), std::string::npos) << mine.errors;
    EXPECT_EQ(contents(dir / "dump" / "notes.txt"), "mine");
    EXPECT_EQ(tree("dump").at("topography.bin"), second.at("topography.bin"));
}

// A full disk (here a file size limit) gives the system's reason for every
// output; a target that is no plain file gets one wording everywhere.
TEST_F(Runner, WriteFailuresGiveTheirReason) {
    const run_result trace = run("--seed 7 --cycles 3000 --trace t.txt", ".", "trap '' XFSZ; prlimit --fsize=8192");
    EXPECT_EQ(trace.status, 2);
    EXPECT_NE(trace.errors.find("tarvolen-cli: t.txt: cannot write the file: File too large\n"), std::string::npos)
        << trace.errors;
    EXPECT_FALSE(fs::exists(dir / "t.txt"));

    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const char* option : {"--save", "--xml", "--trace", "--map-png", "--terrain-png"}) {
        const run_result r = run("--seed 7 " + std::string(option) + " pipe");
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_NE(r.errors.find("tarvolen-cli: pipe: cannot write the file: Not a plain file; nothing was run\n"),
                  std::string::npos)
            << option << "\n" << r.errors;
    }
}

// A name with control characters cannot break a message line or forge one.
TEST_F(Runner, FileNamesAreEscapedInMessages) {
    const run_result r = run("--seed 8 --save \"$(printf 'no\\nsuch\\033[1m\\\\/w.tvl')\"");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("tarvolen-cli: no\\nsuch\\x1b[1m\\\\/w.tvl: cannot write the file: No such file or "
                            "directory; nothing was run\n"),
              std::string::npos)
        << r.errors;
}

// A world file cut inside a section is read as far as it goes, with a
// warning naming what was lost; the run goes on.
TEST_F(Runner, CutWorldFileWarns) {
    ASSERT_EQ(run("--seed 9 --cycles 5 --save w.tvl").status, 0);
    std::string world = contents(dir / "w.tvl");
    const std::size_t last = world.rfind("bng{");
    ASSERT_NE(last, std::string::npos);
    put(dir / "cut.tvl", world.substr(0, world.find("fac=", last)));
    const run_result r = run("--open cut.tvl --cycles 2 --save again.tvl");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.errors.find("tarvolen-cli: cut.tvl: warning: the file was not read whole\n"
                            "  File ends inside bng{ section\n  Apes read: "),
              std::string::npos)
        << r.errors;
    EXPECT_TRUE(fs::exists(dir / "again.tvl"));
    // The whole file warns of nothing.
    EXPECT_EQ(run("--seed 1 --quiet --open w.tvl").errors, "");
}
