// The Windows file access under the file commands: names in any script,
// replacement in one step that keeps the old file's attributes and leaves
// nothing behind, and devices, pipes and folders refused.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "shell/common/file_commands.h"
#include "shell/common/windows_text.h"
#include "shell_fakes.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// The UTF-8 name the shell works with for a path.
std::string utf8_of(const fs::path& p) { return utf8_text(p.wstring()); }

// Gives each test its own folder and a cleared fixture.
struct WindowsFiles : ::testing::Test {
    fs::path dir;
    fake::fixture f;
    void SetUp() override {
        dir = test_files::make_folder();
        f.clear();
    }
    // Handles a test opens on files in here must be closed by now, or the removal fails.
    void TearDown() override { fs::remove_all(dir); }
    // Counts folders as well as files, so a temporary file left behind raises the number.
    int entries() const {
        return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}));
    }
};

TEST(WindowsText, RoundTripsEveryPlane) {
    const std::string utf8 = "w\xC3\xB6rld \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x90\x92.tvl";  // öä, 日本, a monkey
    const std::wstring wide = wide_text(utf8);
    // The monkey lies above U+FFFF: four bytes in UTF-8, but a surrogate pair, two wchar_t units,
    // on Windows.
    EXPECT_EQ(wide, L"w\u00F6rld \u65E5\u672C \U0001F412.tvl");
    EXPECT_EQ(utf8_text(wide), utf8);
    EXPECT_EQ(wide_text(""), L"");
}

TEST_F(WindowsFiles, NamesInAnyScriptOpenAndSave) {
    // The name has no suffix, so save-as has to add ".tvl" after the four-byte character without
    // damaging it.
    const fs::path name = dir / L"\u00C5pe \u65E5\u672C \U0001F412";
    f.w.dialog_results.push_back(dialog_chosen);
    f.w.dialog_paths.push_back(utf8_of(name));
    f.w.written = "sim{};";
    shell_command(f.state, id_save_as);
    EXPECT_TRUE(f.w.messages.empty());
    const fs::path saved = dir / L"\u00C5pe \u65E5\u672C \U0001F412.tvl";
    EXPECT_EQ(test_files::slurp(saved), "sim{};");
    EXPECT_EQ(f.state.save_path, utf8_of(saved));

    // Clearing drops the recorded calls and messages; the file stays on disk for the open that
    // follows.
    f.clear();
    f.w.dialog_results.push_back(dialog_chosen);
    f.w.dialog_paths.push_back(utf8_of(saved));
    shell_command(f.state, id_open);
    EXPECT_TRUE(f.w.messages.empty());
    EXPECT_EQ(f.w.handled, "sim{};");
    EXPECT_EQ(entries(), 1);
}

TEST_F(WindowsFiles, ReplacingKeepsAttributesAndLeavesNoTemporaryFile) {
    const fs::path target = dir / "w.tvl";
    // 5000 old bytes against 5 new ones: writing over the file in place without cutting it would
    // leave a tail.
    test_files::put(target, std::string(5000, 'x'));
    // A newly created file is not hidden by itself, so the flag survives only if the save carries
    // it over.
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    f.state.save_path = utf8_of(target);
    f.w.written = "short";
    EXPECT_TRUE(shell_save(f.state));
    EXPECT_EQ(test_files::slurp(target), "short");
    EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(entries(), 1);

    f.state.save_path = utf8_of(dir / "new.tvl");
    EXPECT_TRUE(shell_save(f.state));
    // For a missing file the call returns all bits set, so this also fails when the save created
    // nothing.
    EXPECT_FALSE(GetFileAttributesW((dir / "new.tvl").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(entries(), 2);
}

// Another program holding the file open without sharing it: the replacement
// fails, the old file stays whole and the temporary file is gone.
TEST_F(WindowsFiles, FailedReplacementKeepsTheOldFile) {
    const fs::path target = dir / "w.tvl";
    test_files::put(target, "the old world");
    // Share mode 0 shuts out every other open, for deletion too, until the handle is closed.
    const HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    f.state.save_path = utf8_of(target);
    f.w.written = std::string(100000, 'n');
    const bool saved = shell_save(f.state);
    // Closed before the checks, because reading the target back would be shut out as well.
    CloseHandle(held);
    EXPECT_FALSE(saved);
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"Unable to write to file"}));
    EXPECT_EQ(test_files::slurp(target), "the old world");
    EXPECT_EQ(entries(), 1);
}

TEST_F(WindowsFiles, OpenRefusesDevicesPipesAndFolders) {
    // The process id keeps test programs running at the same time from sharing a pipe name.
    const std::wstring pipe_name = L"\\\\.\\pipe\\tarvolen-test-" + std::to_wstring(GetCurrentProcessId());
    // Outbound lets a client open the pipe for reading, yet nothing is ever written to it: a
    // reader that did not refuse it would wait.
    const HANDLE pipe = CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096, 4096, 0,
                                         nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    fs::create_directory(dir / "folder.tvl");
    // NUL reports its end at once, so without a refusal it would pass for an empty file.
    const std::string cases[] = {"NUL", utf8_text(pipe_name), utf8_of(dir / "folder.tvl")};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        std::string bytes;
        EXPECT_STREQ(file_read_whole(path, bytes), "Unable to read from file");
        EXPECT_TRUE(bytes.empty());
    }
    CloseHandle(pipe);
    std::string bytes;
    // A missing file fails at the opening and gets a different message from the things refused
    // above.
    EXPECT_STREQ(file_read_whole(utf8_of(dir / "missing.tvl"), bytes), "Invalid file handle");
}

}  // namespace
