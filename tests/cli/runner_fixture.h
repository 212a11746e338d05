// The runner program run as a user runs it, in a fresh folder of its own:
// its exit status, what it printed, and the files it left.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace runner_test {

inline std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct run_result {
    int status;
    std::string output;  // what the program wrote on stdout
    std::string errors;  // and on stderr
};

class Runner : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvolen-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program in dir / sub with the arguments (quoted as for sh);
    // its stdout and stderr go to files beside the folder.
    // before, when given, is shell text run first in the same shell (limits).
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
using runner_test::put;
using runner_test::Runner;
using runner_test::run_result;
