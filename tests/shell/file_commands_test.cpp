// The file commands: open with both handlers and their error paths, save
// through a temporary file that never destroys the old one, save-as with the
// suffix rule, and the save target that only "&Open..." and "Save &As..." set.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include "shell/common/file_commands.h"
#include "shell/common/settings_file.h"
#include "shell_fakes.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using fake::call;

using test_files::put;
using test_files::slurp;

struct FileCommands : ::testing::Test {
    fs::path dir;
    fake::fixture f;
    void SetUp() override {
        dir = test_files::make_folder();
        f.clear();
    }
    void TearDown() override { fs::remove_all(dir); }
    void choose(int result, const std::string& path = {}) {
        f.w.dialog_results.push_back(result);
        f.w.dialog_paths.push_back(path);
    }
    // Files in the folder other than the given ones (left-over temporaries).
    int stray_files(std::size_t expected) const {
        return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator{})) -
               static_cast<int>(expected);
    }
};

TEST_F(FileCommands, OpenHandsTheWholeFileAndRebuilds) {
    const std::string text = std::string("sim{\r\n\tsig=21590;\0\xff", 20);
    put(dir / "w.tvl", text);
    choose(dialog_chosen, (dir / "w.tvl").string());
    shell_command(f.state, id_open);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"open dialog"}, {"read", 20}, {"init", 0, 0}, {"statistics start"}}));
    EXPECT_EQ(f.w.handled, text);
    EXPECT_EQ(f.w.dialog_flag_in_handler, 1);
    EXPECT_EQ(f.state.dialog_flag, 0);
    EXPECT_EQ(f.state.save_path, (dir / "w.tvl").string());
    EXPECT_TRUE(shell_item(f.state, id_save)->enabled);
    EXPECT_TRUE(f.w.messages.empty());
}

TEST_F(FileCommands, WorldGivenAtStartOpensAsOpenDoes) {
    put(dir / "w.tvl", "sim{};");
    EXPECT_TRUE(shell_open_world(f.state, (dir / "w.tvl").string()));
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"read", 6}, {"init", 0, 0}, {"statistics start"}}));
    EXPECT_EQ(f.state.save_path, (dir / "w.tvl").string());
    EXPECT_TRUE(shell_item(f.state, id_save)->enabled);

    f.clear();
    EXPECT_FALSE(shell_open_world(f.state, (dir / "missing.tvl").string()));
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"File does not exist"}));
    EXPECT_EQ(f.w.details, (std::vector<std::string>{(dir / "missing.tvl").string()}));
    EXPECT_TRUE(f.w.calls.empty());
}

TEST_F(FileCommands, OpenEmptyFileGivesLengthZero) {
    put(dir / "empty", "");
    choose(dialog_chosen, (dir / "empty").string());
    EXPECT_TRUE(shell_open_file(f.state, fake::engine.read_simulation, true));
    EXPECT_EQ(f.w.handled_length, 0u);
}

TEST_F(FileCommands, OpenFailuresShowTheirMessageAndLeaveTheWorld) {
    put(dir / "bad.tvl", "nonsense");
    // A sparse file one byte above the limit: refused before a byte is read.
    put(dir / "huge.tvl", "");
    fs::resize_file(dir / "huge.tvl", file_open_limit + 1);
    struct open_case {
        int dialog;
        fs::path path;
        std::int32_t handler_result;
        std::vector<std::string> messages;
        bool handled;
    };
    const open_case cases[] = {
        {dialog_cancelled, {}, 0, {}, false},
        {dialog_failed, {}, 0, {}, false},
        {dialog_chosen, dir / "missing.tvl", 0, {"File does not exist"}, false},
        {dialog_chosen, dir, 0, {"Unable to read from file"}, false},
        {dialog_chosen, dir / "huge.tvl", 0, {"File too large to open"}, false},
        {dialog_chosen, dir / "bad.tvl", -1, {"File processing failed"}, true},
    };
    f.state.save_path = (dir / "earlier.tvl").string();
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.path.string());
        f.clear();
        f.w.handler_result = c.handler_result;
        choose(c.dialog, c.path.string());
        shell_command(f.state, id_open);
        EXPECT_EQ(f.w.messages, c.messages);
        std::vector<call> calls{{"open dialog"}};
        if (c.handled) calls.push_back({"read", 8});
        EXPECT_EQ(f.w.calls, calls);  // no rebuild after a failed open
        EXPECT_FALSE(shell_item(f.state, id_save)->enabled);
        EXPECT_EQ(f.state.dialog_flag, 0);
        EXPECT_EQ(f.state.save_path, (dir / "earlier.tvl").string());  // a refused file is no save target
    }
}

