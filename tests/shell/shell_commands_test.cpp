// The shell's menu table, start-up state, command dispatch with its flags and
// check marks, the visibility items, keys, pointer and the frame step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/common/menu_table.h"
#include "shell_fakes.h"

namespace {

using fake::call;

// The menu as the user must see it: pop-up, id and label of every entry in
// order, separators as id 0 with no label.
TEST(MenuTable, PopupsItemsAndOrder) {
    struct row {
        int popup;
        std::uint16_t id;
        const char* label;
    };
    const row expected[] = {
        {0, 40101, "&New"}, {0, 0, nullptr}, {0, 40102, "&Open..."}, {0, 40103, "Open Script..."},
        {0, 0, nullptr}, {0, 40104, "&Close"}, {0, 0, nullptr}, {0, 40105, "&Save"},
        {0, 40106, "Save &As..."}, {0, 0, nullptr}, {0, 40107, "E&xit"},
        {1, 40256, "&Undo"}, {1, 0, nullptr}, {1, 40257, "Cu&t"}, {1, 40258, "&Copy"},
        {1, 40259, "&Paste"}, {1, 40260, "C&lear"},
        {2, 40017, "&Pause"}, {2, 40018, "&Timed"}, {2, 0, nullptr}, {2, 40019, "P&revious Ape"},
        {2, 40020, "&Next Ape"}, {2, 0, nullptr}, {2, 40021, "Hide Meters"}, {2, 40022, "Hide Brain"},
        {2, 40023, "Hide Terrain"}, {2, 40024, "Hide Map"}, {2, 0, nullptr}, {2, 40025, "No &Weather"},
        {2, 0, nullptr}, {2, 40026, "Pop&ulation"},
        {2, 0, nullptr}, {2, 40027, "As &Fast as It Goes"}, {2, 40028, "&10\u00D7 Real Time"},
        {2, 40029, "&4\u00D7 Real Time"}, {2, 40030, "&2\u00D7 Real Time"}, {2, 40031, "Real Ti&me"},
        {2, 0, nullptr}, {2, 40032, "Actual &Size"}, {2, 40033, "&Double Size"}, {2, 40034, "Tr&iple Size"},
        {3, 40255, "&About Tarvolen..."},
    };
    ASSERT_EQ(menu_entry_count, std::size(expected));
    for (std::size_t i = 0; i < menu_entry_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu_table[i].popup, expected[i].popup);
        EXPECT_EQ(menu_table[i].id, expected[i].id);
        EXPECT_EQ(menu_table[i].kind == menu_kind::separator, expected[i].label == nullptr);
        if (expected[i].label) {
            EXPECT_STREQ(menu_table[i].label, expected[i].label);
        }
    }
    const std::vector<std::string> popups(std::begin(menu_popups), std::end(menu_popups));
    EXPECT_EQ(popups, (std::vector<std::string>{"&File", "&Edit", "&Control", "&Help"}));
    for (std::uint16_t id : {id_pause, id_timed, id_no_weather, id_population, id_speed_fastest, id_speed_real,
                             id_zoom_one, id_zoom_three})
        EXPECT_EQ(menu_table[menu_index(id)].kind, menu_kind::check) << id;
    EXPECT_EQ(menu_index(0), -1);
    EXPECT_EQ(menu_index(40000), -1);
}

TEST(MenuTable, MnemonicLabels) {
    // The ampersand becomes an underscore, and an underscore already in the label is doubled so
    // that it isn't taken for a mnemonic: "a_b&c" gives "a__b_c".
    const std::pair<const char*, const char*> cases[] = {
        {"&File", "_File"}, {"Save &As...", "Save _As..."}, {"E&xit", "E_xit"},
        {"Hide Brain", "Hide Brain"}, {"a_b&c", "a__b_c"}, {"", ""},
    };
    char out[32];
    for (const auto& [label, want] : cases) {
        EXPECT_TRUE(menu_mnemonic_label(label, out, sizeof out));
        EXPECT_STREQ(out, want);
    }
    // Five bytes hold four characters and the terminator. The label is cut to "_Abo" and the
    // result is false, but the buffer still ends in a null and can be read as a string.
    char small[5];
    EXPECT_FALSE(menu_mnemonic_label("&About Tarvolen...", small, sizeof small));
    EXPECT_STREQ(small, "_Abo");
}

