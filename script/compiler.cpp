// The being script's compiler: one pass over the cleaned text, tokens by
// maximal runs of one character class, names and numbers found by linear
// search, the number section written after the code.
#include "script/compiler.h"

#include <cstring>
#include <new>

#include "core/error_list.h"
#include "core/memory.h"

namespace {

constexpr std::array<std::uint8_t, 256> make_class_table() noexcept {
    std::array<std::uint8_t, 256> table{};
    for (auto& c : table) c = class_rejected;
    for (const char c : std::string_view("!%&*+-/<=>^|")) table[static_cast<std::uint8_t>(c)] = class_operator;
    for (int c = '0'; c <= '9'; ++c) table[c] = class_number;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = class_name;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = class_name;
    table['_'] = class_name;
    for (const char c : std::string_view("(){};")) table[static_cast<std::uint8_t>(c)] = static_cast<std::uint8_t>(c);
    return table;
}

constexpr std::array<std::uint8_t, 256> class_table = make_class_table();

constexpr std::uint32_t token_limit = 31;  // a token of this many characters is refused

// The counters of one compilation and the token being gathered.
struct compile_context {
    script_state* state;
    std::int32_t name_count;    // names in use in the table
    std::int32_t number_count;  // entries in use in the number table
    char token[32];             // zero-filled beyond its length
    std::uint32_t token_length;
    std::uint8_t token_class;   // 0 before the first byte
};

// Appends one token byte; a failed growth adds the compiler's line after the
// byte buffer's own.
std::int32_t push_code(compile_context& c, std::uint8_t byte) noexcept {
    if (buffer_push(c.state->code, byte) < 0) return error_add("Maximum script size reached");
    return 0;
}

std::int32_t push_token(compile_context& c, std::uint8_t first, std::uint8_t index) noexcept {
    if (push_code(c, first) < 0) return -1;
    return push_code(c, index);
}

// The number table index of a digit token, adding the value when it is new.
std::int32_t number_index(compile_context& c, std::uint8_t& index) noexcept {
    std::int32_t value = 0;
    for (std::uint32_t i = 0; i < c.token_length; ++i) {
        const char ch = c.token[i];
        if (ch < '0' || ch > '9') return error_add("Number expected *");
        // Saturates just above the limit, so any number of digits cannot wrap.
        if (value <= 65535) value = value * 10 + (ch - '0');
    }
    if (value > 65535) return error_add("Number out of range");
    auto* numbers = c.state->numbers;
    for (std::int32_t i = 0; i < c.number_count; ++i)
        if (numbers[i] == value) {
            index = static_cast<std::uint8_t>(i);
            return 0;
        }
    if (c.number_count == script_number_entries) return error_add("Maximum numbers reached");
    numbers[c.number_count] = value;
    index = static_cast<std::uint8_t>(c.number_count++);
    return 0;
}

// The name index of a name token, adding the name when it is new.
std::int32_t name_index(compile_context& c, std::uint8_t& index) noexcept {
    auto& table = *c.state->names;
    for (std::int32_t i = 0; i < c.name_count; ++i)
        if (std::strncmp(table.name[i], c.token, script_name_bytes) == 0) {
            index = static_cast<std::uint8_t>(i);
            return 0;
        }
    if (c.name_count == script_name_entries) return error_add("Maximum variables reached");
    std::memcpy(table.name[c.name_count], c.token, script_name_bytes);
    index = static_cast<std::uint8_t>(c.name_count++);
    return 0;
}

std::int32_t emit_token(compile_context& c) noexcept {
    if (c.token_length == 0) return 0;
    std::uint8_t index = 0;
    switch (c.token_class) {
    case class_operator: {
        const std::string_view text(c.token, c.token_length);
        for (std::size_t i = 0; i < script_operator_table.size(); ++i)
            if (script_operator_table[i] == text) return push_token(c, class_operator, static_cast<std::uint8_t>(i));
        return error_add("Unknown syntax");
    }
    case class_number:
        if (number_index(c, index) < 0) return -1;
        return push_token(c, class_number, index);
    case class_name:
        if (name_index(c, index) < 0) return -1;
        return push_token(c, class_name, index);
    default:
        for (std::uint32_t i = 0; i < c.token_length; ++i)
            if (push_code(c, static_cast<std::uint8_t>(c.token[i])) < 0) return -1;
        return 0;
    }
}

// Emits the gathered token and refuses a code section grown past offset 65535,
// whose header and positions could no longer be held in 16 bits.
std::int32_t flush_token(compile_context& c) noexcept {
    if (emit_token(c) < 0) return -1;
    std::memset(c.token, 0, sizeof c.token);
    c.token_length = 0;
    if (c.state->code.length > script_code_limit) return error_add("Maximum script size reached");
    return 0;
}

// A token refused at its 31st character: the line that says why in words of
// its kind (the limit is the same for every class, the reason is not), then
// the compiler's own line for the limit, "Maximum script size reached", as
// the last line of the list.
std::int32_t refuse_long_token(const compile_context& c) noexcept {
    switch (c.token_class) {
    case class_name: error_add("Name longer than 30 letters"); break;
    case class_number: {
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < c.token_length && value <= 65535; ++i)
            value = value * 10 + static_cast<std::uint32_t>(c.token[i] - '0');
        error_add(value > 65535 ? "Number out of range" : "Number longer than 30 digits");
        break;
    }
    case class_operator: error_add("Operator longer than 30 signs"); break;  // no operator has more than 3
    default: {
        char line[] = "More than 30 ? in a row";
        line[13] = c.token[0];
        error_add(line);
    }
    }
    return error_add("Maximum script size reached");
}

