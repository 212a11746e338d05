// The runner program run as a user runs it, in a fresh folder per test: its
// exit status, what it printed, and the files it left.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace runner_test {

inline std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The signals that stop a run, with their names in its messages and the
// statuses it then ends with.
struct signal_case {
    int signal;
    const char* name;
    int status;
};
inline constexpr signal_case interrupt_signals[] = {{SIGINT, "SIGINT", 130}, {SIGTERM, "SIGTERM", 143}, {SIGHUP, "SIGHUP", 129}};

struct run_result {
    int status;
    std::string output;  // what the program wrote on stdout
    std::string errors;  // and on stderr
};

class Runner : public ::testing::Test {
public:
    fs::path dir;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvolen-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program in dir / sub with the arguments (quoted as for sh);
    // its stdout and stderr go to files beside the folder. before, when
    // given, is shell text run first in the same shell (a limit, a trap).
    run_result run(const std::string& arguments, const std::string& sub = ".", const std::string& before = "") {
        const fs::path where = dir / sub;
        fs::create_directories(where);
        const std::string command = "cd '" + where.string() + "' && " + before + " '" TARVOLEN_CLI "' " + arguments + " >'" +
                                    (dir / "stdout.log").string() + "' 2>'" + (dir / "stderr.log").string() +
                                    "' </dev/null";
        const int raw = std::system(command.c_str());
        run_result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, contents(dir / "stdout.log"), contents(dir / "stderr.log")};
        fs::remove(dir / "stdout.log");
        fs::remove(dir / "stderr.log");
        return r;
    }

    // Starts the program in dir with the arguments (split at blanks) without
    // waiting for it; finish() waits and collects what it printed.
    pid_t start(const std::string& arguments) {
        const int out_fd = ::open((dir / "stdout.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err_fd = ::open((dir / "stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid = spawn(arguments, out_fd, err_fd);
        ::close(out_fd);
        ::close(err_fd);
        return pid;
    }

    // Starts the program in dir with the arguments (split at blanks), the
    // descriptors given as its stdout, stderr and descriptor 3 (-1: none),
    // stdin from /dev/null, and the signals in `ignored` ignored as it starts.
    pid_t spawn(const std::string& arguments, int out_fd, int err_fd, int fd3 = -1,
                const std::vector<int>& ignored = {}) {
        std::vector<std::string> words{TARVOLEN_CLI};
        std::istringstream split(arguments);
        for (std::string word; split >> word;) words.push_back(word);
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

    run_result finish(pid_t pid) {
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        run_result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, contents(dir / "stdout.log"), contents(dir / "stderr.log")};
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
};

}  // namespace runner_test

using runner_test::contents;
using runner_test::interrupt_signals;
using runner_test::put;
using runner_test::Runner;
using runner_test::run_result;
