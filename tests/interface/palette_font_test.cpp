// The landscape palette, the two plotters, the buffer clear and the vector font.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "interface/font.h"
#include "interface/palette.h"

namespace {

// One expected palette entry: its index and the full 16-bit value of each channel, so a rounding
// error in the low byte fails too.
struct palette_case {
    int index;
    std::uint16_t red, green, blue;
};

TEST(Palette, EntriesAtKeysBetweenThemAndReserved) {
    // 256 entries of three channels, stored interleaved: entry 109 has its red at 327, green at
    // 328 and blue at 329.
    std::array<std::uint16_t, 768> pal{};
    landscape_palette(pal.data());
    const palette_case cases[] = {
        {0, 0, 0, 0},
        {1, 100, 163, 280},
        {109, 10950, 17826, 30559},
        {110, 11051, 17990, 30840},
        {126, 40177, 56283, 55083},
        {127, 52856, 60909, 58253},
        {128, 65535, 65535, 61423},
        {129, 60170, 62772, 56283},
        {137, 22235, 42700, 19960},
        {191, 4911, 6724, 4640},
        {251, 64507, 64681, 64463},
        {252, 0xCCCC, 0xCCCC, 0xCCCC},
        {253, 0xEEFF, 0xEEFF, 0},
        {254, 0xB33F, 0, 0},
        {255, 0xEEFF, 0, 0},  // red, not the white of the last key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(pal[3 * c.index], c.red);
        EXPECT_EQ(pal[3 * c.index + 1], c.green);
        EXPECT_EQ(pal[3 * c.index + 2], c.blue);
    }
}

// Both buffers start at 7, neither 0 nor a colour under test, so a stray write of either kind
// would show. The 0 each plotter returns tells a line walk to carry on.
TEST(Plotters, WriteOneByteEach) {
    std::vector<std::uint8_t> terrain(terrain_buffer_bytes, 7);
    EXPECT_EQ(plot_ink(3, 2, terrain.data()), 0);
    // Rows are 512 bytes wide, so (3, 2) is byte 3 + 512 * 2 = 1027. ASSERT stops at the first
    // wrong byte instead of reporting thousands.
    for (std::size_t i = 0; i < terrain.size(); ++i) ASSERT_EQ(terrain[i], i == 1027 ? ink_colour : 7) << i;

    std::vector<std::uint8_t> map(map_buffer_bytes, 7);
    map_pen pen{map.data(), unseen_colour};
    EXPECT_EQ(plot_map(255, 255, &pen), 0);
    // The map has 256 bytes a row: 255 + 256 * 255 = 65535, its far corner.
    for (std::size_t i = 0; i < map.size(); ++i) ASSERT_EQ(map[i], i == 65535 ? unseen_colour : 7) << i;
}

TEST(Plotters, LineWalkRunsToTheEnd) {
    std::vector<std::uint8_t> terrain(terrain_buffer_bytes, 0);
    // The third and fourth arguments are distances, not an end point: 5 steps along x from 10 plot
    // six pixels, 10 to 15, both ends included. False means that no visit asked to stop.
    EXPECT_FALSE(line_walk(10, 20, 5, 0, point_visitor{plot_ink, terrain.data()}));
    for (int x = 10; x <= 15; ++x) EXPECT_EQ(terrain[x + 512 * 20], ink_colour);
}

// The byte count is rounded down to a multiple of 4: 6 clears one word and leaves bytes 4 and 5
// alone, and 3 clears nothing.
TEST(ClearBuffer, WholeWordsOnly) {
    std::array<std::uint8_t, 12> area;
    area.fill(9);
    clear_buffer(area.data(), 6);
    const std::array<std::uint8_t, 12> after_six = {0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(area, after_six);
    area.fill(9);
    clear_buffer(area.data(), 3);
    EXPECT_EQ(area[0], 9);
}

using pixel = std::pair<int, int>;

// Collects the plotted points in call order, repeats included. The visitor holds a bare pointer to
// the recorder, so the recorder must stay in place and outlive the drawing.
struct recorder {
    std::vector<pixel> points;
    static std::uint8_t visit(std::int32_t x, std::int32_t y, void* self) {
        static_cast<recorder*>(self)->points.emplace_back(x, y);
        return 1;  // a stop request must not stop drawing
    }
    point_visitor visitor() { return {visit, this}; }
};

std::vector<pixel> drawn(const char* text, int x = 0, int y = 0) {
    recorder r;
    draw_text(text, x, y, r.visitor());
    return r.points;
}

// Drops order and repeats, so a pixel shared by two strokes counts once; use drawn() where the
// plotting order matters.
std::set<pixel> lit(const char* text) {
    const auto p = drawn(text);
    return {p.begin(), p.end()};
}

TEST(Font, PixelCounts) {
    const struct {
        const char* text;
        std::size_t distinct;
    } cases[] = {{"", 0}, {"   ", 0}, {"A", 21}, {"0", 22}, {".", 1}, {":", 2}, {"1", 6}, {"-", 4}, {"*", 18}};
    for (const auto& c : cases) EXPECT_EQ(lit(c.text).size(), c.distinct) << '"' << c.text << '"';
    EXPECT_EQ(lit("."), (std::set<pixel>{{3, 8}}));
    EXPECT_EQ(lit(":"), (std::set<pixel>{{3, 2}, {3, 8}}));
    // "A": top bar, the four side strokes and both halves of the middle bar.
    std::set<pixel> a;
    for (int c = 1; c <= 5; ++c) a.insert({c, 0});
    // Rows 0, 4 and 8 are missing because the side strokes stop short of the bars. That gives 5 +
    // 12 + 4 = 21 pixels, the count expected for "A" above.
    for (int r : {1, 2, 3, 5, 6, 7}) {
        a.insert({0, r});
        a.insert({6, r});
    }
    // Column 3 stays dark: the two halves of the middle bar do not meet.
    for (int c : {1, 2, 4, 5}) a.insert({c, 4});
    EXPECT_EQ(lit("A"), a);
}

TEST(Font, StrokeOrderAndCellAdvance) {
    // "7" is the top bar, the upper and the lower right strokes, bits 13, 12, 11.
    const std::vector<pixel> seven = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 3},
                                      {6, 2}, {6, 1}, {6, 5}, {6, 6}, {6, 7}};
    std::vector<pixel> moved;
    // Each cell is 8 pixels wide, so two leading spaces shift the glyph by 16 on top of the
    // starting x of 100.
    for (auto [x, y] : seven) moved.emplace_back(x + 100 + 16, y + 50);
    EXPECT_EQ(drawn("7", 0, 0), seven);
    EXPECT_EQ(drawn("  7", 100, 50), moved);
    // "!" plots the bottom dot first, then the upper centre stroke.
    EXPECT_EQ(drawn("!"), (std::vector<pixel>{{3, 8}, {3, 1}, {3, 2}, {3, 3}}));
}

