// A program run as a user runs it, in a fresh folder per test: its exit
// status, what it printed, and the files it left. The runner's tests
// (tests/cli/runner_fixture.h) and the experiment tool's
// (tests/sweep/sweep_fixture.h) build on it.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace program_test {

namespace fs = std::filesystem;

inline std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The words of arguments split at blanks.
inline std::vector<std::string> words_of(const std::string& arguments) {
    std::vector<std::string> words;
    std::istringstream split(arguments);
    for (std::string word; split >> word;) words.push_back(word);
    return words;
}

struct run_result {
    int status;          // the exit status; -1 when a signal ended the program
    std::string output;  // what the program wrote on stdout
    std::string errors;  // and on stderr
};

class ProgramFolder : public ::testing::Test {
public:
    fs::path dir;

    // prefix names the test's temporary folders.
    explicit ProgramFolder(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / (prefix_ + "-XXXXXX")).string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts words[0] in dir with the other words as its arguments, the
    // descriptors given as its stdout, stderr and descriptor 3 (-1: none),
    // stdin from /dev/null, and the signals in `ignored` ignored as it
    // starts; does not wait for it.
    pid_t spawn_words(std::vector<std::string> words, int out_fd, int err_fd, int fd3 = -1,
                      const std::vector<int>& ignored = {}) {
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        // Only calls that are safe after fork in a process with threads.
        const int in_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const pid_t pid = ::fork();
        if (pid == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (const int signal : ignored) ::signal(signal, SIG_IGN);
            if (::chdir(dir.c_str()) != 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0 || ::dup2(in_fd, 0) < 0 ||
                (fd3 >= 0 && (fd3 == 3 ? ::fcntl(3, F_SETFD, 0) : ::dup2(fd3, 3)) < 0))
                ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in_fd);
        return pid;
    }

    // The same with stdout and stderr into files that finish() reads.
    pid_t start_words(std::vector<std::string> words) {
        const int out_fd = ::open((dir / "stdout.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err_fd = ::open((dir / "stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid = spawn_words(std::move(words), out_fd, err_fd);
        ::close(out_fd);
        ::close(err_fd);
        return pid;
    }

    // Waits for a program started by start_words() and collects what it printed.
    run_result finish(pid_t pid) {
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        return collect(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1);
    }

    // The result of a program that has ended with status: stdout.log and
    // stderr.log read and removed.
    run_result collect(int status) {
        run_result r{status, contents(dir / "stdout.log"), contents(dir / "stderr.log")};
        fs::remove(dir / "stdout.log");
        fs::remove(dir / "stderr.log");
        return r;
    }

    // The names of the files directly in dir / sub.
    std::vector<std::string> names(const std::string& sub = ".") {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir / sub)) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Every file under dir / sub, by relative path, with its bytes.
    std::map<std::string, std::string> tree(const std::string& sub) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir / sub))
            if (entry.is_regular_file()) files[fs::relative(entry.path(), dir / sub).string()] = contents(entry.path());
        return files;
    }

private:
    std::string prefix_;
};

}  // namespace program_test