TEST(ShellStart, FlagsItemsAndFirstWorld) {
    fake::fixture f(0xDEADBEEF);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"init", 2, 0xDEADBEEF}, {"statistics start"}}));
    EXPECT_EQ(f.state.screen_base, &fake::arena_byte);
    EXPECT_EQ(f.state.pause_flag, 0);
    EXPECT_EQ(f.state.timed_flag, 0);
    EXPECT_EQ(f.state.weather_flag, 1);
    EXPECT_TRUE(f.state.save_path.empty());
    for (std::size_t i = 0; i < menu_entry_count; ++i) {
        const menu_entry& e = menu_table[i];
        if (e.kind == menu_kind::separator) continue;
        const bool disabled = e.id == id_save || e.id == id_hide_meters || e.id == id_close;
        EXPECT_EQ(f.state.items[i].enabled, !disabled) << e.id;
        // The speed as fast as it goes and the zoom of actual size are chosen.
        EXPECT_EQ(f.state.items[i].checked, e.id == id_speed_fastest || e.id == id_zoom_one) << e.id;
        EXPECT_STREQ(f.state.items[i].label, e.label);
    }
}

TEST(ShellCommands, DisabledAndUnknownItemsDoNothing) {
    fake::fixture f;
    f.clear();
    for (std::uint16_t id : {id_close, id_save, id_hide_meters, id_undo, id_cut, id_copy, id_paste,
                             std::uint16_t{40000}, std::uint16_t{0}})
        shell_command(f.state, id);
    EXPECT_TRUE(f.w.calls.empty());
    EXPECT_TRUE(f.w.messages.empty());
    EXPECT_STREQ(shell_item(f.state, id_hide_meters)->label, "Hide Meters");
}

TEST(ShellCommands, CheckItemsFollowTheirFlags) {
    fake::fixture f;
    shell_command(f.state, id_pause);
    EXPECT_EQ(f.state.pause_flag, 1);
    EXPECT_TRUE(shell_item(f.state, id_pause)->checked);
    shell_command(f.state, id_pause);
    EXPECT_EQ(f.state.pause_flag, 0);
    EXPECT_FALSE(shell_item(f.state, id_pause)->checked);

    shell_command(f.state, id_timed);
    EXPECT_EQ(f.state.timed_flag, 1);
    EXPECT_TRUE(shell_item(f.state, id_timed)->checked);

    // "No Weather" is checked while the overlay flag is 0.
    shell_command(f.state, id_no_weather);
    // The mark is the inverse of the flag here, unlike Pause and Timed: the first choice takes the
    // flag from 1 to 0 and sets the mark, the second undoes both.
    EXPECT_EQ(f.state.weather_flag, 0);
    EXPECT_TRUE(shell_item(f.state, id_no_weather)->checked);
    shell_command(f.state, id_no_weather);
    EXPECT_EQ(f.state.weather_flag, 1);
    EXPECT_FALSE(shell_item(f.state, id_no_weather)->checked);
    // The platform must hear of changes, or the visible menu would keep its old marks. Which ids
    // it was told of is not checked.
    EXPECT_FALSE(f.w.menu_changes.empty());
}

// The about screen pauses, and the Pause item shows it paused.
TEST(ShellCommands, AboutPausesUntilPauseResumes) {
    fake::fixture f;
    f.clear();
    shell_command(f.state, id_about);
    EXPECT_EQ(f.state.pause_flag, 1);
    EXPECT_TRUE(shell_item(f.state, id_pause)->checked);
#ifdef _WIN32
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"Windows|Pelmar Interface"}));
#else
    EXPECT_EQ(f.w.messages, (std::vector<std::string>{"Linux|GTK 3 Interface"}));