// EF BB BF, the UTF-8 byte order mark an editor may put before the text: no
// token starts with it, so it is refused like any byte outside the classes,
// but under its own name first.
bool byte_order_mark(const std::uint8_t* source, std::uint32_t length) noexcept {
    return length >= 3 && source[0] == 0xEF && source[1] == 0xBB && source[2] == 0xBF;
}

std::int32_t tokenise(compile_context& c, const std::uint8_t* source, std::uint32_t length) noexcept {
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint8_t byte = source[i];
        const std::uint8_t cls = class_table[byte];
        if (cls == class_rejected) {
            if (i == 0 && byte_order_mark(source, length)) error_add("UTF-8 byte order mark at start");
            return error_add("Unknown syntax");
        }
        if (c.token_length != 0 && cls != c.token_class && flush_token(c) < 0) return -1;
        c.token[c.token_length++] = static_cast<char>(byte);
        c.token_class = cls;
        if (c.token_length == token_limit) return refuse_long_token(c);
    }
    return flush_token(c);
}

std::int32_t write_number_section(script_state& s, std::int32_t number_count) noexcept {
    const auto n = static_cast<std::uint32_t>(number_count);
    if (buffer_push(s.code, static_cast<std::uint8_t>(n & 255u)) < 0) return -1;
    if (buffer_push(s.code, static_cast<std::uint8_t>(n >> 8)) < 0) return -1;
    for (std::int32_t i = 1; i < number_count; ++i) {
        const auto value = static_cast<std::uint32_t>(s.numbers[i]);
        if (buffer_push(s.code, static_cast<std::uint8_t>(value & 255u)) < 0) return -1;
        if (buffer_push(s.code, static_cast<std::uint8_t>((value >> 8) & 255u)) < 0) return -1;
    }
    return 0;
}

}  // namespace

std::uint8_t script_char_class(std::uint8_t byte) noexcept { return class_table[byte]; }

std::uint32_t script_code_end(const script_state& state) noexcept {
    if (state.code.length < 2) return 0;
    const std::uint32_t end = state.code.data[0] | (static_cast<std::uint32_t>(state.code.data[1]) << 8);
    return end < state.code.length ? end : state.code.length;
}

script_state* script_compile(const std::uint8_t* source, std::uint32_t length, std::uint8_t variable_count,
                             std::int32_t main_name, script_name_table& names) noexcept {
    // The name counter starts at main_name + 1: outside 0..255 it would index
    // past the table.
    if (main_name < 0 || main_name >= script_name_entries) return nullptr;
    void* block = engine_allocate(sizeof(script_state));
    if (!block) return nullptr;
    auto* state = new (block) script_state{};
    // At least one slot's worth, so that a zero-slot script still owns a block.
    state->variables = static_cast<std::int32_t*>(
        engine_allocate(sizeof(std::int32_t) * (variable_count ? variable_count : 1u)));
    if (!state->variables || !buffer_make(state->code, script_image_start)) {
        script_destroy(state);
        return nullptr;
    }
    state->code.length = 2;  // the header, written at the end
    state->names = &names;
    state->variable_count = variable_count;
    state->main_name = main_name;

    compile_context c{};
    c.state = state;
    c.name_count = main_name + 1;
    c.number_count = 1;
    if (tokenise(c, source, length) < 0) {
        script_destroy(state);
        return nullptr;
    }
    const std::uint32_t end = state->code.length;
    state->code.data[0] = static_cast<std::uint8_t>(end & 255u);
    state->code.data[1] = static_cast<std::uint8_t>(end >> 8);
    if (write_number_section(*state, c.number_count) < 0) {
        script_destroy(state);
        return nullptr;
    }
    return state;
}

void script_destroy(script_state* state) noexcept {
    if (!state) return;
    buffer_release(state->code);
    engine_release(state->variables);
    state->~script_state();
    engine_release(state);
}
