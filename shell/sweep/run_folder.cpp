// The experiment's folder, its plan, the runs' states and the manifest.
#include "shell/sweep/run_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/sweep/csv_text.h"

namespace {

constexpr const char* plan_file = "experiment.plan";
constexpr const char* manifest_file = "manifest.csv";

constexpr const char* status_words[] = {"to do", "running", "done", "failed", "stopped"};

bool read_text(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return !in.bad();
}

std::string plan_name_of(const std::string& plan) {
    const std::size_t at = plan.find("\nname=");
    if (at == std::string::npos) return "?";
    return plan.substr(at + 6, plan.find('\n', at + 6) - at - 6);
}

std::string absolute_of(const std::string& dir) {
    std::string root = std::filesystem::absolute(std::filesystem::path(dir)).lexically_normal().string();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

}  // namespace

const char* run_status_word(run_status status) { return status_words[static_cast<int>(status)]; }

std::string run_folder_of(const sweep_folder& folder, std::uint32_t id) {
    return folder.root + "/runs/" + std::to_string(id);
}

std::string experiment_plan(const experiment& e) {
    std::string plan = "tarvolen-sweep plan 1\nname=" + e.name + "\nevery=" + std::to_string(e.every) +
                       "\nstop_when_extinct=" + (e.stop_when_extinct ? "true" : "false") + "\noutputs=";
    const std::pair<bool, const char*> outputs[] = {{e.outputs.save, "save"},        {e.outputs.xml, "xml"},
                                                    {e.outputs.trace, "trace"},      {e.outputs.map_png, "map_png"},
                                                    {e.outputs.terrain_png, "terrain_png"}, {e.outputs.plot, "plot"}};
    for (const auto& [wanted, word] : outputs)
        if (wanted) plan += std::string(word) + " ";
    plan += "\nrun,seed,world,script,cycles\n";
    for (const experiment_run& r : e.runs)
        plan += std::to_string(r.id) + "," + std::to_string(r.seed) + "," + csv_field(r.world) + "," +
                csv_field(r.script) + "," + std::to_string(r.cycles) + "\n";
    return plan;
}

bool sweep_folder_open(const experiment& e, const std::string& dir, sweep_folder& out, std::string& error) {
    const std::string root = absolute_of(dir);
    std::string plan;
    if (!read_text(root + "/" + plan_file, plan)) {
        error = dir + ": holds no experiment (no " + plan_file + "): run the experiment first";
        return false;
    }
    if (plan != experiment_plan(e)) {
        error = dir + ": holds the results of another experiment ('" + plan_name_of(plan) +
                "', or an earlier version of this one)";
        return false;
    }
    out.root = root;
    return true;
}

bool sweep_folder_claim(const experiment& e, const std::string& dir, sweep_folder& out, std::string& error) {
    const std::string root = absolute_of(dir);
    std::error_code ec;
    const auto kind = std::filesystem::symlink_status(root, ec).type();
    if (kind == std::filesystem::file_type::not_found) {
        std::filesystem::create_directories(root, ec);
        if (ec) {
            error = dir + ": cannot make the folder: " + ec.message();
            return false;
        }
    } else if (!std::filesystem::is_directory(root, ec)) {
        error = dir + ": is not a folder";
        return false;
    }
    std::string plan;
    if (read_text(root + "/" + plan_file, plan)) {
        if (plan != experiment_plan(e)) {
            error = dir + ": holds the results of another experiment ('" + plan_name_of(plan) +
                    "', or an earlier version of this one); they are left as they are: give another --dir, "
                    "or remove the folder";
            return false;
        }
    } else {
        if (!std::filesystem::is_empty(root, ec) || ec) {
            error = dir + ": is not empty and holds no experiment; nothing in it is changed: give another --dir";
            return false;
        }
        if (!file_put(root + "/" + plan_file, experiment_plan(e), error)) return false;
    }
    std::filesystem::create_directories(root + "/runs", ec);
    if (ec) {
        error = dir + "/runs: cannot make the folder: " + ec.message();
        return false;
    }
    out.root = root;
    return true;
}

run_state run_state_read(const sweep_folder& folder, std::uint32_t id) {
    run_state state;
    std::string text;
    if (!read_text(run_folder_of(folder, id) + "/status", text)) return state;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::vector<std::string> fields = csv_split(text);
    if (fields.size() != 4) return state;
    for (int s = 0; s < 5; ++s)
        if (fields[0] == status_words[s]) state.status = static_cast<run_status>(s);
    state.cycles_done = std::strtoull(fields[1].c_str(), nullptr, 10);
    state.wall_ms = std::strtoull(fields[2].c_str(), nullptr, 10);
    state.reason = fields[3];
    return state;
}

bool run_state_write(const sweep_folder& folder, std::uint32_t id, const run_state& state) {
    const std::string line = std::string(run_status_word(state.status)) + "," + std::to_string(state.cycles_done) +
                             "," + std::to_string(state.wall_ms) + "," + csv_field(state.reason) + "\n";
    std::string error;
    return file_put(run_folder_of(folder, id) + "/status", line, error);
}

std::string manifest_text(const experiment& e, const std::vector<run_state>& states) {
    std::string text = "run,seed,world,script,cycles,every,status,cycles_done,wall_seconds,reason\n";
    for (std::size_t i = 0; i < e.runs.size(); ++i) {
        const experiment_run& r = e.runs[i];
        const run_state& s = states[i];
        char wall[32];
        std::snprintf(wall, sizeof wall, "%.2f", s.wall_ms / 1000.0);
        text += std::to_string(r.id) + "," + std::to_string(r.seed) + "," + csv_field(r.world) + "," +
                csv_field(r.script) + "," + std::to_string(r.cycles) + "," + std::to_string(e.every) + "," +
                run_status_word(s.status) + "," + std::to_string(s.cycles_done) + "," +
                (s.status == run_status::to_do ? "" : wall) + "," + csv_field(s.reason) + "\n";
    }
    return text;
}

bool manifest_write(const experiment& e, const sweep_folder& folder, const std::vector<run_state>& states) {
    std::string error;
    return file_put(folder.root + "/" + manifest_file, manifest_text(e, states), error);
}

bool file_put(const std::string& path, const std::string& bytes, std::string& error) {
    std::string temp = std::filesystem::path(path).parent_path().string() + "/." +
                       std::filesystem::path(path).filename().string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = path + ": cannot be written: " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