#endif
    shell_command(f.state, id_pause);
    EXPECT_EQ(f.state.pause_flag, 0);
    EXPECT_FALSE(shell_item(f.state, id_pause)->checked);
}

TEST(ShellCommands, ApesNewAndExit) {
    fake::fixture f;
    f.clear();
    shell_command(f.state, id_next_ape);
    shell_command(f.state, id_previous_ape);
    // New takes its seed from the platform's clock, so this value must come back as the second
    // argument of init.
    f.w.clock = 123456;
    // Save starts disabled. It is enabled by hand here, since otherwise the check after New would
    // pass even if New left the item alone.
    f.state.items[menu_index(id_save)].enabled = true;
    shell_command(f.state, id_new);
    // Next and Previous Ape send the codes of Ctrl+Up (2078) and Ctrl+Down (2079), both for window
    // 0.
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"key", 0, 2078}, {"key", 0, 2079}, {"init", 1, 123456},
                                            {"statistics start"}}));
    EXPECT_FALSE(shell_item(f.state, id_save)->enabled);

    // Ending must happen once. A second Exit and a window closed afterwards leave shutdowns and
    // quits at 1, so the engine isn't released twice.
    shell_command(f.state, id_exit);
    shell_command(f.state, id_exit);
    shell_close_window(f.state, slot_map);
    EXPECT_EQ(f.w.shutdowns, 1);
    EXPECT_EQ(f.w.quits, 1);
    EXPECT_EQ(f.state.screen_base, nullptr);
    f.clear();
    shell_frame(f.state);  // nothing runs after the end
    EXPECT_TRUE(f.w.calls.empty());
}

TEST(ShellVisibility, BrainTwiceRestoresLabelAndView) {
    fake::fixture f;
    f.clear();
    shell_command(f.state, id_hide_brain);
    EXPECT_STREQ(shell_item(f.state, id_hide_brain)->label, "Show Brain");
    EXPECT_FALSE(f.state.brain_shown);
    shell_command(f.state, id_hide_brain);
    EXPECT_STREQ(shell_item(f.state, id_hide_brain)->label, "Hide Brain");
    EXPECT_TRUE(f.state.brain_shown);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"brain", 0}, {"brain", 1}}));
    // The brain item reaches the engine only; the terrain window on the platform stays as it was.
    EXPECT_TRUE(f.w.terrain_visible);
}

TEST(ShellVisibility, TerrainItemAndClosingTheTerrainWindow) {
    fake::fixture f;
    f.clear();
    shell_command(f.state, id_hide_terrain);
    EXPECT_STREQ(shell_item(f.state, id_hide_terrain)->label, "Show Terrain");
    EXPECT_FALSE(f.w.terrain_visible);
    shell_command(f.state, id_hide_terrain);
    EXPECT_TRUE(f.w.terrain_visible);

    // Closing the terrain window hides it and relabels the item, which brings it back.
    shell_close_window(f.state, slot_terrain);
    EXPECT_FALSE(f.w.terrain_visible);
    EXPECT_STREQ(shell_item(f.state, id_hide_terrain)->label, "Show Terrain");
    // A close request hides and doesn't toggle. If it toggled, this second one would turn the
    // label back to "Hide Terrain", or show the window again.
    shell_close_window(f.state, slot_terrain);  // already hidden: no change
    EXPECT_STREQ(shell_item(f.state, id_hide_terrain)->label, "Show Terrain");
    shell_command(f.state, id_hide_terrain);
    EXPECT_TRUE(f.w.terrain_visible);
    EXPECT_STREQ(shell_item(f.state, id_hide_terrain)->label, "Hide Terrain");
    // Closing the terrain window must not end the shell, and its relabelling must touch no other
    // Hide item.
    EXPECT_EQ(f.w.shutdowns, 0);
    EXPECT_STREQ(shell_item(f.state, id_hide_meters)->label, "Hide Meters");
}