#ifndef _WIN32
// A named pipe or a device chosen in the open dialog is refused at once: the
// program must not sit waiting for a writer that never comes.
TEST_F(FileCommands, OpenRefusesWhatIsNotAPlainFile) {
    const fs::path pipe = dir / "pipe.tvl";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [&] {
        std::string bytes;
        return file_read_whole(pipe.string(), bytes);
    });
    const bool answered = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!answered) {
        // Let the stuck reader go, so the test ends.
        const int writer = ::open(pipe.c_str(), O_WRONLY);
        if (writer >= 0) ::close(writer);
    }
    const char* failure = reading.get();
    EXPECT_TRUE(answered);
    EXPECT_STREQ(failure, "Unable to read from file");

    std::string bytes;
    EXPECT_STREQ(file_read_whole("/dev/zero", bytes), "Unable to read from file");
    EXPECT_TRUE(bytes.empty());
}

#endif

TEST_F(FileCommands, OpenScriptKeepsTheSaveTarget) {
    put(dir / "being.txt", "being(){}");
    f.state.save_path = (dir / "world.tvl").string();
    choose(dialog_chosen, (dir / "being.txt").string());
    shell_command(f.state, id_open_script);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"open dialog"}, {"script", 9}}));
    EXPECT_EQ(f.w.handled, "being(){}");
    EXPECT_EQ(f.w.dialog_flag_in_handler, 1);
    EXPECT_EQ(f.state.save_path, (dir / "world.tvl").string());
    EXPECT_FALSE(shell_item(f.state, id_save)->enabled);

    f.w.handler_result = -1;
    choose(dialog_chosen, (dir / "being.txt").string());
    shell_command(f.state, id_open_script);
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"File processing failed"}));
}

#ifndef _WIN32
TEST_F(FileCommands, SaveReplacesWithoutTrailingBytesAndKeepsPermissions) {
    const fs::path target = dir / "w.tvl";
    put(target, std::string(5000, 'x'));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    f.state.save_path = target.string();
    f.w.written = "short";
    EXPECT_TRUE(shell_save(f.state));
    EXPECT_EQ(slurp(target), "short");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(f.w.released, 1);
    EXPECT_EQ(stray_files(1), 0);

    // A new file gets the usual permissions, not a temporary file's 0600.
    const mode_t old_mask = ::umask(022);
    f.state.save_path = (dir / "new.tvl").string();
    EXPECT_TRUE(shell_save(f.state));
    ::umask(old_mask);
    EXPECT_EQ(fs::status(dir / "new.tvl").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(FileCommands, SaveThroughALinkReplacesItsTarget) {
    put(dir / "real.tvl", "old");
    fs::create_symlink(dir / "real.tvl", dir / "link.tvl");
    f.state.save_path = (dir / "link.tvl").string();
    f.w.written = "new";
    EXPECT_TRUE(shell_save(f.state));
    EXPECT_TRUE(fs::is_symlink(dir / "link.tvl"));
    EXPECT_EQ(slurp(dir / "real.tvl"), "new");
}

// A dangling link is saved through: the file it names is created and the
// link stays a link, as for a link to a file that exists. A chain of links
// that loops is refused, saying so, and nothing is written.
TEST_F(FileCommands, SaveThroughADanglingLinkCreatesItsTarget) {
    fs::create_directory(dir / "sub");
    fs::create_symlink("sub/made.tvl", dir / "link.tvl");        // relative to the link's folder
    fs::create_symlink("../far.tvl", dir / "sub" / "chain.tvl");  // a chain ending in a missing file
    fs::create_symlink("sub/chain.tvl", dir / "start.tvl");
    for (const auto& [link, target] : {std::pair{dir / "link.tvl", dir / "sub" / "made.tvl"},
                                       std::pair{dir / "start.tvl", dir / "far.tvl"}}) {
        f.clear();
        f.state.save_path = link.string();
        f.w.written = "new";
        EXPECT_TRUE(shell_save(f.state)) << link;
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(slurp(target), "new") << link;
    }

    fs::create_symlink("loop_b", dir / "loop_a");
    fs::create_symlink("loop_a", dir / "loop_b");
    file_cause cause;
    const std::uint8_t byte = 'x';
    EXPECT_STREQ(file_replace((dir / "loop_a").string(), &byte, 1, &cause), "Invalid file handle");
    EXPECT_EQ(cause.system_error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(dir / "loop_a"));
    EXPECT_TRUE(fs::is_symlink(dir / "loop_b"));
    EXPECT_EQ(stray_files(6), 0);  // sub, far.tvl and the four links
}

// Names up to the 255-byte limit can be saved: the temporary file beside
// them has a name that fits too (ASCII and UTF-8 names).
TEST_F(FileCommands, SaveUnderTheLongestNames) {
    std::string accented;
    while (accented.size() + 2 <= 251) accented += "\xc3\xa9";  // e acute, two bytes each
    for (const std::string& name : {std::string(251, 'n') + ".tvl", std::string(255, 'x'), accented + ".tvl",
                                    std::string(248, 'w') + ".tvl"}) {
        SCOPED_TRACE(name.size());
        f.clear();
        f.state.save_path = (dir / name).string();
        f.w.written = "long";
        EXPECT_TRUE(shell_save(f.state));
        EXPECT_EQ(slurp(dir / name), "long");
        EXPECT_EQ(file_temp_stem(name).size() <= 64, true);
    }
    EXPECT_EQ(stray_files(4), 0);
    // The stem keeps whole UTF-8 characters.
    EXPECT_EQ(file_temp_stem(accented).size(), 64u);
    EXPECT_EQ(file_temp_stem("a" + accented).size(), 63u);
}

TEST_F(FileCommands, FailedWriteKeepsTheOldFile) {
    const fs::path target = dir / "w.tvl";
    put(target, "the old world");
    f.state.save_path = target.string();
    f.w.written = std::string(100000, 'n');
    // The write runs into a file size limit part-way through.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = shell_save(f.state);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    EXPECT_FALSE(saved);
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"Unable to write to file"}));
    EXPECT_EQ(slurp(target), "the old world");
    EXPECT_EQ(stray_files(1), 0);
    EXPECT_EQ(f.w.released, 1);
}

