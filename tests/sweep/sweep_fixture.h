// The experiment tool run as a user runs it, in a fresh folder per test:
// its exit status, what it printed, and the files it left.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace sweep_test {

inline std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct run_result {
    int status;          // the exit status, or 128 + the signal that ended it
    std::string output;  // stdout
    std::string errors;  // stderr
};

class Sweep : public ::testing::Test {
public:
    fs::path dir;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvolen-sweep-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts a program in dir with the arguments, without waiting.
    pid_t start(std::vector<std::string> words) {
        const std::string out = (dir / ".stdout").string(), err = (dir / ".stderr").string();
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int in_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0 || ::dup2(in_fd, 0) < 0)
                ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out_fd);
        ::close(err_fd);
        ::close(in_fd);
        return pid;
    }

    run_result finish(pid_t pid) {
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        run_result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), contents(dir / ".stdout"),
                     contents(dir / ".stderr")};
        fs::remove(dir / ".stdout");
        fs::remove(dir / ".stderr");
        return r;
    }

    // tarvolen-sweep with these arguments, in dir, to its end.
    run_result sweep(std::vector<std::string> args) {
        args.insert(args.begin(), TARVOLEN_SWEEP);
        return finish(start(args));
    }

    // The same with the runner named (so the test needs nothing on the PATH).
    run_result sweep_with_runner(std::vector<std::string> args) {
        args.insert(args.end(), {"--runner", TARVOLEN_CLI});
        return sweep(args);
    }

    // Every file under dir / sub, by relative path, with its bytes.
    std::map<std::string, std::string> tree(const std::string& sub) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir / sub))
            if (entry.is_regular_file()) files[fs::relative(entry.path(), dir / sub).string()] = contents(entry.path());
        return files;
    }
};

}  // namespace sweep_test

using sweep_test::contents;
using sweep_test::put;
using sweep_test::run_result;
using sweep_test::Sweep;
