// The native simulation file: writing the world as sections of tokens and
// decimal numbers, and reading such a file back through a staging copy that
// reaches the world only when the whole file has been accepted.
#include "files/sim_file.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "core/error_list.h"
#include "core/source_clean.h"

namespace {

constexpr std::uint32_t file_first_block = 2048;

// The text being read: size bytes of data, position the next byte to read.
// The reading also ends at a zero byte where a command would begin, which
// zero_stop records (the rest of the text is then never looked at). past_end
// records a read at the end of the text, which gives 0 as a zero byte does.
struct text_reader {
    std::uint32_t size;
    std::uint32_t position;
    const std::uint8_t* data;
    bool zero_stop;
    bool past_end;
};

// read_command results besides a table index.
constexpr std::int32_t command_text_end = 256;
constexpr std::int32_t command_close = 257;
// read_section result for a "};" before any opener.
constexpr std::int32_t section_none = 65535;

// The most slots an arena can have: the largest arena (10485760 bytes) with
// no interface buffers before the land. The reader stages this many blocks.
constexpr std::uint32_t staging_slots =
    (arena_full_size - arena_beings_at) / (brain_bytes + arena_slot_bytes);

// Everything an accepted file changes, gathered before the world is touched.
struct file_staging {
    std::uint8_t area[file_staging_bytes];  // numbers of the current section, at table offsets
    std::uint8_t land[land_block_bytes];
    std::uint8_t beings[staging_slots][being_block_bytes];
    std::uint32_t beings_read;
};

std::uint16_t word_at(const std::uint8_t* p) noexcept {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool table_end(const file_command& c) noexcept {
    return c.token[0] == 0 && c.token[1] == 0 && c.token[2] == 0 && c.token[3] == 0;
}

// Appends the four characters of a token (tokens are not zero-terminated).
std::int32_t append_token(byte_buffer& buffer, const file_command& c, std::uint8_t flags) noexcept {
    const char text[5] = {c.token[0], c.token[1], c.token[2], c.token[3], 0};
    return buffer_append(buffer, text, flags);
}

// Writes section s from its record (little-endian words, as the stored
// blocks are): the opener, one tab-indented line per command, "};" and an
// empty line. -1 at the first failed append.
std::int32_t write_section(byte_buffer& buffer, std::uint8_t s, const std::uint8_t* record) noexcept {
    std::size_t i = 0;
    while (!table_end(file_commands[i]) && file_commands[i].section != s) ++i;
    if (table_end(file_commands[i])) return error_add("File command not found");
    if (append_token(buffer, file_commands[i], 3) < 0) return -1;
    ++i;
    for (; !table_end(file_commands[i]) && file_commands[i].section == s; ++i) {
        const file_command& c = file_commands[i];
        const file_command& next = file_commands[i + 1];
        const bool last_of_section = table_end(next) || next.section != s;
        if (append_token(buffer, c, 0) < 0) return -1;
        for (std::uint8_t n = 0; n < c.count; ++n) {
            const std::int32_t value = c.type == 1 ? record[c.offset + n] : word_at(record + c.offset + 2 * n);
            if (write_number(buffer, value, 1, 0) < 0) return -1;
            const bool more = n + 1 < c.count;
            const std::uint8_t flags = more ? 0 : (last_of_section ? 1 : 3);
            if (buffer_append(buffer, more ? "," : ";", flags) < 0) return -1;
        }
    }
    if (buffer_append(buffer, "};", 1) < 0) return -1;
    if (buffer_append(buffer, "", 1) < 0) return -1;
    return 0;
}

// The byte at position, advancing; 0 without advancing at the end.
std::uint8_t read_byte(text_reader& reader) noexcept {
    if (reader.position >= reader.size) {
        reader.past_end = true;
        return 0;
    }
    return reader.data[reader.position++];
}

bool is_digit(std::uint8_t c) noexcept { return c >= '0' && c <= '9'; }

// Why four bytes are no command: the likely cause, for the error list.
std::int32_t unknown_command(const text_reader& reader, const std::uint8_t token[4], std::uint32_t at) noexcept {
    // EF BB BF: a UTF-8 byte order mark, which editors put before the text.
    if (at == 0 && token[0] == 0xEF && token[1] == 0xBB && token[2] == 0xBF)
        return error_add("UTF-8 byte order mark at start");
    for (int k = 0; k < 4; ++k)
        if (token[k] >= 128) return error_add("Non-ASCII byte in a command");
    for (int k = 1; k < 4; ++k)
        if (token[k] == 0 && reader.position >= reader.size) return error_add("File ends inside a command");
    return error_add("Unknown command in the file");
}

// One command: a table index, 256 when the text has ended (or a zero byte
// stands where a command would begin), 257 for "};", -1 for a token that is
// not in the table.
std::int32_t read_command(text_reader& reader) noexcept {
    const std::uint32_t at = reader.position;
    std::uint8_t token[4];
    token[0] = read_byte(reader);
    if (token[0] == 0) {
        // A zero byte with more text after it: what follows is not read.
        for (std::uint32_t k = at; k < reader.size && !reader.zero_stop; ++k) reader.zero_stop = reader.data[k] != 0;
        return command_text_end;
    }
    token[1] = read_byte(reader);
    if (token[0] == '}' && token[1] == ';') return command_close;
    token[2] = read_byte(reader);
    token[3] = read_byte(reader);
    for (std::int32_t i = 0; !table_end(file_commands[i]); ++i)
        if (std::memcmp(file_commands[i].token, token, 4) == 0) return i;
    return unknown_command(reader, token, at);
}

// One number of the given type into out (one byte, or a little-endian word),
// with its terminator: "," when more numbers follow, ";" after the last.
// Digits are taken while the value is below 65535, so a longer run leaves a
// digit as the terminator ('655350;' ends incorrectly). Where the text ends
// instead, a line saying so comes before the refusal's own.
std::int32_t read_number(text_reader& reader, std::uint8_t type, bool more, std::uint8_t* out) noexcept {
    if (type != 1 && type != 2) return error_add("Type not found");
    std::uint8_t c = read_byte(reader);
    if (!is_digit(c)) {
        if (reader.past_end) error_add("File ends before a number");
        return error_add("Expected number not found");
    }
    std::uint32_t value = c - '0';
    c = read_byte(reader);
    while (is_digit(c) && value < 65535) {
        value = value * 10 + (c - '0');
        c = read_byte(reader);
    }
    if (type == 1) {
        if (value > 255) return error_add("Expected byte too big");
        out[0] = static_cast<std::uint8_t>(value);
    } else {
        if (value > 65535) return error_add("Expected two byte too big");
        out[0] = static_cast<std::uint8_t>(value & 0xFF);
        out[1] = static_cast<std::uint8_t>(value >> 8);
    }
    if (c != (more ? ',' : ';')) {
        if (reader.past_end) error_add("File ends inside a number");
        return error_add("Number ends incorrectly");
    }
    return 0;
}

// One section into the staging area: its section number when "};" closes
// it, 256 when the text ends (even inside a section: open is then the
// section left open, -1 for none), 65535 for a "};" before any opener, -1
// when refused.
std::int32_t read_section(text_reader& reader, std::uint8_t* area, std::int32_t& open) noexcept {
    std::int32_t s = -1;
    for (;;) {
        const std::int32_t c = read_command(reader);
        if (c == -1) return -1;
        open = s;
        if (c == command_text_end) return command_text_end;
        if (c == command_close) return s < 0 ? section_none : s;
        const file_command& entry = file_commands[c];
        if (s < 0) {
            if (entry.token[3] != '{') return error_add("{ expected in the file");
            s = entry.section;
        }
        if (entry.section != s) return error_add("Wrong start in file");
        for (std::uint8_t i = 0; i < entry.count; ++i) {
            const bool more = i + 1 < entry.count;
            if (read_number(reader, entry.type, more, area + entry.offset + i * entry.type) < 0) return -1;
        }
    }
}

// The reason a first section that is not a closed simulation section is
// refused. A text that is empty once cleaned may have been cut inside the
// header comment.
std::int32_t refuse_first(std::int32_t r, std::int32_t open, const text_reader& reader, bool in_comment) noexcept {
    if (r < 0) return -1;  // its line is in the list
    if (reader.size == 0) return error_add(in_comment ? "File ends inside a comment" : "The file is empty");
    if (r == section_none) return error_add("}; before any section");
    if (r == command_text_end && open == 1) return error_add("File ends inside sim{ section");
    return error_add("File must start with sim{");
}

// An accepted file whose text ended inside a section or a comment, or at a
// zero byte, was not read whole: the lines name where it ended and what was
// kept. They are marked kept, so the world set up from the file still shows
// them.
void warn_cut(std::int32_t open, const file_staging& staging, bool land_read, std::int32_t first_line,
              bool in_comment) noexcept {
    if (in_comment) error_add("File ends inside a comment");
    if (open == 2) {
        error_add("File ends inside lnd{ section");
        if (!land_read) error_add("Land kept from the old world");
    } else if (open == 3) {
        error_add("File ends inside bng{ section");
    } else if (!in_comment) {
        error_add("File read up to a zero byte");
    }
    char line[32];
    std::snprintf(line, sizeof line, open == 3 ? "Apes read: %u (cut one lost)" : "Apes read: %u",
                  static_cast<unsigned>(staging.beings_read));
    error_add(line);
    error_keep_from(first_line);
}

// Reads the cleaned text into staging; 0 when the whole file is accepted.
// in_comment: the text before cleaning ended inside an unclosed comment.
std::int32_t read_file(text_reader& reader, file_staging& staging, std::uint32_t max_beings, bool in_comment) noexcept {
    const std::int32_t first_line = error_list_get().error_count;
    std::int32_t open = -1;
    std::int32_t r = read_section(reader, staging.area, open);
    if (r != 1) return refuse_first(r, open, reader, in_comment);
    if (word_at(staging.area) != file_signature) return error_add("Wrong file signature");
    // The version is compared with 0.691 as a number: a whole number passes only as 0.
    if (word_at(staging.area + 2) > file_version) return error_add("File version not supported");
    staging.beings_read = 0;
    bool land_read = false;
    while (r < command_text_end) {
        r = read_section(reader, staging.area, open);
        if (r >= command_text_end) break;
        if (r == 2) {
            std::memcpy(staging.land, staging.area, land_block_bytes);
            land_read = true;
        } else if (r == 3) {
            // A file that would fill every slot is refused when its last being is read.
            if (staging.beings_read + 1 >= max_beings) return error_add("Too many apes for memory");
            std::memcpy(staging.beings[staging.beings_read], staging.area, being_block_bytes);
            ++staging.beings_read;
        } else if (r == 1) {
            return error_add("Second sim{ section");
        } else {
            return -1;  // its line is in the list
        }
    }
    if (r != command_text_end) return error_add("Process file failed");
    if (open >= 0 || reader.zero_stop || in_comment) warn_cut(open, staging, land_read, first_line, in_comment);
    return 0;
}

}  // namespace

std::int32_t write_number(byte_buffer& buffer, std::int32_t value, std::int32_t multiplier,
                          std::int32_t divisor) noexcept {
    const bool negative = value < 0;
    std::uint32_t m = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    const bool decimals = divisor != 0;
    if (decimals) {
        const std::uint32_t m2 = m * static_cast<std::uint32_t>(multiplier) * 100u;
        if (m2 < m) return -1;
        m = m2 / static_cast<std::uint32_t>(divisor);
    }
    // Digits from the right; 10 digits, a '.', a '0' and a '-' at the most.
    char text[16];
    int at = 15;
    text[at] = 0;
    if (decimals) {
        for (int d = 0; d < 2; ++d) {
            text[--at] = static_cast<char>('0' + m % 10);
            m /= 10;
        }
        text[--at] = '.';
        if (m == 0) text[--at] = '0';
        while (m != 0) {
            text[--at] = static_cast<char>('0' + m % 10);
            m /= 10;
        }
    } else {
        do {
            text[--at] = static_cast<char>('0' + m % 10);
            m /= 10;
        } while (m != 0);
    }
    if (negative) text[--at] = '-';
    return buffer_append(buffer, text + at, 0);
}

std::uint8_t* sim_file_write(const sim_group& group, std::uint32_t& length) noexcept {
    length = 0;
    byte_buffer buffer;
    if (!buffer_make(buffer, file_first_block)) return nullptr;

    // The header comment; a failed append only leaves a gap, as in the sections.
    (void)buffer_append(buffer, "/*", 3);
    (void)buffer_append(buffer, file_title_text, 0);
    (void)buffer_append(buffer, file_version_text, 3);
    (void)buffer_append(buffer, file_ownership_text, 0);
    (void)buffer_append(buffer, file_maker_text, 0);
    (void)buffer_append(buffer, file_rights_text, 1);
    (void)buffer_append(buffer, "*/", 1);
    (void)buffer_append(buffer, "", 1);

    const std::uint8_t header[4] = {file_signature & 0xFF, file_signature >> 8, file_version & 0xFF,
                                    file_version >> 8};
    (void)write_section(buffer, 1, header);

    std::uint8_t land[land_block_bytes] = {};
    if (group.land) land_block_write(*group.land, land);
    (void)write_section(buffer, 2, land);

    for (std::uint32_t i = 0; i < group.number_beings; ++i) {
        std::uint8_t block[being_block_bytes];
        being_block_write(group.beings[i], block);
        (void)write_section(buffer, 3, block);
    }
    length = buffer.length;
    return buffer.data;
}

std::int32_t sim_file_read(sim_group& group, std::uint8_t* bytes, std::uint32_t length) noexcept {
    if (!group.land || !group.beings || group.max_beings == 0 || group.max_beings > staging_slots)
        return error_add("No world to read into");
    error_keep_from(error_slots);  // no warning of an earlier file stays
    bool in_comment = false;
    const std::uint32_t n = bytes ? source_clean(bytes, length, &in_comment) : 0;
    text_reader reader{n, 0, bytes, false, false};

    // Staging starts from the world's own blocks, so an accepted file changes
    // exactly what it read and nothing else.
    file_staging staging{};
    land_block_write(*group.land, staging.land);
    if (read_file(reader, staging, group.max_beings, in_comment) < 0) return -1;

    land_block_read(*group.land, staging.land);
    for (std::uint32_t k = 0; k < staging.beings_read; ++k)
        being_block_read(group.beings[k], std::span<const std::uint8_t, being_block_bytes>(staging.beings[k]));
    group.number_beings = staging.beings_read;
    return 0;
}

std::uint8_t* sim_file_write(std::uint32_t& length) noexcept { return sim_file_write(sim_group_get(), length); }

std::int32_t sim_file_read(std::uint8_t* bytes, std::uint32_t length) noexcept {
    return sim_file_read(sim_group_get(), bytes, length);
}
