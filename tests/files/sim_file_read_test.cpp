// The simulation file reader: number endings, accepted and refused files with
// their exact error lines, a refused file leaving the world as it was, the
// slot limit, the round trip, and thousands of broken inputs.
#include <gtest/gtest.h>

#include <array>

#include "core/source_clean.h"
#include "files/sim_file.h"
#include "world_fixture.h"

namespace {

const std::string sim_section = "sim{sig=21590;ver=0;};";
const std::string land_section = "lnd{tim=600;dat=12,0;gen=4660,22136;};";

std::array<std::uint8_t, being_block_bytes> block_of(const being& b) {
    std::array<std::uint8_t, being_block_bytes> out{};
    being_block_write(b, out);
    return out;
}

// The whole file for the world as it stands.
std::string written(const sim_group& g) {
    std::uint32_t length = 0;
    std::uint8_t* block = sim_file_write(g, length);
    EXPECT_NE(block, nullptr);
    std::string text = text_of(block, length);
    engine_release(block);
    return text;
}

void restore(sim_group& g, const world_snapshot& s) {
    std::memcpy(g.land, s.land.data(), s.land.size());
    std::memcpy(g.beings, s.slots.data(), s.slots.size());
    g.number_beings = s.number_beings;
}

}  // namespace

TEST_F(World, NumberEndings) {
    struct ending_case {
        std::string command;
        std::int32_t result;
        std::vector<std::string> lines;  // the error lines, none when accepted
        std::uint16_t time;   // land time when accepted
        std::uint8_t facing;  // facing of being 0 when accepted
    };
    const ending_case cases[] = {
        {"lnd{tim=65535;};", 0, {}, 65535, 0},
        {"lnd{tim=65536;};", -1, {"Expected two byte too big"}, 0, 0},
        {"lnd{tim=655350;};", -1, {"Number ends incorrectly"}, 0, 0},
        {"lnd{tim=123456;};", -1, {"Expected two byte too big"}, 0, 0},
        {"lnd{tim=65536,};", -1, {"Expected two byte too big"}, 0, 0},  // size is checked before the ending
        {"lnd{tim=007;};", 0, {}, 7, 0},
        {"lnd{tim=0;};", 0, {}, 0, 0},
        {"lnd{tim=;};", -1, {"Expected number not found"}, 0, 0},
        {"lnd{tim=12};", -1, {"Number ends incorrectly"}, 0, 0},
        // A text that ends inside a number or before one says so first.
        {"lnd{tim=12", -1, {"File ends inside a number", "Number ends incorrectly"}, 0, 0},
        {"lnd{tim=65535", -1, {"File ends inside a number", "Number ends incorrectly"}, 0, 0},
        {"lnd{dat=5,0", -1, {"File ends inside a number", "Number ends incorrectly"}, 0, 0},
        {"lnd{tim=", -1, {"File ends before a number", "Expected number not found"}, 0, 0},
        {"lnd{dat=5,", -1, {"File ends before a number", "Expected number not found"}, 0, 0},
        {"lnd{tim=12 /* cut", -1, {"File ends inside a number", "Number ends incorrectly"}, 0, 0},
        {"lnd{tim=65536", -1, {"Expected two byte too big"}, 0, 0},
        // A zero byte is no end of the text there.
        {std::string("lnd{tim=12\0", 11), -1, {"Number ends incorrectly"}, 0, 0},
        {std::string("lnd{tim=\0", 9), -1, {"Expected number not found"}, 0, 0},
        {"bng{fac=255;};", 0, {}, 600, 255},
        {"bng{fac=00255;};", 0, {}, 600, 255},
        {"bng{fac=256;};", -1, {"Expected byte too big"}, 0, 0},
        {"bng{fac=300};", -1, {"Expected byte too big"}, 0, 0},
        {"bng{nrg=65535;};", 0, {}, 600, 0},
    };
    for (const auto& c : cases) {
        error_add(nullptr);
        *g->land = land_state{};
        g->land->time = 600;
        g->beings[0] = being{};
        EXPECT_EQ(read_text(*g, sim_section + c.command), c.result) << c.command;
        const std::vector<std::string> lines = error_lines();
        if (c.result != 0) {
            EXPECT_EQ(lines, c.lines) << c.command;
        } else {
            EXPECT_TRUE(lines.empty()) << c.command;
            EXPECT_EQ(g->land->time, c.time) << c.command;
            EXPECT_EQ(g->beings[0].facing, c.facing) << c.command;
        }
    }
    EXPECT_EQ(read_text(*g, sim_section + "bng{nrg=65535;};"), 0);
    EXPECT_EQ(g->beings[0].energy, 65535);
}