// "Hide Map" hides the map picture and "Show Map" brings it back; the window
// with the menu bar stays.
TEST(ShellVisibility, MapItemHidesAndShowsTheMapPicture) {
    fake::fixture f;
    f.clear();
    shell_command(f.state, id_hide_map);
    EXPECT_STREQ(shell_item(f.state, id_hide_map)->label, "Show Map");
    EXPECT_FALSE(f.w.map_visible);
    shell_command(f.state, id_hide_map);
    EXPECT_STREQ(shell_item(f.state, id_hide_map)->label, "Hide Map");
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"map", 0}, {"map", 1}}));
    EXPECT_EQ(f.w.quits, 0);
}

TEST(ShellFrame, PausedByUserOrDialogAndTimeInSixtieths) {
    fake::fixture f;
    f.clear();
    // The clock is in milliseconds and the engine gets sixtieths, rounded down: 1000 gives 60, and
    // 2017 * 60 / 1000 = 121.02 gives 121.
    f.w.clock = 1000;
    shell_frame(f.state);
    f.state.pause_flag = 1;
    f.w.clock = 2017;
    shell_frame(f.state);
    f.state.pause_flag = 0;
    // An open dialog reaches the engine as the same paused argument as the user's pause, though
    // pause_flag is 0. The weather flag is passed on unchanged.
    f.state.dialog_flag = 1;
    f.state.weather_flag = 0;
    shell_frame(f.state);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"frame", 1, 0, 60}, {"frame", 1, 1, 121}, {"frame", 0, 1, 121}}));
    EXPECT_EQ(shell_time_value(999), 59u);
    // The product, 128849018820, doesn't fit in 32 bits, so the multiplication has to be done in a
    // wider type before dividing.
    EXPECT_EQ(shell_time_value(0x7FFFFFFF), 128849018u);  // 2147483647 * 60 / 1000, no overflow
}

// Frames run flat out only while the world advances; while it stands still
// a few a second redraw it; with no world, or after the end, none.
TEST(ShellFrame, PaceFollowsWhatTheFramesDo) {
    {
        // The inner block ends this fixture before the next is made, since each one points the
        // shared fake::current at its own world and sets it to null on leaving.
        fake::fixture f;
        EXPECT_EQ(shell_frame_pace(f.state), frame_pace::full);
        f.state.pause_flag = 1;
        EXPECT_EQ(shell_frame_pace(f.state), frame_pace::still);
        f.state.pause_flag = 0;
        f.state.dialog_flag = 1;
        EXPECT_EQ(shell_frame_pace(f.state), frame_pace::still);
        shell_finish(f.state);
        EXPECT_EQ(shell_frame_pace(f.state), frame_pace::none);
    }
    // The flag must be up before the fixture is built, because its constructor runs shell_start
    // and so init. It is global, so it is lowered at once for the tests that follow.
    fake::arena_fails = true;
    fake::fixture f;
    fake::arena_fails = false;
    EXPECT_EQ(f.state.screen_base, nullptr);
    EXPECT_EQ(shell_frame_pace(f.state), frame_pace::none);
}

// A still world's frames are drawn on one thread, a running world's on every
// core; the count is set only when it changes.
TEST(ShellFrame, ThreadsFollowThePace) {
    fake::fixture f;
    f.clear();
    shell_pace_threads(f.state, frame_pace::full);  // already the default
    shell_pace_threads(f.state, frame_pace::still);
    shell_pace_threads(f.state, frame_pace::still);
    // Going from still to none adds no call, so the list goes straight from 1 to 0, where 0 asks
    // for every core.
    shell_pace_threads(f.state, frame_pace::none);
    shell_pace_threads(f.state, frame_pace::full);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"threads", 1}, {"threads", 0}}));
}

