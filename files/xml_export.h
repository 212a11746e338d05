// The XML export: the world described as an XML document in scaled units
// (locations x 25/32, facing in degrees, energy in per cent, age in years).
// Nothing reads it back.
#pragma once

#include <cstdint>

#include "core/byte_buffer.h"
#include "core/sim_group.h"

// Parts of the document for xml_write_part.
inline constexpr std::int32_t xml_part_declaration = 0;
inline constexpr std::int32_t xml_part_root = 1;
inline constexpr std::int32_t xml_part_land = 2;     // record: a land_state
inline constexpr std::int32_t xml_part_being = 3;    // record: a being
inline constexpr std::int32_t xml_part_closing = 4;

// Appends one part of the document to buffer, each line ended by CR LF and
// followed, for every part but the closing line, by its empty line. The land
// part reads a land_state and the being part a being from record; the being's
// age is counted to the day number today (the land's date[0]). Any other part
// appends nothing. Failed appends are not reported here: the buffer has put
// "Attempted file overwrite" in the error list and the text has a gap.
void xml_write_part(byte_buffer& buffer, const void* record, std::int32_t part, std::uint16_t today) noexcept;

// The whole document for the world in group: declaration, root, land, every
// living being in slot order, closing line. Returns a block from
// engine_allocate (release it with engine_release), its length in bytes in
// length, not zero-terminated; none when the first 2048-byte block is not
// available. The group must hold an arena.
[[nodiscard]] std::uint8_t* xml_export(const sim_group& group, std::uint32_t& length) noexcept;

// The same on the process-wide group.
[[nodiscard]] std::uint8_t* xml_export(std::uint32_t& length) noexcept;
