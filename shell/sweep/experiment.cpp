// Reading an experiment file (TOML, through toml++) and listing its runs.
#include "shell/sweep/experiment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>

#include <toml++/toml.h>

namespace {

// A failure while reading, with the line it is about (0: the whole file).
struct refusal {
    std::size_t line;
    std::string text;
};

std::size_t line_of(const toml::node& node) { return node.source().begin.line; }

[[noreturn]] void refuse(const toml::node& node, std::string text) { throw refusal{line_of(node), std::move(text)}; }

void check_keys(const toml::table& table, std::initializer_list<const char*> known, const std::string& where) {
    for (const auto& [key, value] : table) {
        // A lambda may not capture a structured binding before clang 16: a plain reference to it.
        const toml::key& name = key;
        const bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return name.str() == k; });
        if (ok) continue;
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        refuse(value, "unknown key '" + std::string(key.str()) + "'" + where + " (known: " + list + ")");
    }
}

const char* type_name(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a number with a fraction";
        case toml::node_type::boolean: return "true or false";
        case toml::node_type::array: return "a list";
        case toml::node_type::table: return "a table";
        default: return "a date or time";
    }
}

std::int64_t integer_in(const toml::node& node, const std::string& what, std::int64_t least, std::int64_t most) {
    const auto* v = node.as_integer();
    if (!v) refuse(node, what + " must be a whole number, not " + type_name(node));
    const std::int64_t n = v->get();
    if (n < least || n > most)
        refuse(node, what + " must be from " + std::to_string(least) + " to " + std::to_string(most) + ", not " +
                         std::to_string(n));
    return n;
}

// A numbered variable: one number, a list of numbers, or a range
// { first = A, last = B, step = S } (step 1 unless given).
std::vector<std::int64_t> numbers_of(const toml::node& node, const std::string& what, std::int64_t least,
                                     std::int64_t most) {
    std::vector<std::int64_t> values;
    if (node.is_integer()) {
        values.push_back(integer_in(node, what, least, most));
    } else if (const auto* list = node.as_array()) {
        for (const auto& item : *list) values.push_back(integer_in(item, "each value of " + what, least, most));
    } else if (const auto* range = node.as_table()) {
        check_keys(*range, {"first", "last", "step"}, " in the range of " + what);
        const toml::node* first = range->get("first");
        const toml::node* last = range->get("last");
        if (!first || !last) refuse(node, "the range of " + what + " needs both first and last");
        const std::int64_t a = integer_in(*first, what + ".first", least, most);
        const std::int64_t b = integer_in(*last, what + ".last", least, most);
        std::int64_t step = 1;
        if (const toml::node* s = range->get("step")) step = integer_in(*s, what + ".step", 1, most);
        if (b < a) refuse(node, what + " has no values: its last (" + std::to_string(b) +
                                    ") is below its first (" + std::to_string(a) + ")");
        if (static_cast<std::uint64_t>(b - a) / static_cast<std::uint64_t>(step) >= experiment_runs_max)
            refuse(node, what + " has more than " + std::to_string(experiment_runs_max) + " values");
        for (std::int64_t v = a;; v += step) {
            values.push_back(v);
            if (b - v < step) break;
        }
    } else {
        refuse(node, what + " must be a whole number, a list of them or a range {first, last, step}, not " +
                         type_name(node));
    }
    if (values.empty()) refuse(node, what + " has no values");
    return values;
}