#endif

TEST_F(FileCommands, SaveFailuresShowTheirMessage) {
    fs::create_directory(dir / "folder.tvl");
    struct save_case {
        fs::path path;
        bool writer_fails;
        const char* message;
    };
    const save_case cases[] = {
        {dir / "no" / "such" / "w.tvl", false, "Invalid file handle"},
        {dir / "folder.tvl", false, "Invalid file handle"},
        {{}, false, "Invalid file handle"},
        {dir / "w.tvl", true, "Unable to write to file"},
    };
    for (const save_case& c : cases) {
        SCOPED_TRACE(c.path.string());
        f.clear();
        f.state.save_path = c.path.string();
        f.w.writer_fails = c.writer_fails;
        EXPECT_FALSE(shell_save(f.state));
        EXPECT_EQ(f.w.messages, (std::vector<std::string>{c.message}));
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.tvl"));
    EXPECT_FALSE(fs::exists(dir / "w.tvl"));
}

TEST_F(FileCommands, SaveAsAppliesTheSuffixAndEnablesSave) {
    choose(dialog_chosen, (dir / "world").string());
    f.w.written = "sim{};";
    shell_command(f.state, id_save_as);
    EXPECT_EQ(f.state.save_path, (dir / "world.tvl").string());
    EXPECT_EQ(slurp(dir / "world.tvl"), "sim{};");
    EXPECT_TRUE(shell_item(f.state, id_save)->enabled);
    EXPECT_EQ(f.state.dialog_flag, 0);

    // "&Save" now writes there again, without a dialog.
    f.clear();
    f.w.written = "sim{}; again";
    shell_command(f.state, id_save);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"write"}}));
    EXPECT_EQ(slurp(dir / "world.tvl"), "sim{}; again");
}

TEST_F(FileCommands, SaveAsCancelledOrFailed) {
    choose(dialog_cancelled);
    EXPECT_FALSE(shell_save_as(f.state));
    EXPECT_TRUE(f.w.messages.empty());
    choose(dialog_failed);
    EXPECT_FALSE(shell_save_as(f.state));
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"Unable to save file"}));
    EXPECT_TRUE(f.state.save_path.empty());
    EXPECT_FALSE(shell_item(f.state, id_save)->enabled);

    // A chosen name whose write fails still counts as chosen: Save is enabled.
    choose(dialog_chosen, (dir / "no" / "w").string());
    f.clear();
    shell_command(f.state, id_save_as);
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"Invalid file handle"}));
    EXPECT_TRUE(shell_item(f.state, id_save)->enabled);
}

