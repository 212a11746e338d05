// The charts' layouts, which every platform draws: the panels' marks, the
// curves through every row inside their panel's clip, the legends set from
// the platform's text widths, a single row as a dot, no rows as nothing; and
// the chart across runs, whose ranges are see-through areas and whose deaths
// are dashed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/chart/chart_layout.h"
#include "shell/chart/stats_chart.h"
#include "shell/chart/sweep_chart.h"

namespace {

// Every letter 7 pixels wide at any size.
double seven_a_letter(void*, const char* text, double) { return 7.0 * std::char_traits<char>::length(text); }
constexpr chart_measure measure{seven_a_letter, nullptr};

std::vector<stats_row> rows_of(std::uint32_t count, std::uint32_t beings) {
    std::vector<stats_row> rows;
    for (std::uint32_t i = 0; i < count; ++i) {
        stats_row row{};
        row.cycle = 60u * i;
        row.day = 10 + row.cycle / 1440;
        row.minute = row.cycle % 1440;
        row.beings = beings - i % 3;
        row.energy_sum = 3000ull * row.beings;
        rows.push_back(row);
    }
    return rows;
}

std::vector<const chart_item*> items_of(const chart_layout& layout, chart_shape shape) {
    std::vector<const chart_item*> found;
    for (const chart_item& item : layout.items)
        if (item.shape == shape) found.push_back(&item);
    return found;
}

const chart_text* text_named(const chart_layout& layout, const std::string& words) {
    for (const chart_text& t : layout.texts)
        if (t.text == words) return &t;
    return nullptr;
}

TEST(ChartLayout, PanelsMarksAndLabels) {
    chart_layout layout;
    chart_lay_out(layout, chart_width, chart_height, rows_of(49, 37), "title", measure);
    ASSERT_FALSE(layout.items.empty());
    EXPECT_EQ(layout.items.front().shape, chart_shape::fill);  // white behind everything
    EXPECT_EQ(layout.items.front().box.width, chart_width);
    // The upper panel counts beings 0 to 40 in fives, the lower the energy 0 to 4000.
    for (const char* mark : {"0", "5", "20", "40", "1000", "4000", "title", "day", "energy"})
        EXPECT_NE(text_named(layout, mark), nullptr) << mark;
    EXPECT_EQ(text_named(layout, "45"), nullptr);
    // The two panels' frames lie on whole pixels' middles, 852 wide.
    const auto frames = items_of(layout, chart_shape::frame);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->box.left, 84.5);
    EXPECT_EQ(frames[0]->box.top, 60.5);
    EXPECT_EQ(frames[0]->box.width, 851);
    EXPECT_EQ(frames[0]->box.top + frames[0]->box.height + 0.5 + 76, frames[1]->box.top - 0.5);
    // The y label reads upwards, beside the panel's middle.
    const chart_text* label = text_named(layout, "beings; beings per day");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->upright);
    EXPECT_EQ(label->y, 60 + 320 / 2);
}

TEST(ChartLayout, CurvesGoThroughEveryRowInsideTheirPanel) {
    chart_layout layout;
    const auto rows = rows_of(49, 37);
    chart_lay_out(layout, chart_width, chart_height, rows, "title", measure);
    ASSERT_EQ(layout.clips.size(), 2u);
    std::vector<const chart_item*> curves;
    for (const chart_item* line : items_of(layout, chart_shape::line))
        if (line->round_caps) curves.push_back(line);
    ASSERT_EQ(curves.size(), 2u);  // the population and the mean energy
    for (const chart_item* curve : curves) {
        ASSERT_GE(curve->clip, 0);
        EXPECT_EQ(curve->count, rows.size());
        const chart_box& clip = layout.clips[static_cast<std::size_t>(curve->clip)];
        for (std::uint32_t i = 0; i < curve->count; ++i) {
            const chart_point& p = layout.points[curve->first + i];
            EXPECT_GE(p.x, clip.left);
            EXPECT_LE(p.x, clip.left + clip.width);
            EXPECT_GT(p.y, clip.top);  // the scale's top lies above the greatest value
            EXPECT_LE(p.y, clip.top + clip.height);
        }
    }
    // The first row at the day axis's start, later rows further right.
    const chart_point* population = &layout.points[curves[0]->first];
    EXPECT_EQ(population[0].x, 84);
    EXPECT_LT(population[0].x, population[1].x);
    // 37 beings and 36 beings: a step of 320 / 40 pixels.
    EXPECT_DOUBLE_EQ(population[1].y - population[0].y, 8);
}