TEST(Font, CaseControlCodesAndHighBytes) {
    EXPECT_EQ(drawn("ab"), drawn("AB"));
    EXPECT_EQ(drawn("hello world"), drawn("HELLO WORLD"));
    // A control code ends the text: the B after the tab is not drawn, nor is a blank cell left for
    // it.
    EXPECT_EQ(drawn("A\tB"), drawn("A"));
    EXPECT_EQ(drawn("A\nB"), drawn("A"));
    // A code of 128 or more is a blank cell: the next character still advances.
    EXPECT_EQ(drawn("\xC8" "A"), drawn(" A"));
    EXPECT_EQ(drawn("\x80\xFF"), std::vector<pixel>{});
}

TEST(Font, MappingAndSharedMasks) {
    const struct {
        char c;
        std::uint8_t glyph;
    } cases[] = {{'0', 1}, {'9', 10},  {'-', 11}, {'A', 12}, {'Z', 37}, {'a', 12}, {'z', 37}, {'*', 38},
                 {'/', 47}, {':', 48}, {'?', 51}, {'[', 52}, {'`', 56}, {'{', 57}, {'}', 59}, {' ', 0},
                 {'#', 0},  {'@', 0},  {'^', 0},  {'~', 0},  {'<', 0},  {'"', 41}, {'\\', 53}, {'|', 58}};
    // The table starts at code 32, so '0' (48) is read from slot 16. Glyph 0 is the blank one,
    // shared by the space and characters without a picture.
    for (const auto& c : cases) EXPECT_EQ(glyph_index[static_cast<unsigned>(c.c) - 32], c.glyph) << c.c;
    EXPECT_EQ(glyph_index[127 - 32], 0);
    // These pairs are compared as sets, so only the shape has to agree, not the order of strokes.
    EXPECT_EQ(lit("0"), lit("O"));
    EXPECT_EQ(lit("5"), lit("S"));
    EXPECT_EQ(lit("C"), lit("["));
}

TEST(Font, NoGlyphLightsTheEmptyPixels) {
    // The four corners of the 7 by 9 glyph area, and the ends and centre of its middle row, which
    // the strokes leave free.
    const std::set<pixel> never = {{0, 0}, {6, 0}, {0, 8}, {6, 8}, {0, 4}, {3, 4}, {6, 4}};
    for (int c = 32; c < 128; ++c) {
        const char text[2] = {static_cast<char>(c), 0};
        for (const pixel& p : lit(text)) {
            EXPECT_EQ(never.count(p), 0u) << "code " << c;
            // Staying within columns 0 to 6 keeps column 7 of the 8-pixel cell empty as the gap
            // before the next character.
            EXPECT_TRUE(p.first >= 0 && p.first <= 6 && p.second >= 0 && p.second <= 8) << "code " << c;
        }
    }
}

}  // namespace
