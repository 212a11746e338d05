// The frame driver on a real world: initialisation, the buffers' places, the
// paused and weather flags, the error lines, the about screen, and a golden
// picture of both buffers after a few hundred frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"

#include "beings/brain.h"
#include "core/error_list.h"
#include "files/sim_file.h"
#include "interface/font.h"
#include "interface/frame.h"
#include "interface/interface_state.h"
#include "interface/palette.h"
#include "land/weather.h"
#ifdef TARVOLEN_HAVE_PNG
#include "png_file.h"
#endif

// The engine's allocations are counted while counting is on, so a test can
// show that a stretch of code takes no memory.
namespace {
bool counting = false;
std::size_t allocations = 0;

void* counted_allocate(std::size_t bytes) {
    if (counting) ++allocations;
    return std::malloc(bytes);
}
void counted_release(void* block) { std::free(block); }
const engine_allocator counted{counted_allocate, counted_release};

// A first start of a world from seed, in a fresh arena.
sim_group& started_world(std::uint32_t seed) {
    arena_release();
    interface_state_get() = interface_state{0, brain_tilt_start, 0, 1};
    EXPECT_NE(interface_init(2, seed), nullptr);
    return sim_group_get();
}

std::vector<std::uint8_t> copy_of(const std::uint8_t* p, std::size_t n) { return {p, p + n}; }

std::vector<std::uint8_t> terrain_now() { return copy_of(screen_buffer(0), terrain_buffer_bytes); }
std::vector<std::uint8_t> map_now() { return copy_of(screen_buffer(1), map_buffer_bytes); }

TEST(Frame, InitAndTheBuffersPlaces) {
    started_world(1234);
    std::uint8_t* arena = sim_arena();
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(sim_group_get().screen_base, arena);
    EXPECT_EQ(screen_buffer(0), arena);
    EXPECT_EQ(screen_buffer(1), arena + 0x40000);
    EXPECT_EQ(screen_buffer(2), nullptr);
    EXPECT_EQ(screen_buffer(-1), nullptr);
    EXPECT_EQ(sim_group_get().selected_being, 0);
    // A new world clears the error list and keeps the arena.
    error_add("old");
    EXPECT_EQ(interface_init(1, 99), arena);
    EXPECT_EQ(error_list_get().error_count, 0);
}

TEST(Frame, PausedRedrawsWithoutACycle) {
    sim_group& g = started_world(77);
    const std::uint16_t minute = g.land->time;
    std::memset(screen_buffer(0), 9, terrain_buffer_bytes + map_buffer_bytes);
    interface_frame(1, 1, 5000);
    EXPECT_EQ(g.clock_ticks, 5000u);
    EXPECT_EQ(g.land->time, minute);
    for (std::uint32_t i = 0; i < map_buffer_bytes; ++i)
        ASSERT_TRUE(screen_buffer(1)[i] == g.land->topography[i] || screen_buffer(1)[i] >= overlay_colour) << i;
    std::size_t nines = 0;
    for (auto b : terrain_now()) nines += b == 9;
    EXPECT_LT(nines, 1000u);  // the terrain view repainted the buffer
    interface_frame(1, 0, 5001);
    EXPECT_EQ(g.land->time, minute + 1);
    interface_frame(1, 2, 5002);  // only 1 pauses
    EXPECT_EQ(g.land->time, minute + 2);
}

TEST(Frame, WeatherOverlayOnlyWithFlagOne) {
    sim_group& g = started_world(4242);
    for (int wx = 0; wx < 128; ++wx)
        for (int wy = 0; wy < 128; ++wy) g.weather[256 * wx + 2 * wy] = (wx + wy) % 3 == 0 ? 200000 : 0;
    std::size_t dots[3];
    for (std::uint8_t flag : {0, 1, 2}) {
        interface_frame(flag, 1, 100);
        std::size_t n = 0;
        for (int wy = 0; wy < 128; ++wy)
            for (int wx = 0; wx < 128; ++wx) {
                const bool cloudy = weather_pressure(g.weather, wx, wy) > 32768;
                n += cloudy && screen_buffer(1)[(2 * wx + 1) + 256 * (2 * wy + 1)] == overlay_colour;
            }
        dots[flag] = n;
    }
    EXPECT_EQ(dots[0], 0u);
    EXPECT_GT(dots[1], 4000u);
    EXPECT_EQ(dots[2], 0u);
}

std::vector<std::uint8_t> text_picture(const std::vector<std::pair<std::string, int>>& lines) {
    std::vector<std::uint8_t> out(terrain_buffer_bytes, 0);
    for (const auto& [text, row] : lines) draw_text(text.c_str(), 8, row, point_visitor{plot_ink, out.data()});
    return out;
}

TEST(Frame, ErrorLines) {
    sim_group& g = started_world(5);
    std::uint8_t* screen = screen_buffer(0);
    for (int k = 0; k < 3; ++k) error_add(("Error number " + std::to_string(k)).c_str());
    std::memset(screen, 0, terrain_buffer_bytes);
    draw_errors(g);
    EXPECT_EQ(terrain_now(), text_picture({{"Error number 0", 74}, {"Error number 1", 86}, {"Error number 2", 98}}));

    // A clearing and one new error: exactly one line, whatever the old slots hold.
    error_add(nullptr);
    error_add("Fresh");
    std::memset(screen, 0, terrain_buffer_bytes);
    draw_errors(g);
    EXPECT_EQ(terrain_now(), text_picture({{"Fresh", 74}}));

    error_add(nullptr);
    std::memset(screen, 0, terrain_buffer_bytes);
    draw_errors(g);
    EXPECT_EQ(terrain_now(), text_picture({}));

    std::vector<std::pair<std::string, int>> full;
    for (int k = 0; k < 19; ++k) error_add(("Line " + std::to_string(k)).c_str());
    for (int k = 0; k < 18; ++k) full.push_back({"Line " + std::to_string(k), 74 + 12 * k});
    full.push_back({" ** Maximum errors reached **", 290});
    std::memset(screen, 0, terrain_buffer_bytes);
    draw_errors(g);
    EXPECT_EQ(terrain_now(), text_picture(full));
    error_add(nullptr);
}

TEST(Frame, ErrorLinesHideTheBrainView) {
    sim_group& g = started_world(6);
    interface_frame(1, 1, 10);
    const std::uint8_t spin = interface_state_get().brain_spin;
    EXPECT_EQ(spin, 2);
    error_add("Stop");
    interface_frame(1, 1, 11);
    EXPECT_EQ(interface_state_get().brain_spin, spin);
    (void)g;
    error_add(nullptr);
}

// Hiding the brain view stops the cube turning and leaves the rest of the
// frame as it was; showing it again draws it again.
TEST(Frame, HiddenBrainViewIsNotDrawn) {
    started_world(6);
    interface_frame(1, 1, 10);
    const std::vector<std::uint8_t> shown = terrain_now();
    interface_state_get().brain_shown = 0;
    interface_frame(1, 1, 10);
    EXPECT_EQ(interface_state_get().brain_spin, 2);
    const std::vector<std::uint8_t> hidden = terrain_now();
    EXPECT_NE(hidden, shown);
    interface_state_get().brain_shown = 1;
    interface_frame(1, 1, 10);
    EXPECT_EQ(interface_state_get().brain_spin, 4);
}

// A world read from a file without beings keeps the selection 0 until its
// first cycle: slot 0 then holds no being, and the frame draws exactly what
// it draws with no selection, whatever the slot's stale record and brain.
TEST(Frame, NoViewOfASlotWithoutABeing) {
    sim_group& g = started_world(12);
    std::string file = "sim{sig=21590;ver=0;};";
    ASSERT_EQ(sim_file_read(g, reinterpret_cast<std::uint8_t*>(file.data()), static_cast<std::uint32_t>(file.size())), 0);
    ASSERT_NE(interface_init(0, 0), nullptr);
    ASSERT_EQ(g.number_beings, 0u);
    ASSERT_EQ(g.selected_being, 0);
    // The slot still holds the founder that lived there, with a brain.
    ASSERT_NE(g.beings[0].location_x | g.beings[0].location_y, 0);
    for (std::uint32_t i = 0; i < brain_bytes; i += 7) brain_cell_set(g, g.beings[0].brain, i, 0xE5);

    draw_frame(g, 1);
    const std::vector<std::uint8_t> terrain = terrain_now(), map = map_now();
    const std::uint8_t spin = interface_state_get().brain_spin;
    g.selected_being = -1;
    draw_frame(g, 1);
    EXPECT_EQ(terrain_now(), terrain);
    EXPECT_EQ(map_now(), map);
    EXPECT_EQ(interface_state_get().brain_spin, spin);  // no brain view turned
    // The terrain view of nobody is black; only the meters' frame is drawn on it.
    std::size_t lit = 0;
    for (std::uint8_t p : terrain) lit += p != 0;
    EXPECT_LT(lit, 2000u);
}

// The warnings of a file read only in part stay in the list through the
// set-up of its world (mode 0) and are drawn over the terrain view; a new
// world (mode 1) clears them.
TEST(Frame, WarningsOfACutFileAreShown) {
    sim_group& g = started_world(13);
    std::string file = "sim{sig=21590;ver=0;};bng{loc=5,6;};bng{loc=7,";
    error_add(nullptr);
    ASSERT_EQ(sim_file_read(g, reinterpret_cast<std::uint8_t*>(file.data()), static_cast<std::uint32_t>(file.size())), -1);
    file = "sim{sig=21590;ver=0;};bng{loc=5,6;};bng{loc=7,8;";
    error_add(nullptr);
    error_add("an older line");
    ASSERT_EQ(sim_file_read(g, reinterpret_cast<std::uint8_t*>(file.data()), static_cast<std::uint32_t>(file.size())), 0);
    ASSERT_NE(interface_init(0, 0), nullptr);
    ASSERT_EQ(error_list_get().error_count, 2);
    EXPECT_STREQ(error_list_get().error_lines[0], "File ends inside bng{ section");
    EXPECT_STREQ(error_list_get().error_lines[1], "Apes read: 1 (cut one lost)");
    interface_frame(1, 1, 1);
    std::vector<std::uint8_t> lines = text_picture({{"File ends inside bng{ section", 74}, {"Apes read: 1 (cut one lost)", 86}});
    const std::vector<std::uint8_t> terrain = terrain_now();
    std::size_t covered = 0, ink = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == 0) continue;
        ++ink;
        covered += terrain[i] == lines[i];
    }
    EXPECT_EQ(covered, ink);
    EXPECT_NE(interface_init(1, 5), nullptr);
    EXPECT_EQ(error_list_get().error_count, 0);
}

