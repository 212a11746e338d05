// The native simulation file (.tvl): the file command table, the writer that
// turns the running world into text, the reader that takes a file back into
// the records, and the decimal number writer shared with the XML export.
#pragma once

#include <cstdint>

#include "core/byte_buffer.h"
#include "core/sim_group.h"

// One entry of the file command table: four token characters, then the
// section (1 simulation, 2 land, 3 being), the type (0 an opener, 1 a byte
// number, 2 a 16-bit number; also the width of each number), the count of
// numbers and the byte offset of the first number in the section's record.
struct file_command {
    char token[4];
    std::uint8_t section;
    std::uint8_t type;
    std::uint8_t count;
    std::uint8_t offset;
};

inline constexpr std::uint16_t file_signature = 21590;
inline constexpr std::uint16_t file_version = 0;
inline constexpr std::uint32_t file_staging_bytes = 32;

// Every token of the format, ended by an all-zero entry. The reader and the
// writer both walk it; nothing else knows the tokens.
inline constexpr file_command file_commands[] = {
    {{'s', 'i', 'm', '{'}, 1, 0, 0, 0},  // opens the simulation section
    {{'s', 'i', 'g', '='}, 1, 2, 1, 0},  // signature
    {{'v', 'e', 'r', '='}, 1, 2, 1, 2},  // format version
    {{'l', 'n', 'd', '{'}, 2, 0, 0, 0},  // opens the land section
    {{'t', 'i', 'm', '='}, 2, 2, 1, 0},  // time
    {{'d', 'a', 't', '='}, 2, 2, 2, 2},  // date: day, century
    {{'g', 'e', 'n', '='}, 2, 2, 2, 6},  // land seed: two words
    {{'b', 'n', 'g', '{'}, 3, 0, 0, 0},  // opens one being's section
    {{'l', 'o', 'c', '='}, 3, 2, 2, 0},  // location_x, location_y
    {{'f', 'a', 'c', '='}, 3, 1, 1, 4},  // facing
    {{'s', 'p', 'd', '='}, 3, 1, 1, 5},  // speed
    {{'n', 'r', 'g', '='}, 3, 2, 1, 6},  // energy
    {{'i', 'd', 'n', '='}, 3, 2, 1, 8},  // genetics of the being
    {{'d', 'o', 'b', '='}, 3, 2, 1, 10}, // date_of_birth
    {{'s', 'p', 'k', '='}, 3, 2, 1, 12}, // speaking
    {{'r', 'n', 'd', '='}, 3, 2, 2, 14}, // seed: two words
    {{'b', 'r', 'n', '='}, 3, 2, 6, 18}, // brain_constants: six words
    {{0, 0, 0, 0}, 0, 0, 0, 0},
};

// The five texts of the file's header comment: title and version on one
// line, ownership notice, maker and rights on the next. Written unchanged,
// with nothing put between texts that share a line.
inline constexpr const char* file_title_text = "Tarvolen Simulation";
inline constexpr const char* file_version_text = " " TARVOLEN_VERSION;
inline constexpr const char* file_ownership_text = "Copyright (c) 2026 ";
inline constexpr const char* file_maker_text = "the Tarvolen developers";
inline constexpr const char* file_rights_text = ". All rights reserved.";

// Appends value (signed 32-bit) as decimal text, '-' in front when negative.
// With divisor 0 the whole number; otherwise |value| * multiplier * 100 /
// divisor in unsigned 32-bit arithmetic, written with two decimals ('0.78').
// Returns -1, appending nothing, when that product wraps below |value|;
// otherwise what buffer_append returns.
[[nodiscard]] std::int32_t write_number(byte_buffer& buffer, std::int32_t value, std::int32_t multiplier,
                                        std::int32_t divisor) noexcept;

// Writes the whole file for the world in group: the header comment, the
// simulation section, the land section and one being section per living being
// in slot order; CR LF line ends, one command per tab-indented line. Returns a
// block from engine_allocate (release it with engine_release) with its length
// in bytes in length, not zero-terminated; none when the first 2048-byte block
// is not available. A failed later append cuts its section short ("Attempted
// file overwrite" in the error list) and writing goes on. Changes no record.
[[nodiscard]] std::uint8_t* sim_file_write(const sim_group& group, std::uint32_t& length) noexcept;

// Reads a whole file (bytes, length bytes; cleaned in place, not retained)
// into the world. The file is first read into a staging copy; only when all
// of it is accepted are the land's stored block, the stored blocks of slots
// 0 .. k-1 and number_beings = k written (brain and state of the slots stay).
// Returns 0, after which sim_init mode 0 must rebuild the world, or -1 with
// the world exactly as it was and the reasons in the error list (every
// refusal adds at least one line; where the text ends inside a number or
// before one, the line "File ends inside a number" or "File ends before a
// number" comes first). A file whose text ends inside a section, inside a
// comment or at a zero byte is accepted as far as it was read, with warning lines
// saying where it ended and how many beings were read; those lines are
// marked kept (error_keep_from), so the interface's mode-0 set-up shows them.
// The group must hold an arena.
[[nodiscard]] std::int32_t sim_file_read(sim_group& group, std::uint8_t* bytes, std::uint32_t length) noexcept;

// The same two on the process-wide group, with the shell's handler and
// writer signatures ("&Open..." and "&Save" bind these).
[[nodiscard]] std::uint8_t* sim_file_write(std::uint32_t& length) noexcept;
[[nodiscard]] std::int32_t sim_file_read(std::uint8_t* bytes, std::uint32_t length) noexcept;