// The name that receives the suffix is the one asked about: "world" with a
// "world.tvl" beside it must not replace that file unasked.
TEST_F(FileCommands, SaveAsAsksBeforeReplacingTheFileItWrites) {
    const std::string world = (dir / "world.tvl").string();
    put(dir / "world.tvl", "the old world");
    put(dir / "world", "a file without the suffix");
    f.w.written = "sim{}; new";

    // Declined: the dialog comes back with that name, and cancelling there writes nothing.
    choose(dialog_chosen, (dir / "world").string());
    choose(dialog_cancelled);
    f.w.answers = {false};
    EXPECT_FALSE(shell_save_as(f.state));
    EXPECT_EQ(f.w.questions, (std::vector<std::string>{"\"world.tvl\" already exists. Replace it?|It is in the folder \"" +
                                                       dir.string() +
                                                       "\". Replacing it writes this world over what it holds."}));
    EXPECT_EQ(f.w.offered, (std::vector<std::string>{"", world}));
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"save dialog"}, {"confirm"}, {"save dialog"}}));
    EXPECT_EQ(slurp(dir / "world.tvl"), "the old world");
    EXPECT_EQ(slurp(dir / "world"), "a file without the suffix");
    EXPECT_TRUE(f.state.save_path.empty());
    EXPECT_FALSE(shell_item(f.state, id_save)->enabled);
    EXPECT_EQ(stray_files(2), 0);

    // Declined, then another name that is free: written without a question.
    f.clear();
    choose(dialog_chosen, (dir / "world").string());
    choose(dialog_chosen, (dir / "other").string());
    f.w.answers = {false};
    EXPECT_TRUE(shell_save_as(f.state));
    EXPECT_EQ(f.w.questions.size(), 1u);
    EXPECT_EQ(slurp(dir / "other.tvl"), "sim{}; new");
    EXPECT_EQ(slurp(dir / "world.tvl"), "the old world");

    // Accepted: replaced, and it becomes the save target.
    f.clear();
    choose(dialog_chosen, world);
    f.w.answers = {true};
    shell_command(f.state, id_save_as);
    EXPECT_EQ(f.w.questions.size(), 1u);
    EXPECT_EQ(slurp(dir / "world.tvl"), "sim{}; new");
    EXPECT_EQ(f.state.save_path, world);
    EXPECT_TRUE(shell_item(f.state, id_save)->enabled);

    // A folder at the name is nothing to replace: no question, the save's own message.
    f.clear();
    fs::create_directory(dir / "folder.tvl");
    choose(dialog_chosen, (dir / "folder.tvl").string());
    EXPECT_TRUE(shell_save_as(f.state));
    EXPECT_TRUE(f.w.questions.empty());
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"Invalid file handle"}));
}

// Each message keeps its own text as the main line; the secondary text names
// the file and says why: the system's reason, or the reader's error lines.
TEST_F(FileCommands, MessagesNameTheFileAndTheReason) {
    const std::string missing = (dir / "missing.tvl").string();
    choose(dialog_chosen, missing);
    shell_command(f.state, id_open);
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"File does not exist"}));
    EXPECT_EQ(f.w.details, (std::vector<std::string>{missing}));

    f.clear();
    choose(dialog_chosen, dir.string());
    shell_command(f.state, id_open_script);
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"Unable to read from file"}));
    EXPECT_EQ(f.w.details, (std::vector<std::string>{dir.string() + "\nIs a directory"}));

    // Only the lines the reader added: older ones in the list are not its reasons.
    f.clear();
    put(dir / "bad.tvl", "nonsense");
    f.w.error_lines = {"An older line"};
    f.w.handler_errors = {"File command not found", "Process file failed"};
    f.w.handler_result = -1;
    choose(dialog_chosen, (dir / "bad.tvl").string());
    shell_command(f.state, id_open);
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"File processing failed"}));
    EXPECT_EQ(f.w.details,
              (std::vector<std::string>{(dir / "bad.tvl").string() + "\nFile command not found\nProcess file failed"}));

    f.clear();
    f.state.save_path = (dir / "no" / "w.tvl").string();
    EXPECT_FALSE(shell_save(f.state));
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"Invalid file handle"}));
    EXPECT_EQ(f.w.details, (std::vector<std::string>{f.state.save_path + "\nNo such file or directory"}));

    // A cancelled dialog's failure names no file.
    f.clear();
    choose(dialog_failed);
    shell_command(f.state, id_save_as);
    EXPECT_EQ(f.w.details, (std::vector<std::string>{""}));
}