TEST(ShellFrame, HeldButtonDragsBeforeTheFrame) {
    fake::fixture f;
    f.clear();
    shell_button_down(f.state, slot_map);
    // The drag takes position and Ctrl as they stand at the frame, not at the press: both are set
    // after the button went down, and the call still carries 10, 20 and 1.
    shell_pointer(f.state, 10, 20);
    f.state.ctrl_flag = 1;
    shell_frame(f.state);
    shell_button_up(f.state);
    // The frame before has already acted on the press, so after the release this one draws without
    // a drag.
    shell_frame(f.state);
    shell_button_down(f.state, slot_terrain);
    shell_pointer(f.state, 300, 400);
    f.state.ctrl_flag = 0;
    shell_frame(f.state);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"drag", 1, 10, 20, 1}, {"frame", 1, 0, 0},
                                            {"frame", 1, 0, 0},
                                            {"drag", 0, 300, 400, 0}, {"frame", 1, 0, 0}}));
}

// A click whose press and release both come between two frames acts in the
// next frame, once: on the map (select, or carry with Ctrl) and in the
// terrain window's quarters alike.
TEST(ShellFrame, ClickBetweenTwoFramesActsOnce) {
    for (const std::uint8_t slot : {slot_map, slot_terrain}) {
        fake::fixture f;
        f.clear();
        shell_pointer(f.state, 100, 256);
        shell_button_down(f.state, slot);
        // The button is up again before a frame has run, so the press has to be remembered until
        // the next frame. The second frame shows that it is then used up.
        shell_button_up(f.state);
        shell_frame(f.state);
        shell_frame(f.state);
        // The engine counts windows from 0 where the slots count from 1: slot_terrain becomes 0
        // and slot_map 1.
        const std::int64_t window = slot - 1;
        EXPECT_EQ(f.w.calls, (std::vector<call>{{"drag", window, 100, 256, 0}, {"frame", 1, 0, 0},
                                                {"frame", 1, 0, 0}}));
        EXPECT_EQ(f.state.button_window, slot_none);
    }
    // Two clicks between the same two frames act once; a press the frame has
    // seen ends at its release, as before.
    fake::fixture f;
    f.clear();
    shell_button_down(f.state, slot_terrain);
    shell_button_up(f.state);
    shell_button_down(f.state, slot_terrain);
    shell_button_up(f.state);
    shell_frame(f.state);
    // This press is seen by a frame while held, so its release leaves nothing pending: the last
    // frame has no drag. The coordinates are 0, 0 as no pointer move was sent.
    shell_button_down(f.state, slot_terrain);
    shell_frame(f.state);
    shell_button_up(f.state);
    shell_frame(f.state);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"drag", 0, 0, 0, 0}, {"frame", 1, 0, 0}, {"drag", 0, 0, 0, 0},
                                            {"frame", 1, 0, 0}, {"frame", 1, 0, 0}}));
}

// The population window opens and closes from its Control menu item, whose
// check mark shows it open; its own close request does what the item does.
// Without a population window on the platform the item is disabled.
TEST(ShellPopulation, ItemOpensAndClosesTheWindow) {
    fake::fixture f;
    f.clear();
    shell_command(f.state, id_population);
    EXPECT_TRUE(f.state.population_shown);
    EXPECT_TRUE(shell_item(f.state, id_population)->checked);
    shell_command(f.state, id_population);
    // Opens the window a second time, so that the close request below has something to close.
    shell_command(f.state, id_population);
    shell_close_population(f.state);
    shell_close_population(f.state);  // already closed: nothing
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"population", 1}, {"population", 0}, {"population", 1},
                                            {"population", 0}}));
    EXPECT_FALSE(shell_item(f.state, id_population)->checked);

    // The shared platform is const, so a copy loses the callback. A separate state is started with
    // it, while the fixture stays alive because the recorders write to its world.
    shell_platform without = fake::platform;
    without.population_visible = nullptr;
    shell_state state;
    shell_start(state, fake::engine, without, 1);
    EXPECT_FALSE(shell_item(state, id_population)->enabled);
    f.clear();
    // The item must be refused before the platform is called, as population_visible is null here.
    shell_command(state, id_population);
    EXPECT_TRUE(f.w.calls.empty());
}