// A named variable: one string or a list of strings, each a path or the
// given word.
std::vector<std::string> names_of(const toml::node& node, const std::string& what) {
    std::vector<std::string> values;
    auto take = [&](const toml::node& item) {
        const auto* s = item.as_string();
        if (!s) refuse(item, "each value of " + what + " must be a string, not " + type_name(item));
        const std::string& v = s->get();
        if (v.empty()) refuse(item, "a value of " + what + " is empty");
        if (std::any_of(v.begin(), v.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
            refuse(item, "a value of " + what + " holds a control character");
        if (v[0] == '-') refuse(item, "the path '" + v + "' of " + what + " starts with '-': write ./" + v);
        values.push_back(v);
    };
    if (node.is_string()) {
        take(node);
    } else if (const auto* list = node.as_array()) {
        for (const auto& item : *list) take(item);
    } else {
        refuse(node, what + " must be a string or a list of strings, not " + type_name(node));
    }
    if (values.empty()) refuse(node, what + " has no values");
    return values;
}

template <typename value>
void refuse_repeats(const toml::node& node, const std::vector<value>& values, const std::string& what) {
    std::set<value> seen;
    for (const auto& v : values) {
        if (seen.insert(v).second) continue;
        std::ostringstream text;
        text << what << " lists " << v << " twice (the two runs would be the same)";
        refuse(node, text.str());
    }
}

// A world or script must be a file that can be read, from the experiment's folder.
void check_readable(const toml::node& node, const std::string& folder, const std::string& path,
                    const std::string& what) {
    const std::string full = std::filesystem::path(path).is_absolute() ? path : folder + "/" + path;
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0) refuse(node, what + " '" + path + "': " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) refuse(node, what + " '" + path + "' is not a file");
    if (::access(full.c_str(), R_OK) != 0) refuse(node, what + " '" + path + "': " + std::strerror(errno));
}

bool boolean_of(const toml::node& node, const std::string& what) {
    const auto* b = node.as_boolean();
    if (!b) refuse(node, what + " must be true or false, not " + type_name(node));
    return b->get();
}

// A checkpoint interval: a number of cycles, a wall time ("30s", "10m",
// "1h"), or false for none; as the runner's --checkpoint-every text.
std::string checkpoint_interval_of(const toml::node& node) {
    if (const auto* b = node.as_boolean()) {
        if (!b->get()) return {};
        refuse(node, "checkpoint_every must be a number of cycles, a time such as \"10m\", or false; not true");
    }
    if (node.is_integer())
        return std::to_string(integer_in(node, "checkpoint_every", 1, std::numeric_limits<std::int64_t>::max()));
    const auto* text = node.as_string();
    if (!text) refuse(node, std::string("checkpoint_every must be a number of cycles, a time such as \"10m\", or false; not ") +
                                type_name(node));
    const std::string& t = text->get();
    const bool time = t.size() >= 2 && std::string("smh").find(t.back()) != std::string::npos &&
                      std::all_of(t.begin(), t.end() - 1, [](unsigned char c) { return std::isdigit(c); }) &&
                      t.size() <= 12 && std::stoull(t.substr(0, t.size() - 1)) > 0;
    if (!time) refuse(node, "checkpoint_every \"" + t + "\" is no time: write seconds, minutes or hours as \"30s\", \"10m\", \"1h\"");
    return t;
}

void read_outputs(const toml::table& table, experiment_outputs& out) {
    check_keys(table, {"save", "xml", "trace", "map_png", "terrain_png", "plot"}, " in [outputs]");
    const std::pair<const char*, bool*> fields[] = {{"save", &out.save},       {"xml", &out.xml},
                                                    {"trace", &out.trace},     {"map_png", &out.map_png},
                                                    {"terrain_png", &out.terrain_png}, {"plot", &out.plot}};
    for (const auto& [key, field] : fields)
        if (const toml::node* n = table.get(key)) *field = boolean_of(*n, "outputs." + std::string(key));
}

void read_experiment(const toml::table& root, experiment& e) {
    check_keys(root, {"name", "every", "stop_when_extinct", "checkpoint_every", "variables", "outputs"}, "");
    const toml::node* name = root.get("name");
    if (!name) throw refusal{0, "the experiment has no name (name = \"...\")"};
    const auto* name_text = name->as_string();
    if (!name_text) refuse(*name, std::string("name must be a string, not ") + type_name(*name));
    e.name = name_text->get();
    const bool plain = !e.name.empty() && e.name.size() <= 64 && e.name[0] != '.' &&
                       std::all_of(e.name.begin(), e.name.end(), [](unsigned char c) {
                           return std::isalnum(c) || c == '-' || c == '_' || c == '.';
                       });
    if (!plain)
        refuse(*name, "the name '" + e.name +
                          "' must be 1 to 64 letters, digits, '-', '_' or '.', not starting with '.'");
    if (const toml::node* n = root.get("every"))
        e.every = static_cast<std::uint64_t>(integer_in(*n, "every", 1, std::numeric_limits<std::int64_t>::max()));
    if (const toml::node* n = root.get("stop_when_extinct")) e.stop_when_extinct = boolean_of(*n, "stop_when_extinct");
    if (const toml::node* n = root.get("checkpoint_every")) e.checkpoint_every = checkpoint_interval_of(*n);
    if (const toml::node* n = root.get("outputs")) {
        const auto* t = n->as_table();
        if (!t) refuse(*n, std::string("outputs must be a table, not ") + type_name(*n));
        read_outputs(*t, e.outputs);
    }

    const toml::node* vars_node = root.get("variables");
    if (!vars_node) throw refusal{0, "the experiment has no [variables]"};
    const auto* vars = vars_node->as_table();
    if (!vars) refuse(*vars_node, std::string("variables must be a table, not ") + type_name(*vars_node));
    check_keys(*vars, {"seed", "world", "script", "cycles"}, " in [variables]");
    const toml::node* seed = vars->get("seed");
    const toml::node* cycles = vars->get("cycles");
    if (!seed) refuse(*vars_node, "[variables] has no seed");
    if (!cycles) refuse(*vars_node, "[variables] has no cycles");
    for (std::int64_t s : numbers_of(*seed, "seed", 0, std::numeric_limits<std::uint32_t>::max()))
        e.seeds.push_back(static_cast<std::uint32_t>(s));
    refuse_repeats(*seed, e.seeds, "seed");
    for (std::int64_t c : numbers_of(*cycles, "cycles", 1, std::numeric_limits<std::int64_t>::max()))
        e.cycles.push_back(static_cast<std::uint64_t>(c));
    refuse_repeats(*cycles, e.cycles, "cycles");
    e.worlds = {world_new};
    e.scripts = {script_none};
    if (const toml::node* n = vars->get("world")) {
        e.worlds = names_of(*n, "world");
        refuse_repeats(*n, e.worlds, "world");
        for (const auto& w : e.worlds)
            if (w != world_new) check_readable(*n, e.folder, w, "the world");
    }
    if (const toml::node* n = vars->get("script")) {
        e.scripts = names_of(*n, "script");
        refuse_repeats(*n, e.scripts, "script");
        for (const auto& s : e.scripts)
            if (s != script_none) check_readable(*n, e.folder, s, "the script");
    }

    const double count = static_cast<double>(e.seeds.size()) * e.worlds.size() * e.scripts.size() * e.cycles.size();
    if (count > experiment_runs_max)
        throw refusal{0, "the experiment has " + std::to_string(static_cast<std::uint64_t>(count)) +
                             " runs, more than " + std::to_string(experiment_runs_max)};
    std::uint32_t id = 0;
    for (const auto& w : e.worlds)
        for (const auto& s : e.scripts)
            for (std::uint64_t c : e.cycles)
                for (std::uint32_t seed_value : e.seeds) e.runs.push_back({++id, seed_value, w, s, c});
}

}  // namespace