TEST_F(World, AcceptedFiles) {
    fill(5);
    const being old_slot0 = g->beings[0];

    // No being: number_beings becomes 0, the land keeps its values.
    const land_state land_before = *g->land;
    ASSERT_EQ(read_text(*g, sim_section), 0);
    EXPECT_EQ(g->number_beings, 0u);
    EXPECT_EQ(g->land->genetics[0], land_before.genetics[0]);
    EXPECT_EQ(std::memcmp(&g->beings[0], &old_slot0, sizeof(being)), 0);

    // Commands in any order; the version may be left out.
    for (const char* header : {"sim{ver=0;sig=21590;};", "sim{sig=21590;};", "sim{sig=1;sig=21590;};"}) {
        error_add(nullptr);
        EXPECT_EQ(read_text(*g, std::string(header) + "bng{loc=1,2;};"), 0) << header;
        EXPECT_EQ(g->number_beings, 1u) << header;
        EXPECT_TRUE(error_lines().empty());
    }

    // An unclosed last being is dropped; commands may repeat (the last wins),
    // and the section's opener may repeat inside it.
    ASSERT_EQ(read_text(*g, sim_section + land_section + "bng{loc=1,2;loc=3,4;bng{fac=9;};bng{loc=5,6;"), 0);
    EXPECT_EQ(g->number_beings, 1u);
    EXPECT_EQ(g->beings[0].location_x, 3);
    EXPECT_EQ(g->beings[0].location_y, 4);
    EXPECT_EQ(g->beings[0].facing, 9);
    EXPECT_EQ(g->land->time, 600);
    EXPECT_EQ(g->land->date[0], 12);
    EXPECT_EQ(g->land->genetics[1], 22136);
    // The slot's brain and state are not in the file and stay.
    EXPECT_EQ(g->beings[0].brain, old_slot0.brain);
    EXPECT_EQ(g->beings[0].state, old_slot0.state);

    // The process-wide form, with the shell's handler signature, reads the same group.
    using handler = std::int32_t (*)(std::uint8_t*, std::uint32_t);
    const handler shell_handler = sim_file_read;
    std::string two = sim_section + "bng{};bng{};";
    ASSERT_EQ(shell_handler(reinterpret_cast<std::uint8_t*>(two.data()), static_cast<std::uint32_t>(two.size())), 0);
    EXPECT_EQ(g->number_beings, 2u);

    // A zero byte where a command would begin ends the text.
    const std::string with_zero = sim_section + "bng{};" + std::string(1, '\0') + "garbage";
    ASSERT_EQ(read_text(*g, with_zero), 0);
    EXPECT_EQ(g->number_beings, 1u);
}

