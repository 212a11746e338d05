// Gathering the runs' statistics into one table.
#include "shell/sweep/collect_table.h"

#include <fstream>

#include "shell/sweep/csv_text.h"
#include "shell/sweep/run_command.h"

int table_column(const std::string& header, const std::string& name) {
    const std::vector<std::string> names = csv_split(header);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

bool table_gather(const experiment& e, const sweep_folder& folder, collected& out, std::string& error) {
    out = {};
    for (std::size_t i = 0; i < e.runs.size(); ++i) {
        const experiment_run& run = e.runs[i];
        const run_state state = run_state_read(folder, run.id);
        if (state.status != run_status::done) {
            out.missing.push_back("run " + std::to_string(run.id) + " (" + run_status_word(state.status) +
                                  (state.reason.empty() ? "" : ": " + state.reason) + ")");
            continue;
        }
        const std::string path = run_folder_of(folder, run.id) + "/" + run_stats_file;
        std::ifstream in(path, std::ios::binary);
        std::string header;
        if (!in || !std::getline(in, header)) {
            error = path + ": cannot be read, though run " + std::to_string(run.id) + " is done";
            return false;
        }
        if (out.header.empty()) out.header = header;
        if (header != out.header) {
            error = path + ": its columns differ from the other runs' (another version of the runner?)";
            return false;
        }
        run_rows rows{i, {}};
        std::string line;
        while (std::getline(in, line)) rows.lines.push_back(line);
        out.runs.push_back(std::move(rows));
    }
    return true;
}

std::string table_text(const experiment& e, const collected& c) {
    // The parameter columns are the whole of a run's command (with the
    // experiment's stop on extinction), so a line repeats its run alone.
    std::string text = "run,seed,world,script,cycles,every,stop_when_extinct," + c.header + "\n";
    for (const run_rows& rows : c.runs) {
        const experiment_run& r = e.runs[rows.index];
        const std::string lead = std::to_string(r.id) + "," + std::to_string(r.seed) + "," + csv_field(r.world) + "," +
                                 csv_field(r.script) + "," + std::to_string(r.cycles) + "," +
                                 std::to_string(e.every) + "," + (e.stop_when_extinct ? "1," : "0,");
        for (const std::string& line : rows.lines) text += lead + line + "\n";
    }
    return text;
}