// A row every hour of island time: every 60 frames that ran a cycle (paused
// frames run none), counted afresh for each new or opened world.
TEST(ShellPopulation, StatisticsEveryHourOfCycles) {
    fake::fixture f;
    f.clear();
    auto run_frames = [&](int n) {
        for (int i = 0; i < n; ++i) shell_frame(f.state);
    };
    auto statistics_calls = [&] {
        std::vector<call> rows;
        for (const call& c : f.w.calls)
            if (c.what.rfind("statistics", 0) == 0) rows.push_back(c);
        return rows;
    };
    run_frames(59);
    f.state.pause_flag = 1;
    run_frames(10);
    f.state.pause_flag = 0;
    run_frames(1);
    run_frames(60);
    EXPECT_EQ(statistics_calls(), (std::vector<call>{{"statistics", 60}, {"statistics", 120}}));
    f.clear();
    run_frames(30);
    f.w.unsaved_answers = {unsaved_answer::discard};
    shell_command(f.state, id_new);
    run_frames(60);
    EXPECT_EQ(statistics_calls(), (std::vector<call>{{"statistics start"}, {"statistics", 60}}));
}

TEST(ShellKeys, ArrowsControlAndWindows) {
    // The expected window is the slot less one, so slot_none gives -1. Ctrl adds 2048 to the code:
    // left is 28 alone and 2076 with Ctrl.
    struct key_case {
        std::uint8_t slot;
        shell_key key;
        bool ctrl;
        std::int32_t code;
        std::int32_t window;
    };
    const key_case cases[] = {
        {slot_terrain, shell_key::left, false, 28, 0}, {slot_terrain, shell_key::right, false, 29, 0},
        {slot_map, shell_key::up, false, 30, 1},       {slot_map, shell_key::down, false, 31, 1},
        {slot_terrain, shell_key::left, true, 2076, 0}, {slot_map, shell_key::right, true, 2077, 1},
        {slot_terrain, shell_key::up, true, 2078, 0},  {slot_none, shell_key::down, true, 2079, -1},
    };
    for (const key_case& c : cases) {
        fake::fixture f;
        if (c.ctrl) {
            // Ctrl returns 0 for no code; it only changes the state that later keys are read with.
            EXPECT_EQ(shell_key_down(f.state, c.slot, shell_key::control), 0);
        }
        f.clear();
        EXPECT_EQ(shell_key_down(f.state, c.slot, c.key), c.code);
        EXPECT_EQ(f.w.calls, (std::vector<call>{{"key", c.window, c.code}}));
    }
    fake::fixture f;
    f.clear();
    shell_key_down(f.state, slot_terrain, shell_key::control);
    shell_key_down(f.state, slot_terrain, shell_key::other);
    EXPECT_TRUE(f.w.calls.empty());  // Ctrl alone, or any other key, sends nothing
    // Releasing another key must not drop Ctrl. Once Ctrl itself is released, Up gives 30 again
    // and not 2078.
    shell_key_up(f.state, shell_key::other);
    EXPECT_EQ(f.state.ctrl_flag, 1);
    shell_key_up(f.state, shell_key::control);
    EXPECT_EQ(shell_key_down(f.state, slot_terrain, shell_key::up), 30);
}

}  // namespace