TEST(SaveAsSuffix, DotFourFromTheEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ".tvl"},           {"a", "a.tvl"},         {"abc", "abc.tvl"},
        {"abcd", "abcd.tvl"},   {".tvl", ".tvl"},       {"w.tvl", "w.tvl"},
        {"w.TVL", "w.TVL"},     {"w.txt", "w.txt"},     {"w.", "w..tvl"},
        {"w.tv", "w.tv.tvl"},   {"/x/w.ab", "/x/w.ab.tvl"},  {"/x/w.a.b", "/x/w.a.b"},
        {"/x/w....", "/x/w...."},
    };
    for (const auto& [in, want] : cases) {
        std::string path = in;
        save_as_suffix(path);
        EXPECT_EQ(path, want) << in;
    }
}

}  // namespace

namespace {

// A world read only in part (the reader accepts it with warning lines) is
// said to be so in a warning, and "&Save" asks before writing the smaller
// world over its file; declining writes nothing. A save that goes ahead, or
// Save As to a name, ends that.
TEST_F(FileCommands, PartlyReadWorldWarnsAndSaveAsksBeforeReplacingItsFile) {
    put(dir / "w.tvl", "sim{ the whole file };");
    f.w.handler_errors = {"File ends inside bng{ section", "13 apes read"};
    choose(dialog_chosen, (dir / "w.tvl").string());
    shell_command(f.state, id_open);
    ASSERT_EQ(f.w.warnings.size(), 1u);
    EXPECT_EQ(f.w.warnings[0].substr(0, f.w.warnings[0].find('|')), "Only part of the file could be read");
    EXPECT_NE(f.w.warnings[0].find("13 apes read"), std::string::npos);
    EXPECT_TRUE(f.w.messages.empty());
    EXPECT_TRUE(f.state.partial_file);

    f.w.answers = {false};
    shell_command(f.state, id_save);
    EXPECT_EQ(f.w.questions, (std::vector<std::string>{"\"w.tvl\" was read only in part. Replace it?|" +
                                                       std::string(partial_detail)}));
    EXPECT_EQ(slurp(dir / "w.tvl"), "sim{ the whole file };");
    f.w.answers = {true};
    shell_command(f.state, id_save);
    EXPECT_EQ(slurp(dir / "w.tvl"), "sim{};");
    EXPECT_FALSE(f.state.partial_file);
    f.w.questions.clear();
    shell_command(f.state, id_save);  // the file holds this world now: no question
    EXPECT_TRUE(f.w.questions.empty());

    // A whole file read leaves nothing to warn about.
    f.w.handler_errors.clear();
    f.clear();
    choose(dialog_chosen, (dir / "w.tvl").string());
    shell_command(f.state, id_open);
    EXPECT_TRUE(f.w.warnings.empty());
    EXPECT_FALSE(f.state.partial_file);
}

// New, Open and Exit ask before a world with unsaved work is discarded:
// Cancel keeps it, Discard goes on, Save writes it first (through Save As
// when it has no file yet) and goes on only when it was written. A world
// that has not run since it was made, opened or saved is discarded unasked.
TEST_F(FileCommands, UnsavedWorkIsAskedAboutBeforeItIsDiscarded) {
    f.w.clock = 1000;
    shell_command(f.state, id_new);  // nothing has run: no question
    EXPECT_TRUE(f.w.unsaved_questions.empty());
    shell_frame(f.state);
    EXPECT_TRUE(f.state.changed);

    f.clear();
    f.w.unsaved_answers = {unsaved_answer::cancel};
    shell_command(f.state, id_new);
    ASSERT_EQ(f.w.unsaved_questions.size(), 1u);
    EXPECT_EQ(f.w.unsaved_questions[0],
              "Save the world before making a new one?|It has run 1 cycles since it was made, opened or saved; "
              "without saving, they are lost.");
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"ask unsaved"}}));

    // Save with no file: Save As; its dialog cancelled, nothing is discarded.
    f.clear();
    f.w.unsaved_answers = {unsaved_answer::save};
    choose(dialog_cancelled);
    shell_command(f.state, id_new);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"ask unsaved"}, {"save dialog"}}));
    // Now with a name: written, then the new world.
    f.clear();
    f.w.unsaved_answers = {unsaved_answer::save};
    choose(dialog_chosen, (dir / "kept").string());
    shell_command(f.state, id_new);
    EXPECT_EQ(slurp(dir / "kept.tvl"), "sim{};");
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"ask unsaved"}, {"save dialog"}, {"write"}, {"init", 1, 1000},
                                            {"statistics start"}}));
    EXPECT_FALSE(f.state.changed);

    // Open: the question comes once a file is chosen, before it is read.
    shell_frame(f.state);
    put(dir / "other.tvl", "sim{};");
    f.clear();
    choose(dialog_chosen, (dir / "other.tvl").string());
    f.w.unsaved_answers = {unsaved_answer::discard};
    shell_command(f.state, id_open);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"open dialog"}, {"ask unsaved"}, {"read", 6}, {"init", 0, 0},
                                            {"statistics start"}}));
    EXPECT_EQ(f.w.unsaved_questions[0].substr(0, f.w.unsaved_questions[0].find('|')),
              "Save the world before opening another?");

    // Exit and closing the map window: Cancel keeps the program; Save with
    // a file writes it there and ends.
    shell_frame(f.state);
    f.clear();
    f.w.unsaved_answers = {unsaved_answer::cancel, unsaved_answer::save};
    shell_command(f.state, id_exit);
    EXPECT_EQ(f.w.quits, 0);
    EXPECT_TRUE(f.state.running);
    shell_close_window(f.state, slot_map);
    EXPECT_EQ(f.w.quits, 1);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"ask unsaved"}, {"ask unsaved"}, {"write"}}));
    EXPECT_EQ(f.w.unsaved_questions[0].substr(0, f.w.unsaved_questions[0].find('|')),
              "Save the world before Tarvolen ends?");
}