TEST_F(World, EmptyBeingTakesTheStagingArea) {
    fill(3);
    // First being section: the simulation and land sections' bytes, zeros beyond.
    ASSERT_EQ(read_text(*g, sim_section + land_section + "bng{};"), 0);
    ASSERT_EQ(g->number_beings, 1u);
    std::array<std::uint8_t, being_block_bytes> expected{};
    const std::uint16_t words[5] = {600, 12, 0, 4660, 22136};
    for (int i = 0; i < 5; ++i) expected[2 * i] = words[i] & 0xFF, expected[2 * i + 1] = words[i] >> 8;
    EXPECT_EQ(block_of(g->beings[0]), expected);

    // Without a land section the signature and version lead the block.
    ASSERT_EQ(read_text(*g, sim_section + "bng{};"), 0);
    EXPECT_EQ(g->beings[0].location_x, 21590);
    EXPECT_EQ(g->beings[0].location_y, 0);
    EXPECT_EQ(g->beings[0].energy, 0);

    // A later being section takes the previous being's values it leaves out.
    ASSERT_EQ(read_text(*g, sim_section + "bng{loc=7,8;nrg=300;brn=1,2,3,4,5,6;};bng{fac=1;};bng{};"), 0);
    ASSERT_EQ(g->number_beings, 3u);
    EXPECT_EQ(g->beings[1].location_x, 7);
    EXPECT_EQ(g->beings[1].energy, 300);
    EXPECT_EQ(g->beings[1].facing, 1);
    EXPECT_EQ(g->beings[0].facing, 0);
    EXPECT_EQ(block_of(g->beings[2]), block_of(g->beings[1]));
}

TEST_F(World, RefusedFilesKeepTheWorld) {
    struct refused_case {
        std::string text;
        const char* line;  // the one line the refusal adds
    };
    const std::string sim_line = sim_section;
    const refused_case cases[] = {
        {"", "The file is empty"},
        {"  /* a comment and nothing else */\r\n", "The file is empty"},
        {"/*\r\n\tTarvolen", "File ends inside a comment"},  // cut inside the header comment
        {"/* a comment *", "File ends inside a comment"},
        {"};", "}; before any section"},
        {"lnd{tim=1;};" + sim_section, "File must start with sim{"},
        {std::string(1, '\0') + sim_section, "File must start with sim{"},
        {"SIM{sig=21590;};", "Unknown command in the file"},
        {"\x93\x11\xc4\x7f\x02\xe8\xa0\x55", "Non-ASCII byte in a command"},
        {"\xef\xbb\xbf" + sim_section, "UTF-8 byte order mark at start"},
        {"s\xc3\xadm{sig=21590;};", "Non-ASCII byte in a command"},
        {sim_section + "bng{l\xf6" "c=1,2;};", "Non-ASCII byte in a command"},
        {"sim{sig=21591;ver=0;};", "Wrong file signature"},
        {"sim{sig=21590;ver=1;};", "File version not supported"},
        {"sim{sig=21590;ver=65535;};", "File version not supported"},
        {"sim{sig=21590;ver=0;", "File ends inside sim{ section"},
        {"sim{", "File ends inside sim{ section"},
        {"si", "File ends inside a command"},
        {sim_section + "bng{lo", "File ends inside a command"},
        {sim_section + "sim{};", "Second sim{ section"},
        {sim_section + "xyz=1;};", "Unknown command in the file"},
        {sim_section + "bng{loc=1,2;};}", "File ends inside a command"},
        {sim_section + "bng{loc=1,2;};}}}};", "Unknown command in the file"},
        {"sim{sig=21590,ver=0;};", "Number ends incorrectly"},
        {sim_section + "lnd{dat=5;", "Number ends incorrectly"},
        {sim_section + "lnd{tim=1;bng{", "Wrong start in file"},
        {sim_section + "bng{tim=1;};", "Wrong start in file"},
        {sim_section + "tim=1;};", "{ expected in the file"},
        {sim_section + "};", "Process file failed"},
        {sim_section + land_section + "bng{loc=1,2;};};", "Process file failed"},
        {"sim{sig=;};", "Expected number not found"},
        {sim_section + "lnd{tim=1;dat=2,3;gen=4,5;};bng{loc=1,2;};bng{fac=256;};", "Expected byte too big"},
        {sim_section + land_section + "bng{loc=1,2;};bng{rnd=1,65536;};", "Expected two byte too big"},
    };
    fill(7);
    const world_snapshot before = take_snapshot(*g);
    for (const auto& c : cases) {
        error_add(nullptr);
        EXPECT_EQ(read_text(*g, c.text), -1) << c.text;
        EXPECT_EQ(error_lines(), std::vector<std::string>{c.line}) << c.text;
        EXPECT_TRUE(take_snapshot(*g) == before) << c.text;
    }
}