namespace {

// "&Close" names the loaded script and drops it; a script the engine drops
// (it failed while running) greys the item again at the next frame.
TEST(ShellScript, CloseNamesTheScriptAndDropsIt) {
    const auto folder = std::filesystem::temp_directory_path() / "tarvolen-close-script";
    std::filesystem::create_directories(folder);
    const std::string script = (folder / "grass.tvs").string();
    { std::ofstream(script) << "being();"; }
    fake::fixture f;
    f.clear();
    f.w.dialog_results = {dialog_chosen};
    f.w.dialog_paths = {script};
    shell_command(f.state, id_open_script);
    EXPECT_STREQ(shell_item(f.state, id_close)->label, "&Close Script grass.tvs");
    EXPECT_TRUE(shell_item(f.state, id_close)->enabled);
    shell_command(f.state, id_close);
    EXPECT_STREQ(shell_item(f.state, id_close)->label, "&Close");
    EXPECT_FALSE(shell_item(f.state, id_close)->enabled);
    EXPECT_FALSE(f.w.script_loaded);

    f.w.dialog_results = {dialog_chosen};
    f.w.dialog_paths = {script};
    shell_command(f.state, id_open_script);
    f.w.script_loaded = false;  // as the engine does with a script that failed
    shell_frame(f.state);
    EXPECT_STREQ(shell_item(f.state, id_close)->label, "&Close");
    EXPECT_FALSE(shell_item(f.state, id_close)->enabled);

    // A script that does not compile leaves none loaded: nothing to close.
    f.w.handler_result = -1;
    f.w.dialog_results = {dialog_chosen};
    f.w.dialog_paths = {script};
    shell_command(f.state, id_open_script);
    EXPECT_FALSE(shell_item(f.state, id_close)->enabled);
    std::filesystem::remove_all(folder);
}

TEST(ShellCommands, ClearEmptiesTheErrorLines) {
    fake::fixture f;
    f.w.error_lines = {"APES REMAIN START NEW RUN"};
    f.clear();
    shell_command(f.state, id_clear);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"clear errors"}}));
    EXPECT_TRUE(f.w.error_lines.empty());
}

// A set speed runs its cycles on the clock, once per display frame: the
// cycles owed since the speed was chosen, never more than a tenth of a
// second's; frames beyond them only redraw. Paused, nothing is owed.
TEST(ShellSpeed, CyclesFollowTheClockAtASetSpeed) {
    fake::fixture f;
    f.w.clock = 1000;
    shell_command(f.state, id_speed_real);  // 60 a second
    EXPECT_TRUE(shell_item(f.state, id_speed_real)->checked);
    EXPECT_FALSE(shell_item(f.state, id_speed_fastest)->checked);
    EXPECT_EQ(shell_frame_pace(f.state), frame_pace::display);
    const std::uint64_t start = f.state.cycles;
    auto display_frame = [&] {
        const std::uint32_t n = shell_frames_due(f.state);
        for (std::uint32_t i = 0; i < n; ++i) shell_frame(f.state);
        return n;
    };
    // Two seconds of display frames 16 ms apart: 120 cycles.
    for (int ms = 16; ms <= 2000; ms += 16) {
        f.w.clock = 1000 + static_cast<std::uint32_t>(ms);
        display_frame();
    }
    f.w.clock = 3000;
    display_frame();
    EXPECT_EQ(f.state.cycles - start, 120u);
    // A long stall owes a tenth of a second's cycles at most.
    f.w.clock = 13000;
    EXPECT_EQ(display_frame(), 6u);
    EXPECT_EQ(f.state.cycles - start, 126u);
    // A frame with nothing owed redraws without a cycle.
    f.clear();
    EXPECT_EQ(display_frame(), 1u);
    EXPECT_EQ(f.w.calls, (std::vector<call>{{"frame", 1, 1, 780}}));
    // Paused for a while: nothing owed for that time.
    f.state.pause_flag = 1;
    f.w.clock = 20000;
    display_frame();
    f.state.pause_flag = 0;
    f.w.clock = 20050;
    EXPECT_EQ(display_frame(), 3u);
    // As fast as it goes: the frames are the main loop's, one at a time.
    shell_command(f.state, id_speed_fastest);
    EXPECT_EQ(shell_frame_pace(f.state), frame_pace::full);
    EXPECT_EQ(shell_frames_due(f.state), 1u);
    const std::uint64_t before = f.state.cycles;
    shell_frame(f.state);
    EXPECT_EQ(f.state.cycles, before + 1);
    // Fastest first, then slower and slower down to real time.
    EXPECT_EQ(speed_levels[0], 0u);
    for (std::size_t i = 2; i < speed_count; ++i) EXPECT_GT(speed_levels[i - 1], speed_levels[i]);
    EXPECT_EQ(speed_levels[speed_count - 1], 60u);
}