// Steering changes the world too: an arrow, a held press in the terrain
// window or a Ctrl press carrying the ape on the map makes it unsaved; picking
// an ape (on the map, or Ctrl with up or down) and tilting the brain view do not.
TEST_F(FileCommands, SteeringCountsAsUnsavedWork) {
    f.state.pause_flag = 1;
    struct steer {
        std::uint8_t slot;
        bool ctrl;
        shell_key key;  // other: a press instead
        bool changes;
    };
    const steer cases[] = {
        {slot_terrain, false, shell_key::left, true},  {slot_map, false, shell_key::down, true},
        {slot_terrain, true, shell_key::left, true},   {slot_terrain, true, shell_key::up, false},
        {slot_terrain, false, shell_key::other, true}, {slot_map, true, shell_key::other, true},
        {slot_map, false, shell_key::other, false},    {slot_terrain, true, shell_key::other, false},
    };
    for (const steer& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        f.state.changed = false;
        shell_ctrl_held(f.state, c.ctrl);
        if (c.key != shell_key::other) {
            shell_key_down(f.state, c.slot, c.key);
        } else {
            shell_button_down(f.state, c.slot);
            shell_frame(f.state);
            shell_button_up(f.state);
        }
        EXPECT_EQ(f.state.changed, c.changes);
    }
}

}  // namespace

namespace {

// The zoom is kept between runs in the settings file, whose folder is made
// when missing; a missing or strange file gives actual size.
TEST_F(FileCommands, ZoomKeptInTheSettingsFile) {
    const std::string path = (dir / "config" / "tarvolen" / "settings").string();
    EXPECT_EQ(settings_read_zoom(path), 1u);
    EXPECT_TRUE(settings_write_zoom(path, 3));
    EXPECT_EQ(slurp(path), "zoom=3\n");
    EXPECT_EQ(settings_read_zoom(path), 3u);
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"zoom=2\r\n", 2}, {"other=1\nzoom=2\n", 2}, {"zoom=4\n", 1}, {"zoom=22\n", 1}, {"zoom=\n", 1},
        {"", 1}, {"zoom=0", 1},
    };
    for (const auto& [text, zoom] : cases) {
        put(path, text);
        EXPECT_EQ(settings_read_zoom(path), zoom) << text;
    }
}

}  // namespace
