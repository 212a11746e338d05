// The Slurm batch scripts.
#include "shell/sweep/slurm_scripts.h"

#include <algorithm>

std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::size_t slurm_runs_per_task(const experiment& e, unsigned cpus_per_task) {
    const std::uint64_t longest = *std::max_element(e.cycles.begin(), e.cycles.end());
    const double seconds = static_cast<double>(longest) / 3000.0;
    const std::size_t waves = seconds >= 30 ? 1 : static_cast<std::size_t>(30 / std::max(seconds, 0.01)) + 1;
    return std::min<std::size_t>(e.runs.size(), std::max<std::size_t>(1, waves * cpus_per_task));
}

std::size_t slurm_tasks(const experiment& e, const slurm_settings& s) {
    const std::size_t per = s.runs_per_task ? s.runs_per_task : slurm_runs_per_task(e, s.cpus_per_task);
    return (e.runs.size() + per - 1) / per;
}

bool slurm_path_plain(const std::string& path, std::string& error) {
    const bool plain = std::none_of(path.begin(), path.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7f || c == '%' || c == '"' || c == '\'' || c == '\\' || c == '#';
    });
    if (!plain)
        error = path + ": Slurm's #SBATCH lines cannot name this folder (it holds a space, a quote, '%', '#', "
                       "'\\' or a control character): give a --dir without them";
    return plain;
}

std::string slurm_array_script(const experiment& e, const slurm_settings& s) {
    const std::size_t per = s.runs_per_task ? s.runs_per_task : slurm_runs_per_task(e, s.cpus_per_task);
    const std::size_t tasks = slurm_tasks(e, s);
    std::string text =
        "#!/bin/bash\n"
        "# The runs of the experiment " + e.name + ": " + std::to_string(e.runs.size()) + " runs, " +
        std::to_string(per) + " to a task: task i makes runs\n# " + std::to_string(per) + "*i+1 to " +
        std::to_string(per) + "*i+" + std::to_string(per) +
        ", as many at once as it has CPUs, each runner on one thread\n"
        "# (--threads 1). A task requeued after its node failed skips the runs that\n"
        "# are done and makes the others again.\n"
        "#SBATCH --job-name=tarvolen-" + e.name + "\n"
        "#SBATCH --array=0-" + std::to_string(tasks - 1) + "\n"
        "#SBATCH --ntasks=1\n"
        "#SBATCH --cpus-per-task=" + std::to_string(s.cpus_per_task) + "\n"
        "#SBATCH --requeue\n"
        "#SBATCH --open-mode=append\n"
        "#SBATCH --output=" + s.dir + "/slurm/task-%A_%a.out\n";
    if (!s.partition.empty()) text += "#SBATCH --partition=" + s.partition + "\n";
    if (!s.time_limit.empty()) text += "#SBATCH --time=" + s.time_limit + "\n";
    text += "exec " + shell_quote(s.sweep) + " task " + shell_quote(s.experiment) + " --dir " + shell_quote(s.dir) +
            " \\\n  --runner " + shell_quote(s.runner) + " --threads 1 --runs-per-task " + std::to_string(per) +
            " \\\n  --task \"$SLURM_ARRAY_TASK_ID\" --jobs \"$SLURM_CPUS_PER_TASK\"\n";
    return text;
}

std::string slurm_merge_script(const experiment& e, const slurm_settings& s) {
    std::string text =
        "#!/bin/bash\n"
        "# The table of the experiment " + e.name + ", once every task of its array has ended well.\n"
        "#SBATCH --job-name=tarvolen-" + e.name + "-merge\n"
        "#SBATCH --ntasks=1\n"
        "#SBATCH --cpus-per-task=1\n"
        "#SBATCH --output=" + s.dir + "/slurm/merge-%j.out\n";
    if (!s.partition.empty()) text += "#SBATCH --partition=" + s.partition + "\n";
    text += "exec " + shell_quote(s.sweep) + " collect " + shell_quote(s.experiment) + " --dir " + shell_quote(s.dir) +
            "\n";
    return text;
}