// A held press acts once in each sixtieth of a second, however many frames
// come in it (the first frame that sees a press always acts); a still world
// under a held press is drawn at the display's pace, so it turns as fast.
TEST(ShellSpeed, HeldPressActsOncePerSixtieth) {
    fake::fixture f;
    f.state.pause_flag = 1;
    f.clear();
    shell_button_down(f.state, slot_terrain);
    EXPECT_EQ(shell_frame_pace(f.state), frame_pace::display);
    int drags = 0;
    for (std::uint32_t ms = 0; ms < 2000; ms += 4) {  // 250 frames a second
        f.w.clock = ms;
        shell_frame(f.state);
    }
    for (const call& c : f.w.calls) drags += c.what == "drag";
    EXPECT_EQ(drags, 120);
    shell_button_up(f.state);
    EXPECT_EQ(shell_frame_pace(f.state), frame_pace::still);
}

TEST(ShellZoom, ZoomItemsScaleThePointer) {
    fake::fixture f;
    f.clear();
    shell_command(f.state, id_zoom_three);
    EXPECT_EQ(f.state.zoom, 3u);
    EXPECT_EQ(f.w.zooms, (std::vector<std::uint32_t>{3}));
    EXPECT_TRUE(shell_item(f.state, id_zoom_three)->checked);
    EXPECT_FALSE(shell_item(f.state, id_zoom_one)->checked);
    shell_pointer_scaled(f.state, 767, 5);
    EXPECT_EQ(f.state.mouse_x, 255);
    EXPECT_EQ(f.state.mouse_y, 1);
    shell_pointer_scaled(f.state, -1, -4);  // outside, held: floor, as the window's own pixels
    EXPECT_EQ(f.state.mouse_x, -1);
    EXPECT_EQ(f.state.mouse_y, -2);
    shell_command(f.state, id_zoom_three);  // the same zoom again: nothing to tell
    shell_set_zoom(f.state, 9);             // out of range: actual size
    EXPECT_EQ(f.w.zooms, (std::vector<std::uint32_t>{3, 1}));
}

TEST(MenuTable, AcceleratorsAreCtrlWithALetter) {
    EXPECT_EQ(menu_accelerator_id('n'), id_new);
    EXPECT_EQ(menu_accelerator_id('O'), id_open);
    EXPECT_EQ(menu_accelerator_id('s'), id_save);
    EXPECT_EQ(menu_accelerator_id('q'), id_exit);
    EXPECT_EQ(menu_accelerator_id('p'), id_pause);
    EXPECT_EQ(menu_accelerator_id('x'), 0);
}

// Ctrl reported with a key (held down before the window had the focus)
// counts as held.
TEST(ShellKeys, CtrlReportedWithTheKey) {
    fake::fixture f;
    f.clear();
    shell_ctrl_held(f.state, true);
    EXPECT_EQ(shell_key_down(f.state, slot_terrain, shell_key::up), 2078);
    shell_ctrl_held(f.state, false);
    EXPECT_EQ(shell_key_down(f.state, slot_terrain, shell_key::up), 30);
}

}  // namespace