// A file cut inside a section is read as far as it goes, with lines saying
// where it ended and how many beings it gave; the lines survive the set-up
// of the world that follows a read, and only that.
TEST_F(World, CutFilesWarn) {
    struct cut_case {
        std::string text;
        std::uint32_t beings;
        std::vector<std::string> lines;
    };
    const std::string two = "bng{loc=1,2;};bng{loc=3,4;};";
    const cut_case cases[] = {
        {sim_section + land_section + two, 2, {}},
        {sim_section + land_section + two + "\r\n\r\n", 2, {}},
        {sim_section + land_section + two + std::string(3, '\0'), 2, {}},
        {sim_section + land_section + two + "bng{loc=5,6;",
         2, {"File ends inside bng{ section", "Apes read: 2 (cut one lost)"}},
        {sim_section + land_section + two + "bng{", 2, {"File ends inside bng{ section", "Apes read: 2 (cut one lost)"}},
        {sim_section + "lnd{tim=5;", 0, {"File ends inside lnd{ section", "Land kept from the old world", "Apes read: 0"}},
        {sim_section + land_section + two + "lnd{tim=5;", 2, {"File ends inside lnd{ section", "Apes read: 2"}},
        {sim_section + land_section + "bng{};" + std::string(1, '\0') + "bng{};",
         1, {"File read up to a zero byte", "Apes read: 1"}},
        {sim_section + land_section + two + "/* a comment cut", 2, {"File ends inside a comment", "Apes read: 2"}},
        {sim_section + land_section + two + "bng{loc=5,6;/* cut",
         2, {"File ends inside a comment", "File ends inside bng{ section", "Apes read: 2 (cut one lost)"}},
        {sim_section + land_section + two + "/* closed */", 2, {}},
    };
    for (const auto& c : cases) {
        fill(5);
        error_add(nullptr);
        error_add("an older line");
        ASSERT_EQ(read_text(*g, c.text), 0) << c.text;
        EXPECT_EQ(g->number_beings, c.beings) << c.text;
        std::vector<std::string> lines = c.lines;
        lines.insert(lines.begin(), "an older line");
        EXPECT_EQ(error_lines(), lines) << c.text;
        // The clearing before the rebuilt world keeps the file's lines alone.
        error_clear_keeping();
        EXPECT_EQ(error_lines(), c.lines) << c.text;
        error_add("later");
        error_clear_keeping();
        EXPECT_TRUE(error_lines().empty()) << c.text;
    }

    // A refused file after a cut one leaves nothing marked to keep.
    ASSERT_EQ(read_text(*g, sim_section + "bng{"), 0);
    error_add(nullptr);
    EXPECT_EQ(read_text(*g, "x"), -1);
    error_clear_keeping();
    EXPECT_TRUE(error_lines().empty());
}

TEST_F(World, OneSlotStaysFree) {
    ASSERT_EQ(g->max_beings, 151u);
    std::string text = sim_section;
    for (std::uint32_t i = 0; i + 1 < g->max_beings; ++i) text += "bng{loc=" + std::to_string(i) + ",1;};";
    ASSERT_EQ(read_text(*g, text), 0);
    EXPECT_EQ(g->number_beings, 150u);
    EXPECT_EQ(g->beings[149].location_x, 149);

    // The being that would fill the last slot refuses the whole file.
    fill(4);
    const world_snapshot before = take_snapshot(*g);
    error_add(nullptr);
    EXPECT_EQ(read_text(*g, text + "bng{};"), -1);
    EXPECT_EQ(error_lines(), std::vector<std::string>{"Too many apes for memory"});
    EXPECT_TRUE(take_snapshot(*g) == before);
    EXPECT_EQ(g->number_beings, 4u);
}

