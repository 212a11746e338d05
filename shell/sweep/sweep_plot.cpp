// The curves of the chart across runs, from the runs' statistics.
#include "shell/sweep/sweep_plot.h"

#include <algorithm>
#include <map>

#include "shell/sweep/csv_text.h"
#include "shell/sweep/run_folder.h"

namespace {

struct population_at {
    double sum = 0, low = 0, high = 0;
    std::size_t count = 0;
};

std::uint64_t number(const std::vector<std::string>& fields, int column) {
    return column >= 0 && static_cast<std::size_t>(column) < fields.size()
               ? std::strtoull(fields[static_cast<std::size_t>(column)].c_str(), nullptr, 10)
               : 0;
}

sweep_curve curve_of(const std::string& label, const std::vector<const run_rows*>& runs, const std::string& header) {
    const int cycle = table_column(header, "cycle"), beings = table_column(header, "beings");
    const int births = table_column(header, "births"), deaths = table_column(header, "deaths");
    sweep_curve curve;
    curve.label = label;
    curve.runs = runs.size();
    std::map<std::uint64_t, population_at> at;
    std::vector<std::vector<chart_rate_span>> spans;
    for (const run_rows* run : runs) {
        std::vector<stats_row> rows;
        for (const std::string& line : run->lines) {
            const std::vector<std::string> f = csv_split(line);
            const std::uint64_t c = number(f, cycle);
            const double b = static_cast<double>(number(f, beings));
            population_at& p = at[c];
            p.low = p.count ? std::min(p.low, b) : b;
            p.high = p.count ? std::max(p.high, b) : b;
            p.sum += b;
            ++p.count;
            stats_row row{};
            row.cycle = c;
            row.day = static_cast<std::uint32_t>(c / 1440);
            row.minute = static_cast<std::uint32_t>(c % 1440);
            row.births = number(f, births);
            row.deaths = number(f, deaths);
            rows.push_back(row);
        }
        spans.push_back(chart_rates(rows));
    }
    for (const auto& [c, p] : at) {
        curve.day.push_back(c / 1440.0);
        curve.mean.push_back(p.sum / p.count);
        curve.low.push_back(p.low);
        curve.high.push_back(p.high);
    }
    // The spans the runs share (runs cut at an extinction have fewer).
    std::size_t shared = spans.empty() ? 0 : spans.front().size();
    for (const auto& s : spans) shared = std::min(shared, s.size());
    for (std::size_t i = 0; i < shared; ++i) {
        chart_rate_span mean{spans.front()[i].from_day, spans.front()[i].to_day, 0, 0};
        for (const auto& s : spans) {
            mean.births += s[i].births / spans.size();
            mean.deaths += s[i].deaths / spans.size();
        }
        curve.rates.push_back(mean);
    }
    return curve;
}

std::vector<std::string> values_of(const experiment& e, const std::string& by) {
    std::vector<std::string> values;
    if (by == "seed")
        for (auto s : e.seeds) values.push_back(std::to_string(s));
    if (by == "world") values = e.worlds;
    if (by == "script") values = e.scripts;
    if (by == "cycles")
        for (auto c : e.cycles) values.push_back(std::to_string(c));
    return values;
}

}  // namespace

std::string sweep_plot_default_by(const experiment& e) {
    for (const char* name : {"world", "script", "cycles"})
        if (experiment_value_count(e, name) > 1) return name;
    return {};
}

std::vector<sweep_curve> sweep_plot_curves(const experiment& e, const collected& c, const std::string& by) {
    std::vector<sweep_curve> curves;
    if (by.empty()) {
        std::vector<const run_rows*> all;
        for (const run_rows& r : c.runs) all.push_back(&r);
        curves.push_back(curve_of("all runs", all, c.header));
        return curves;
    }
    for (const std::string& value : values_of(e, by)) {
        std::vector<const run_rows*> group;
        for (const run_rows& r : c.runs)
            if (experiment_value(e.runs[r.index], by) == value) group.push_back(&r);
        if (!group.empty()) curves.push_back(curve_of(by + " " + value, group, c.header));
    }
    return curves;
}

bool sweep_plot_write(const experiment& e, const collected& c, const std::string& by, const std::string& path,
                      std::string& error) {
    const std::string grouping = by.empty() ? sweep_plot_default_by(e) : by;
    const std::vector<sweep_curve> curves = sweep_plot_curves(e, c, grouping);
    if (curves.empty() || curves.front().day.empty()) {
        error = "no runs with statistics to draw";
        return false;
    }
    const std::string title = "Tarvolen experiment " + e.name + ": " + std::to_string(c.runs.size()) + " runs" +
                              (grouping.empty() ? "" : ", by " + grouping);
    std::vector<std::uint8_t> bytes;
    if (!sweep_chart_encode(curves, title, bytes, error)) return false;
    return file_put(path, std::string(bytes.begin(), bytes.end()), error);
}
