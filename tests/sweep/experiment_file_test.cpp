// Reading experiment files: the runs every combination gives, and a clear
// refusal of each kind of bad file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/sweep/experiment.h"

namespace fs = std::filesystem;

namespace {

// Parses text as if it were the file exp.toml in the examples folder (whose
// scripts and worlds exist).
bool parse(const std::string& text, experiment& e, std::string& error) {
    return experiment_parse(text, std::string(TARVOLEN_SOURCE_DIR) + "/examples/exp.toml", e, error);
}

}  // namespace

TEST(ExperimentFile, EveryCombinationIsOneRunInAFixedOrder) {
    experiment e;
    std::string error;
    ASSERT_TRUE(parse(R"(
name = "order"
every = 30
[variables]
seed = { first = 2, last = 6, step = 2 }
world = ["new", "crowd.tvl"]
script = ["none", "grass.tvs"]
cycles = [10, 20]
)", e, error)) << error;
    ASSERT_EQ(e.runs.size(), 3u * 2 * 2 * 2);
    EXPECT_EQ(e.every, 30u);
    EXPECT_EQ(e.seeds, (std::vector<std::uint32_t>{2, 4, 6}));
    // The seed changes fastest, then the cycles, the script, the world.
    const experiment_run& first = e.runs[0];
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(first.seed, 2u);
    EXPECT_EQ(first.world, "new");
    EXPECT_EQ(first.script, "none");
    EXPECT_EQ(first.cycles, 10u);
    EXPECT_EQ(e.runs[3].cycles, 20u);
    EXPECT_EQ(e.runs[3].seed, 2u);
    EXPECT_EQ(e.runs[6].script, "grass.tvs");
    EXPECT_EQ(e.runs[12].world, "crowd.tvl");
    const experiment_run& last = e.runs.back();
    EXPECT_EQ(last.id, 24u);
    EXPECT_EQ(last.seed, 6u);
    EXPECT_EQ(last.world, "crowd.tvl");
    EXPECT_EQ(last.script, "grass.tvs");
    EXPECT_EQ(last.cycles, 20u);
}

TEST(ExperimentFile, OneValueListsAndDefaults) {
    experiment e;
    std::string error;
    ASSERT_TRUE(parse("name = \"small\"\n[variables]\nseed = 7\ncycles = 5\n", e, error)) << error;
    ASSERT_EQ(e.runs.size(), 1u);
    EXPECT_EQ(e.runs[0].world, "new");
    EXPECT_EQ(e.runs[0].script, "none");
    EXPECT_EQ(e.every, 60u);
    EXPECT_FALSE(e.stop_when_extinct);
    EXPECT_FALSE(e.outputs.save);
    EXPECT_EQ(e.checkpoint_every, "10m");
    for (const auto& [text, every] : {std::pair{"500", "500"}, {"\"30s\"", "30s"}, {"\"2h\"", "2h"}, {"false", ""}}) {
        ASSERT_TRUE(parse(std::string("name = \"c\"\ncheckpoint_every = ") + text + "\n[variables]\nseed = 1\ncycles = 5\n",
                          e, error))
            << error;
        EXPECT_EQ(e.checkpoint_every, every);
    }
    // A range whose step passes the last value stops before it.
    ASSERT_TRUE(parse("name = \"r\"\n[variables]\nseed = {first = 1, last = 10, step = 4}\ncycles = 5\n", e, error));
    EXPECT_EQ(e.seeds, (std::vector<std::uint32_t>{1, 5, 9}));
    // The greatest seed is a seed.
    ASSERT_TRUE(parse("name = \"r\"\n[variables]\nseed = [4294967295]\ncycles = 5\n", e, error)) << error;
}

TEST(ExperimentFile, TheExampleReads) {
    experiment e;
    std::string error;
    ASSERT_TRUE(experiment_read(std::string(TARVOLEN_SOURCE_DIR) + "/examples/seeds-and-scripts.toml", e, error))
        << error;
    EXPECT_FALSE(e.runs.empty());
}

struct bad_file {
    const char* name;
    const char* text;
    const char* message;  // a part of the message, after "exp.toml:"
};

class BadExperimentFile : public ::testing::TestWithParam<bad_file> {};

TEST_P(BadExperimentFile, IsRefusedWithItsLineAndReason) {
    experiment e;
    e.name = "untouched";
    std::string error;
    EXPECT_FALSE(parse(GetParam().text, e, error));
    EXPECT_NE(error.find("exp.toml:"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_EQ(e.name, "untouched");  // nothing half-read is handed out
}

constexpr const char* vars = "[variables]\nseed = [1]\ncycles = 10\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadExperimentFile,
    ::testing::Values(
        bad_file{"UnknownKey", "name = \"x\"\nrepeats = 3\n[variables]\nseed = [1]\ncycles = 10\n",
                 "2: unknown key 'repeats' (known: name, every"},
        bad_file{"UnknownVariable", "name = \"x\"\n[variables]\nseed = [1]\nseeds = [2]\ncycles = 10\n",
                 "4: unknown key 'seeds' in [variables]"},
        bad_file{"UnknownOutput", "name = \"x\"\n[variables]\nseed = [1]\ncycles = 10\n[outputs]\npng = true\n",
                 "6: unknown key 'png' in [outputs]"},
        bad_file{"UnknownRangeKey", "name = \"x\"\n[variables]\nseed = {first = 1, last = 3, by = 1}\ncycles = 10\n",
                 "3: unknown key 'by' in the range of seed"},
        bad_file{"SeedAsText", "name = \"x\"\n[variables]\nseed = \"one\"\ncycles = 10\n",
                 "3: seed must be a whole number, a list of them or a range {first, last, step}, not a string"},
        bad_file{"CyclesWithFraction", "name = \"x\"\n[variables]\nseed = [1]\ncycles = [1.5]\n",
                 "4: each value of cycles must be a whole number, not a number with a fraction"},
        bad_file{"EveryAsText", "name = \"x\"\nevery = \"60\"\n[variables]\nseed = [1]\ncycles = 10\n",
                 "2: every must be a whole number, not a string"},
        bad_file{"OutputAsNumber", "name = \"x\"\n[outputs]\nsave = 1\n[variables]\nseed = [1]\ncycles = 10\n",
                 "3: outputs.save must be true or false, not an integer"},
        bad_file{"WorldAsNumber", "name = \"x\"\n[variables]\nseed = [1]\ncycles = 10\nworld = [3]\n",
                 "5: each value of world must be a string, not an integer"},
        bad_file{"EmptySeeds", "name = \"x\"\n[variables]\nseed = []\ncycles = 10\n", "3: seed has no values"},
        bad_file{"EmptyScripts", "name = \"x\"\n[variables]\nseed = [1]\ncycles = 10\nscript = []\n",
                 "5: script has no values"},
        bad_file{"BackwardRange", "name = \"x\"\n[variables]\nseed = {first = 5, last = 2}\ncycles = 10\n",
                 "3: seed has no values: its last (2) is below its first (5)"},
        bad_file{"NoCycles", "name = \"x\"\n[variables]\nseed = [1]\n", "2: [variables] has no cycles"},
        bad_file{"ZeroCycles", "name = \"x\"\n[variables]\nseed = [1]\ncycles = 0\n", "4: cycles must be from 1"},
        bad_file{"SeedTooLarge", "name = \"x\"\n[variables]\nseed = [4294967296]\ncycles = 10\n",
                 "3: each value of seed must be from 0 to 4294967295, not 4294967296"},
        bad_file{"RepeatedSeed", "name = \"x\"\n[variables]\nseed = [1, 2, 1]\ncycles = 10\n",
                 "3: seed lists 1 twice"},
        bad_file{"MissingWorld", "name = \"x\"\n[variables]\nseed = [1]\ncycles = 10\nworld = [\"new\", \"nowhere.tvl\"]\n",
                 "5: the world 'nowhere.tvl': No such file or directory"},
        bad_file{"WorldIsAFolder", "name = \"x\"\n[variables]\nseed = [1]\ncycles = 10\nworld = \"..\"\n",
                 "5: the world '..' is not a file"},
        bad_file{"MissingScript", "name = \"x\"\n[variables]\nseed = [1]\ncycles = 10\nscript = \"gone.tvs\"\n",
                 "5: the script 'gone.tvs': No such file or directory"},
        bad_file{"PathLikeAnOption", "name = \"x\"\n[variables]\nseed = [1]\ncycles = 10\nscript = \"-x.tvs\"\n",
                 "starts with '-': write ./-x.tvs"},
        bad_file{"NoName", vars, "the experiment has no name"},
        bad_file{"NameWithSlash", "name = \"../up\"\n[variables]\nseed = [1]\ncycles = 10\n",
                 "1: the name '../up' must be 1 to 64 letters"},
        bad_file{"NotToml", "name = \"x\"\n[variables\n", "2: "},
        bad_file{"CheckpointEveryTrue", "name = \"x\"\ncheckpoint_every = true\n[variables]\nseed = [1]\ncycles = 10\n",
                 "2: checkpoint_every must be a number of cycles, a time such as \"10m\", or false; not true"},
        bad_file{"CheckpointEveryNoTime", "name = \"x\"\ncheckpoint_every = \"10 minutes\"\n[variables]\nseed = [1]\ncycles = 10\n",
                 "2: checkpoint_every \"10 minutes\" is no time"},
        bad_file{"CheckpointEveryZero", "name = \"x\"\ncheckpoint_every = \"0m\"\n[variables]\nseed = [1]\ncycles = 10\n",
                 "2: checkpoint_every \"0m\" is no time"},
        bad_file{"TooManyRuns", "name = \"x\"\n[variables]\nseed = {first = 0, last = 4000000}\ncycles = 10\n",
                 "3: seed has more than 1000000 values"}),
    [](const auto& info) { return std::string(info.param.name); });