TEST(Frame, AboutScreen) {
    started_world(8);
    interface_frame(1, 1, 1);
    const auto terrain_before = terrain_now();
    const auto map_before = map_now();
    const std::uint8_t spin = interface_state_get().brain_spin;
    about_screen("Linux", "Test Interface");
    EXPECT_EQ(interface_state_get().about_shown, 1);
    const auto about = terrain_now();
    // The square is cleared but for the texts; the title line is ours.
    std::vector<std::uint8_t> title(terrain_buffer_bytes, 0);
    draw_text("the Tarvolen Simulation ", 136, 152, point_visitor{plot_ink, title.data()});
    draw_text("Version " TARVOLEN_VERSION "  22 Dec 2026", 168, 164, point_visitor{plot_ink, title.data()});
    draw_text("Linux", 136, 188, point_visitor{plot_ink, title.data()});
    for (int y = 128; y < 200; ++y)
        for (int x = 128; x < 384; ++x) ASSERT_EQ(about[x + 512 * y], title[x + 512 * y]) << x << "," << y;
    for (int y = 128; y < 384; ++y)
        for (int x = 128; x < 384; ++x) ASSERT_TRUE(about[x + 512 * y] == 0 || about[x + 512 * y] == ink_colour);
    // Outside the square the last frame stays.
    for (int x = 0; x < 128; ++x) ASSERT_EQ(about[x + 512 * 300], terrain_before[x + 512 * 300]);

    // Frames draw nothing while it is up.
    interface_frame(1, 1, 2);
    EXPECT_EQ(terrain_now(), about);
    EXPECT_EQ(map_now(), map_before);
    EXPECT_EQ(interface_state_get().brain_spin, spin);

    // A second request hides it; the next frame draws as if it never was.
    about_screen("Linux", "Test Interface");
    EXPECT_EQ(interface_state_get().about_shown, 0);
    interface_state_get().brain_spin = static_cast<std::uint8_t>(spin - 2);
    interface_frame(1, 1, 1);
    EXPECT_EQ(terrain_now(), terrain_before);
    EXPECT_EQ(map_now(), map_before);

    // The simulation itself still advances under the about screen.
    about_screen("Linux", "Test Interface");
    const std::uint16_t minute = sim_group_get().land->time;
    interface_frame(1, 0, 4);
    EXPECT_EQ(sim_group_get().land->time, minute + 1);
    EXPECT_EQ(terrain_now(), about);
    about_screen(nullptr, nullptr);
}