TEST_F(World, RoundTripOfTheRecords) {
    fill(40, 77);
    const std::string text = written(*g);
    std::vector<std::array<std::uint8_t, being_block_bytes>> blocks;
    for (std::uint32_t i = 0; i < 40; ++i) blocks.push_back(block_of(g->beings[i]));
    std::array<std::uint8_t, land_block_bytes> land{};
    land_block_write(*g->land, land);

    // The same file without white space, and with comments between all tokens.
    std::string bare;
    for (char c : text)
        if (!source_white(static_cast<std::uint8_t>(c))) bare += c;
    std::string commented;
    for (char c : text) {
        commented += c;
        if (c == '=' || c == ',' || c == ';' || c == '{') commented += " /* note, 1; */\t";
    }

    for (const std::string& form : {text, bare, commented}) {
        fill(3, 5);  // a different world to read into
        error_add(nullptr);
        ASSERT_EQ(read_text(*g, form), 0);
        EXPECT_TRUE(error_lines().empty());
        ASSERT_EQ(g->number_beings, 40u);
        for (std::uint32_t i = 0; i < 40; ++i) EXPECT_EQ(block_of(g->beings[i]), blocks[i]) << i;
        std::array<std::uint8_t, land_block_bytes> read_land{};
        land_block_write(*g->land, read_land);
        EXPECT_EQ(read_land, land);
        EXPECT_EQ(written(*g), text);
    }
}

TEST_F(World, BrokenInputsNeverCrash) {
    fill(25, 99);
    const std::string text = written(*g);
    std::vector<std::array<std::uint8_t, being_block_bytes>> blocks;
    for (std::uint32_t i = 0; i < 25; ++i) blocks.push_back(block_of(g->beings[i]));
    fill(9, 3);
    const world_snapshot start = take_snapshot(*g);

    // After each read: refused leaves the world; accepted holds a prefix of the beings.
    auto check = [&](const std::string& input, bool prefix_of_file) {
        restore(*g, start);
        error_add(nullptr);
        const std::int32_t r = read_text(*g, input);
        EXPECT_TRUE(r == 0 || r == -1);
        if (r != 0) {
            EXPECT_TRUE(take_snapshot(*g) == start);
            EXPECT_FALSE(error_lines().empty()) << "refused without a reason";
            return false;
        }
        EXPECT_LT(g->number_beings, g->max_beings);
        if (prefix_of_file) {
            EXPECT_LE(g->number_beings, 25u);
            for (std::uint32_t i = 0; i < g->number_beings && i < 25; ++i)
                EXPECT_EQ(block_of(g->beings[i]), blocks[i]);
        }
        return true;
    };

    // A prefix is accepted when it ends between sections or inside a being
    // section, before its first command or after a complete one.
    std::uint32_t accepted = 0;
    for (std::size_t n = 0; n <= text.size(); ++n) accepted += check(text.substr(0, n), true);
    EXPECT_GT(accepted, 25u * 10u);

    random_seed r{{0x1357, 0x2468}};
    const char alphabet[] = "0123456789,;{}=/* \0\xff" "abgilnrstv";
    for (int round = 0; round < 4000; ++round) {
        std::string input = text;
        if (round % 4 == 3) {
            // Token soup: table tokens, numbers and separators in random order.
            input.clear();
            const int pieces = random16(r) % 200;
            for (int p = 0; p < pieces; ++p) {
                const std::uint16_t k = random16(r) % 20;
                if (k < 17) input.append(file_commands[k].token, 4);
                else if (k == 17) input += std::to_string(random16(r) % 70000);
                else if (k == 18) input += "};";
                else input += ",;"[random16(r) & 1];
            }
            check(input, false);
            continue;
        }
        const int edits = 1 + random16(r) % 8;
        for (int e = 0; e < edits && !input.empty(); ++e) {
            const std::size_t at = random16(r) % input.size();
            const char c = alphabet[random16(r) % (sizeof alphabet - 1)];
            switch (random16(r) % 3) {
            case 0: input[at] = c; break;
            case 1: input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), c); break;
            default: input.erase(at, 1 + random16(r) % 16); break;
            }
        }
        check(input.substr(0, random16(r) % (input.size() + 1)), false);
    }
}
