// The XML export: one part of the document at a time (declaration, root,
// land, one being, closing line), and the whole document for the world.
#include "files/xml_export.h"

#include <iterator>

#include "files/sim_file.h"

namespace {

constexpr std::uint32_t xml_first_block = 2048;
// A hundred years of 364 days, so this must stay in step with days_per_year or the age of a being
// born in the previous century comes out wrong.
constexpr std::int32_t days_per_century = 36400;
constexpr std::int32_t days_per_year = 364;
// The energy written as 100.00; an energy of 1920 gives 1920 * 100 * 100 / 3840 = 5000, written as
// 50.00.
constexpr std::int32_t full_energy = 3840;

// State names in bit order, bit 0 (awake) first; bit 7 has none.
constexpr const char* state_names[] = {"awake", "hungry", "swimming", "eating", "moving", "speaking", "reproducing"};

// An attribute value: the number between double quotation marks.
void put_value(byte_buffer& b, std::int32_t value, std::int32_t multiplier = 1, std::int32_t divisor = 0) noexcept {
    (void)buffer_append(b, "\"", 0);
    (void)write_number(b, value, multiplier, divisor);
    (void)buffer_append(b, "\"", 0);
}

// Flag 1 ends the line, so an empty text with flag 1 makes an empty line. The result is dropped on
// purpose: a failed append leaves a gap and the export goes on.
void put(byte_buffer& b, const char* text, std::uint8_t flags = 0) noexcept { (void)buffer_append(b, text, flags); }

void write_land(byte_buffer& b, const land_state& land) noexcept {
    put(b, "\t<landscape>", 1);
    put(b, "\t\t<time minute=");
    put_value(b, land.time);
    put(b, " day=");
    put_value(b, land.date[0]);
    put(b, " century=");
    put_value(b, land.date[1]);
    put(b, "/>", 1);
    put(b, "\t\t<generator x=");
    put_value(b, land.genetics[0]);
    put(b, " y=");
    put_value(b, land.genetics[1]);
    put(b, "/>", 1);
    put(b, "\t</landscape>", 1);
    put(b, "", 1);
}

void write_being(byte_buffer& b, const being& who, std::uint16_t today) noexcept {
    put(b, "\t<being id=");
    put_value(b, who.genetics);
    put(b, ">", 1);
    put(b, "\t\t<location x=");
    // A location of 1 gives 2500 / 32 = 78, written as 0.78. Locations below 16384 stay far from
    // the 32-bit wrap at which write_number would append nothing and leave empty quotes.
    put_value(b, who.location_x, 25, 32);
    put(b, " y=");
    put_value(b, who.location_y, 25, 32);
    put(b, "/>", 1);
    put(b, "\t\t<velocity facing=");
    // 256 facing steps make a full circle, so a facing of 64 is written as 90.00.
    put_value(b, who.facing, 360, 256);
    put(b, " speed=");
    put_value(b, who.speed, 375, 8);
    put(b, "/>", 1);
    put(b, "\t\t<sex>");
    put(b, being_female(who.genetics) ? "female" : "male");
    put(b, "</sex>", 1);
    put(b, "\t\t<energy>");
    (void)write_number(b, who.energy, 100, full_energy);
    put(b, "</energy>", 1);
    // Age in years of 364 days; a birth in the previous century counts a century on.
    std::int32_t d = static_cast<std::int32_t>(today) - static_cast<std::int32_t>(who.date_of_birth);
    // Day numbers carry no century. Born on day 36000 and seen on day 100, d is -35900, then 500,
    // and the age is written as 1.37.
    if (d < 0) d += days_per_century;
    put(b, "\t\t<age>");
    (void)write_number(b, d, 1, days_per_year);
    put(b, "</age>", 1);
    // The loop below writes nothing for a state of 0, so sleep needs its own line.
    if (who.state == 0) put(b, "\t\t<state>asleep</state>", 1);
    // One element for each set bit: a state of 5 gives awake and swimming.
    for (std::uint32_t bit = 0; bit < std::size(state_names); ++bit) {
        if (!(who.state & (1u << bit))) continue;
        put(b, "\t\t<state>");
        put(b, state_names[bit]);
        put(b, "</state>", 1);
    }
    put(b, "\t</being>", 1);
    put(b, "", 1);
}

}  // namespace

// The part number alone decides how record is cast, so the two must match. A land or being part
// with a null record appends nothing.
void xml_write_part(byte_buffer& buffer, const void* record, std::int32_t part, std::uint16_t today) noexcept {
    switch (part) {
    case xml_part_declaration:
        put(buffer, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 1);
        put(buffer, "", 1);
        break;
    case xml_part_root:
        put(buffer, "<simulation signature=");
        put_value(buffer, file_signature);
        put(buffer, " version=");
        put_value(buffer, file_version);
        put(buffer, ">", 1);
        put(buffer, "", 1);
        break;
    case xml_part_land:
        if (record) write_land(buffer, *static_cast<const land_state*>(record));
        break;
    case xml_part_being:
        if (record) write_being(buffer, *static_cast<const being*>(record), today);
        break;
    case xml_part_closing:
        put(buffer, "</simulation>", 1);
        break;
    default:
        break;
    }
}

// Calls xml_write_part in document order on one growing buffer. The length is zeroed first, so a
// failed first allocation returns null with length 0.
std::uint8_t* xml_export(const sim_group& group, std::uint32_t& length) noexcept {
    length = 0;
    byte_buffer buffer;
    if (!buffer_make(buffer, xml_first_block)) return nullptr;
    const std::uint16_t today = group.land ? group.land->date[0] : 0;
    xml_write_part(buffer, nullptr, xml_part_declaration, today);
    xml_write_part(buffer, nullptr, xml_part_root, today);
    xml_write_part(buffer, group.land, xml_part_land, today);
    for (std::uint32_t i = 0; i < group.number_beings; ++i)
        xml_write_part(buffer, &group.beings[i], xml_part_being, today);
    xml_write_part(buffer, nullptr, xml_part_closing, today);
    // Taken after the last append, as each part moves it. The block is not released here: it
    // passes to the caller.
    length = buffer.length;
    return buffer.data;
}

std::uint8_t* xml_export(std::uint32_t& length) noexcept { return xml_export(sim_group_get(), length); }