TEST(Frame, AboutLinesFromTheShellStayInsideTheSquare) {
    started_world(9);
    interface_frame(1, 1, 1);
    const auto before = terrain_now();
    const std::string long_line(5000, 'W');
    about_screen(long_line.c_str(), nullptr);
    const auto about = terrain_now();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            if (x >= 128 && x < 384 && y >= 128 && y < 384) continue;
            ASSERT_EQ(about[x + 512 * y], before[x + 512 * y]) << x << "," << y;
        }
    about_screen(nullptr, nullptr);
}

TEST(Frame, AFrameAllocatesNothing) {
    sim_group& g = started_world(31337);
    interface_frame(1, 0, 1);
    error_add("A line to draw");
    engine_alloc_set(&counted);
    counting = true;
    allocations = 0;
    for (std::uint32_t k = 2; k < 40; ++k) {
        draw_frame(g, 1);
        error_add(nullptr);
        draw_frame(g, 1);  // with the brain view this time
        error_add("A line to draw");
    }
    about_screen("Linux", "Test Interface");
    draw_frame(g, 1);
    about_screen(nullptr, nullptr);
    counting = false;
    engine_alloc_set(nullptr);
    EXPECT_EQ(allocations, 0u);
    error_add(nullptr);
}

// The golden pictures: a world from seed 2026 after 300 frames, with the time
// of frame k being k sixtieths of a second. They hold the whole system's
// result (land, weather, beings, brains and every view), so any change of it
// shows here. When a change is meant, run this test once with
// TARVOLEN_UPDATE_GOLDEN=1 to rewrite them, and look at the new pictures
// before committing them.
TEST(Frame, GoldenPictures) {
#ifndef TARVOLEN_HAVE_PNG
    GTEST_SKIP() << "built without libpng";
#else
    started_world(2026);
    for (std::uint32_t k = 1; k <= 300; ++k) interface_frame(1, 0, k);
    const std::string dir = std::string(TARVOLEN_TEST_DATA) + "/interface/";
    if (std::getenv("TARVOLEN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(png_write_indexed(dir + "terrain_2026_300.png", screen_buffer(0), 512, 512));
        ASSERT_TRUE(png_write_indexed(dir + "map_2026_300.png", screen_buffer(1), 256, 256));
    }
    const struct {
        const char* file;
        const std::uint8_t* buffer;
        std::uint32_t size;
    } pictures[] = {{"terrain_2026_300.png", screen_buffer(0), 512}, {"map_2026_300.png", screen_buffer(1), 256}};
    for (const auto& p : pictures) {
        const indexed_picture golden = png_read_indexed(dir + p.file);
        ASSERT_EQ(golden.width, p.size) << p.file;
        ASSERT_EQ(golden.height, p.size) << p.file;
        std::size_t differ = 0;
        for (std::size_t i = 0; i < golden.pixels.size(); ++i) differ += golden.pixels[i] != p.buffer[i];
        EXPECT_EQ(differ, 0u) << p.file;
    }
#endif
}

}  // namespace