TEST(ChartLayout, LegendsAreSetFromTheTextWidths) {
    chart_layout layout;
    chart_lay_out(layout, chart_width, chart_height, rows_of(5, 20), "title", measure);
    // From the panel's right end leftwards: each text, its swatch 28 to 6
    // pixels before it, 18 pixels to the next text.
    const double right = 84 + 852;
    const chart_text* deaths = text_named(layout, "deaths per day");
    const chart_text* births = text_named(layout, "births per day");
    const chart_text* population = text_named(layout, "population");
    ASSERT_TRUE(deaths && births && population);
    EXPECT_EQ(deaths->x, right - 7 * 14);
    EXPECT_EQ(births->x, deaths->x - 46 - 7 * 14);
    EXPECT_EQ(population->x, births->x - 46 - 7 * 10);
    EXPECT_EQ(deaths->y, 60 - 11);
    const auto it = std::find_if(layout.items.begin(), layout.items.end(), [&](const chart_item& item) {
        return item.shape == chart_shape::text && &layout.texts[item.text] == deaths;
    });
    ASSERT_NE(it + 1, layout.items.end());
    const chart_item& swatch = *(it + 1);
    ASSERT_EQ(swatch.shape, chart_shape::line);
    EXPECT_EQ(layout.points[swatch.first].x, deaths->x - 28);
    EXPECT_EQ(layout.points[swatch.first + 1].x, deaths->x - 6);
    EXPECT_EQ(swatch.clip, -1);  // above the panel, outside its clip
}

TEST(ChartLayout, OneRowIsADotAndNoRowsAreNothing) {
    chart_layout layout;
    chart_lay_out(layout, 400, 300, rows_of(1, 12), "title", measure);
    std::size_t dots = 0;
    for (const chart_item* line : items_of(layout, chart_shape::line)) dots += line->round_caps && line->count == 1;
    EXPECT_EQ(dots, 2u);
    // A single row has no span of births and deaths: no step lines at all.
    for (const chart_item* line : items_of(layout, chart_shape::line)) EXPECT_GT(line->count, 0u);
    chart_lay_out(layout, 400, 300, {}, "title", measure);
    EXPECT_TRUE(layout.items.empty());
    EXPECT_TRUE(layout.texts.empty());
}

TEST(SweepChartLayout, RangesAreAreasAndDeathsAreDashed) {
    std::vector<sweep_curve> curves(2);
    for (std::size_t k = 0; k < curves.size(); ++k) {
        curves[k].label = "seed " + std::to_string(k + 1);
        curves[k].runs = 3;
        for (int i = 0; i < 5; ++i) {
            curves[k].day.push_back(i);
            curves[k].mean.push_back(20 + i);
            curves[k].low.push_back(18 + i);
            curves[k].high.push_back(23 + i);
        }
        curves[k].rates = {{0, 2, 4, 1}, {2, 4, 3, 2}};
    }
    chart_layout layout;
    sweep_chart_lay_out(layout, curves, "title", measure);
    const auto areas = items_of(layout, chart_shape::area);
    ASSERT_EQ(areas.size(), curves.size());
    for (const chart_item* band : areas) {
        EXPECT_EQ(band->count, 2 * curves[0].day.size());  // the greatest values forwards, the least back
        EXPECT_GT(band->opacity, 0);
        EXPECT_LT(band->opacity, 1);
        EXPECT_EQ(band->clip, 0);
        // Forwards along the top of the range, back along its bottom, below it on screen.
        const chart_point* p = &layout.points[band->first];
        EXPECT_LT(p[0].x, p[1].x);
        EXPECT_LT(p[0].y, p[band->count - 1].y);
    }
    std::size_t dashed = 0, solid_steps = 0;
    for (const chart_item* line : items_of(layout, chart_shape::line)) {
        if (line->clip != 1) continue;
        ++(line->dash_on > 0 ? dashed : solid_steps);
    }
    EXPECT_EQ(dashed, curves.size());
    EXPECT_EQ(solid_steps, curves.size());
    EXPECT_NE(text_named(layout, "seed 2 (3)"), nullptr);
}

}  // namespace
