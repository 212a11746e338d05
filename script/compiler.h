// The being script's compiler: character classes, the operator table, the
// script_state record, and the one-pass compilation of cleaned text into the
// byte image (header L, code tokens, number section).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/byte_buffer.h"
#include "script/names.h"

struct being;
struct script_state;

// Class bytes. The operator, number and name classes are also the first bytes
// of their tokens in the code section; punctuation is its own character.
inline constexpr std::uint8_t class_operator = 0x3D;  // '='
inline constexpr std::uint8_t class_number = 0x6E;    // 'n'
inline constexpr std::uint8_t class_name = 0x74;      // 't'
inline constexpr std::uint8_t class_rejected = 0x46;  // 'F'

// The class byte of a source byte.
[[nodiscard]] std::uint8_t script_char_class(std::uint8_t byte) noexcept;

// Operator texts; a token's index here is its operator number. 0..17 are the
// two-operand operators, 18 the assignment sign.
inline constexpr std::array<std::string_view, 19> script_operator_table = {
    "-", "+", "*", "&", "^", "|", ">", "<", "==", "!=", "&&", "||", "/", "%", ">>", "<<", "<=", ">=", "=",
};
inline constexpr std::uint8_t operator_assign = 18;

inline constexpr std::int32_t script_number_entries = 256;
inline constexpr std::int32_t script_brace_entries = 16;
inline constexpr std::uint32_t script_code_limit = 65535;  // largest header L (code positions are 16-bit)
inline constexpr std::uint32_t script_image_start = 4096;  // first capacity of the image buffer

// One open block, call or loop (byte 0: 0 block, 'f' call, 'r' return, a value
// token's class byte for a loop, whose condition code the record holds).
struct brace_entry {
    std::uint8_t record[8];
    std::int32_t position;
};

// The host's callbacks. read_value gets a two-byte value token (class byte and
// index) and refuses any other class with -1; write_variable stores a value
// under a name index. Either may add its own error line before returning -1.
using script_read_fn = std::int32_t (*)(script_state& state, const std::uint8_t* token, std::int32_t& value) noexcept;
using script_write_fn = std::int32_t (*)(script_state& state, std::int32_t name, std::int32_t value) noexcept;

// A compiled script and the interpreter's working state. The compiler fills
// code, numbers, names, variables, variable_count and main_name; the
// interpreter's reset fills brace_depth, braces and main_started before every
// run; the host fills the limits, the callbacks, current_being and beings.
struct script_state {
    byte_buffer code;                              // the image; length covers code and number section
    std::int32_t numbers[script_number_entries];   // entry 0 is always 0
    script_name_table* names;                      // the table compiled against (not used by a run)
    std::int32_t* variables;                       // variable_count slots, owned
    std::uint8_t variable_count;
    std::int32_t brace_depth;                      // 0..16
    brace_entry braces[script_brace_entries];
    std::uint8_t main_started;
    std::int32_t main_name;
    std::int32_t input_limit;                      // names keyword_limit..input_limit are read-only
    std::int32_t keyword_limit;                    // names below are keywords
    script_write_fn write_variable;
    script_read_fn read_value;
    std::int32_t current_being;
    being* beings;                                 // the host's being array for the current run
};

// Compiles the cleaned text source[0 .. length - 1] against names, whose
// entries 0..main_name (0 to 255) hold the built-in names. Returns a new state owning
// its image and variable_count variable slots (uncleared), or none with one
// compiler line last in the error list, preceded by at most one that says
// more: the byte buffer's line when an append failed, the reason in words of
// its kind for a token of 31 characters ("Name longer than 30 letters", then
// "Maximum script size reached"), "UTF-8 byte order mark at start" before the
// "Unknown syntax" of such a mark. No line at all when setting up ran out of
// memory. A source
// whose code section would end beyond offset 65535 is refused with "Maximum
// script size reached". A main_name outside 0..255 gives none without a line.
// Overwrites names' entries after main_name.
[[nodiscard]] script_state* script_compile(const std::uint8_t* source, std::uint32_t length, std::uint8_t variable_count,
                                           std::int32_t main_name, script_name_table& names) noexcept;

// Releases the image, the variable slots and the state; none is accepted.
void script_destroy(script_state* state) noexcept;

// The header L of an image: the offset just past its code section.
[[nodiscard]] std::uint32_t script_code_end(const script_state& state) noexcept;