bool experiment_parse(const std::string& text, const std::string& path, experiment& out, std::string& error) {
    experiment e;
    e.folder = std::filesystem::absolute(std::filesystem::path(path)).parent_path().lexically_normal().string();
    if (e.folder.size() > 1 && e.folder.back() == '/') e.folder.pop_back();
    try {
        const toml::table root = toml::parse(text, path);
        read_experiment(root, e);
    } catch (const toml::parse_error& failure) {
        error = path + ":" + std::to_string(failure.source().begin.line) + ": " + std::string(failure.description());
        return false;
    } catch (const refusal& r) {
        error = path + (r.line ? ":" + std::to_string(r.line) : std::string()) + ": " + r.text;
        return false;
    }
    out = std::move(e);
    return true;
}

bool experiment_read(const std::string& path, experiment& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return experiment_parse(text.str(), path, out, error);
}

std::string experiment_value(const experiment_run& run, const std::string& name) {
    if (name == "seed") return std::to_string(run.seed);
    if (name == "world") return run.world;
    if (name == "script") return run.script;
    return std::to_string(run.cycles);
}

std::size_t experiment_value_count(const experiment& e, const std::string& name) {
    if (name == "seed") return e.seeds.size();
    if (name == "world") return e.worlds.size();
    if (name == "script") return e.scripts.size();
    return e.cycles.size();
}
