// The being script's interpreter. Every index taken from the image is checked
// before use and no line is read past the end of the code section, so any
// image, and a run to any position, is safe.
#include "script/interpreter.h"

#include <cstring>

#include "core/arith.h"
#include "core/error_list.h"

namespace {

// Executes a compiled image one line at a time. script_run starts just past the two-byte header
// and calls script_step for each line, which returns -1 on failure, a positive number of bytes to
// move on, or 0 when the top record of the brace stack decides where to go. Conditions, call
// targets and assigned values all go through script_eval_pair, which reads operands with the
// host's read_value and combines them in script_operate. Open blocks, loops and calls share the
// one 16-entry stack in script_state, so they count against the same limit. script_run clears
// nothing itself, so script_reset has to come first.
constexpr std::uint8_t byte_open = 0x28;   // (
constexpr std::uint8_t byte_close = 0x29;  // )
constexpr std::uint8_t byte_begin = 0x7B;  // {
constexpr std::uint8_t byte_end = 0x7D;    // }
constexpr std::uint8_t byte_semicolon = 0x3B;

// Low byte first, giving 0..65535; the same order the compiler uses for the header and the number
// section.
std::int32_t read16(const std::uint8_t* bytes) noexcept { return bytes[0] | (bytes[1] << 8); }

// Keeps the low 16 bits only, so callers check the range beforehand.
void write16(std::uint8_t* bytes, std::int32_t value) noexcept {
    bytes[0] = static_cast<std::uint8_t>(value & 255);
    bytes[1] = static_cast<std::uint8_t>((value >> 8) & 255);
}

// a shifted left by the low five bits of s when s > 0, right (arithmetic) by
// the low five bits of -s when s < 0.
std::int32_t shift_by(std::int32_t a, std::int32_t s) noexcept {
    if (s == 0) return a;
    if (s > 0) return wrap_shl(a, static_cast<unsigned>(s) & 31u);
    // For s = -33 the count is 33 & 31 = 1, so a = -5 becomes -3: the shift rounds down, not
    // towards zero.
    return floor_shift(a, static_cast<unsigned>(wrap_neg(s)) & 31u);
}

// Skips a block whose { ends just before i: moves past the matching }, stepping
// over the index byte of every two-byte token.
std::int32_t skip_block(const std::uint8_t* code, std::uint32_t end, std::uint32_t i, std::uint32_t& after) noexcept {
    std::int32_t depth = 1;
    while (depth > 0) {
        if (i >= end) return error_add("No } to end of file");
        const std::uint8_t b = code[i];
        // An index byte can equal a brace, for instance name 125 is 0x7D, so it must not be
        // examined as one. A token cut off at the end moves i past end, which the check above
        // catches on the next turn.
        i += (b == class_operator || b == class_number || b == class_name) ? 2u : 1u;
        if (b == byte_begin) ++depth;
        if (b == byte_end) --depth;
    }
    after = i;
    return 0;
}

// A keyword line: function, run, while or if at p, with k its keyword index.
std::int32_t keyword_line(script_state& s, const std::uint8_t* code, std::uint32_t end, std::uint32_t p,
                          std::int32_t k) noexcept {
    const std::uint32_t left = end - p;
    // Also keeps left - 3 below from wrapping round to a huge unsigned length.
    if (left < 3) return error_add("Unknown syntax");
    if (code[p + 2] != byte_open) return error_add("if/while not followed by (");
    std::int32_t value = 0;
    // n is the length of the condition with its closing bracket: 3 for a single value, 7 for two
    // values and an operator.
    const std::int32_t n = script_eval_pair(s, code + p + 3, left - 3, value, byte_close);
    if (n < 0) return -1;
    const auto un = static_cast<std::uint32_t>(n);
    if (k == name_function || k == name_run) {
        // The evaluation yields just a value, so the token itself is checked here: a number or an
        // expression cannot name a function.
        if (code[p + 3] != class_name) return error_add("Function isn't variable");
        if (n != 3) return error_add("Non-function applied");
    }
    // A function name's variable holds its body position, and 0 means not yet defined.
    if (k == name_function && value != 0) return error_add("Function defined prior");
    if (k == name_run) {
        if (value < 1 || value > 65535) return error_add("Function out of range");
        if (left < 7) return error_add("Unknown syntax");
        if (code[p + 6] != byte_semicolon) return error_add("Without ;");
        // The ; lies inside the code, so the return position p + 7 <= L fits 16 bits.
        std::uint8_t record[8] = {record_call};
        write16(record + 1, value);
        write16(record + 3, static_cast<std::int32_t>(p + 7));
        if (brace_push(s, record, 0) < 0) return -1;
        return 0;
    }
    if (left < un + 4) return error_add("Unknown syntax");
    if (code[p + 3 + un] != byte_begin) return error_add("Without {");
    const auto body = static_cast<std::int32_t>(p + un + 4);
    if (k == name_function) {
        const std::int32_t name = code[p + 4];
        if (s.write_variable(s, name, body) < 0) return error_add("Function setting failed");
        if (name == s.main_name) {
            // The main function is entered where it is defined, under a plain block record, so its
            // closing brace is handled like that of an if.
            if (brace_push(s, nullptr, 0) < 0) return error_add("Error starting being");
            s.main_started = 1;
            // Keyword token 2, bracket 1, name token 2, bracket 1 and brace 1 make 7, which leads
            // to the first line of the body.
            return 7;
        }
        if (s.main_started) return error_add("Code after being");
        // Makes the definition fall through to the skipping below; the body runs later, through a
        // call.
        value = 0;
    }
    if (value != 0) {
        if (k == name_while) {
            std::uint8_t record[8] = {};
            // The condition is copied, closing bracket included, so that script_run can evaluate
            // it again at the closing brace. Its at most 7 bytes fit the 8-byte record, and its
            // first byte, a value token's class, marks the record as a loop.
            std::memcpy(record, code + p + 3, un);
            if (brace_push(s, record, body) < 0) return -1;
        } else if (brace_push(s, nullptr, 0) < 0) {
            return -1;
        }
        return n + 4;
    }
    // A false condition or a function definition lands just past the matching brace, and the whole
    // skip counts as one step.
    std::uint32_t after = 0;
    if (skip_block(code, end, p + un + 4, after) < 0) return -1;
    return static_cast<std::int32_t>(after - p);
}

// An assignment line: name k, "=", an expression and ;.
std::int32_t assignment_line(script_state& s, const std::uint8_t* code, std::uint32_t end, std::uint32_t p,
                             std::int32_t k) noexcept {
    if (!s.main_started) return error_add("Code outside function");
    // Covers the read-only names; keywords were already sent to keyword_line by script_step.
    if (k <= s.input_limit) return error_add("Unknown syntax");
    const std::uint32_t left = end - p;
    if (left < 4) return error_add("Unknown syntax");
    if (code[p + 2] != class_operator || code[p + 3] != operator_assign) return error_add("Input variable without equals");
    std::int32_t value = 0;
    const std::int32_t n = script_eval_pair(s, code + p + 4, left - 4, value, byte_semicolon);
    if (n < 0) return -1;
    if (s.write_variable(s, k, value) < 0) return error_add("Assign value failed");
    // The name and the equals sign take 2 bytes each, so a line assigning one value is 7 bytes
    // long and one with an operator 11.
    return n + 4;
}

}  // namespace

// The case numbers are positions in script_operator_table, so the two must change together.
// Comparisons look at the wrapped difference d: for 5 > 3, d is 2 and its negation is below 0,
// giving 1. Both operands are already evaluated when && and || get here, so neither skips its
// right side.
std::int32_t script_operate(std::uint8_t op, std::int32_t a, std::int32_t b) noexcept {
    const std::int32_t d = wrap_sub(a, b);
    switch (op) {
    case 0: return d;
    case 1: return wrap_add(a, b);
    case 2: return wrap_mul(a, b);
    case 3: return a & b;
    case 4: return a ^ b;
    case 5: return a | b;
    case 6: return wrap_neg(d) < 0;
    case 7: return d < 0;
    case 8: return d == 0;
    case 9: return d != 0;
    case 10: return a != 0 && b != 0;
    case 11: return a != 0 || b != 0;
    // Division and remainder by zero give 0 instead of stopping the script.
    case 12: return b == 0 ? 0 : trunc_div(a, b);
    case 13: return b == 0 ? 0 : trunc_rem(a, b);
    // The negated count turns shift_by to the right; a negative b therefore shifts left.
    case 14: return shift_by(a, wrap_neg(b));
    case 15: return shift_by(a, b);
    case 16: return d <= 0;
    case 17: return wrap_neg(d) <= 0;
    default: return 0;
    }
}

// Copies 8 bytes from record, so shorter data must be padded by the caller. A null record leaves
// zeros, which mark a plain block.
std::int32_t brace_push(script_state& state, const std::uint8_t* record, std::int32_t position) noexcept {
    if (state.brace_depth >= script_brace_entries) return error_add("Maximum braces reached");
    brace_entry& entry = state.braces[state.brace_depth];
    if (record)
        std::memcpy(entry.record, record, sizeof entry.record);
    else
        std::memset(entry.record, 0, sizeof entry.record);
    entry.position = position;
    ++state.brace_depth;
    return 0;
}

std::int32_t brace_pop(script_state& state) noexcept {
    if (state.brace_depth <= 0) return error_add("Too many }");
    --state.brace_depth;
    return 0;
}

// Rebuilds the number table from the image, and clears the variable slots, which also forgets the
// function positions a host keeps there.
void script_reset(script_state& state) noexcept {
    state.main_started = 0;
    std::memset(state.braces, 0, sizeof state.braces);
    state.brace_depth = 0;

    // The number section at L: N, then N - 1 values. Only what the image holds
    // is read; entries it does not hold stay 0.
    std::memset(state.numbers, 0, sizeof state.numbers);
    const std::uint32_t at = script_code_end(state);
    const std::uint32_t length = state.code.length;
    if (at >= 2 && at + 2 <= length) {
        const std::uint8_t* data = state.code.data;
        std::uint32_t count = static_cast<std::uint32_t>(read16(data + at));
        if (count > script_number_entries) count = script_number_entries;
        // Entry 0 is not stored but counts in N, hence the + 1: with 6 bytes from L onwards, 2 are
        // the count and 4 hold two values, so held is 3.
        const std::uint32_t held = (length - at - 2) / 2 + 1;
        if (count > held) count = held;
        for (std::uint32_t i = 1; i < count; ++i) state.numbers[i] = read16(data + at + 2 * i);
    }
    if (state.variables) std::memset(state.variables, 0, sizeof(std::int32_t) * state.variable_count);
}

// Accepts value, end (3 bytes) or value, operator, value, end (2 + 2 + 2 + 1 = 7 bytes) and
// returns the length used. value is meaningful only when the result is not -1, since it is set
// before the final end byte is checked.
std::int32_t script_eval_pair(script_state& state, const std::uint8_t* bytes, std::uint32_t available,
                              std::int32_t& value, std::uint8_t end) noexcept {
    if (available < 3) return error_add("Unknown syntax");
    std::int32_t first = 0;
    if (state.read_value(state, bytes, first) < 0) return error_add("First value failed");
    if (bytes[2] == end) {
        value = first;
        return 3;
    }
    if (bytes[2] != class_operator || available < 7) return error_add("Unknown syntax");
    std::int32_t second = 0;
    if (state.read_value(state, bytes + 4, second) < 0) return error_add("Second value failed");
    const std::uint8_t op = bytes[3];
    // Refuses the assignment sign inside an expression, along with any index beyond the table.
    if (op >= operator_assign) return error_add("Unknown syntax");
    value = script_operate(op, first, second);
    if (bytes[6] != end) return error_add("Wrong end");
    return 7;
}

std::int32_t script_step(script_state& state, std::int32_t position) noexcept {
    const std::uint32_t end = script_code_end(state);
    // Position 1 is the header's high byte, inside the image: a run may jump there
    // like anywhere else, and its byte is read as a line start.
    if (position < 1 || static_cast<std::uint32_t>(position) >= end) return error_add("Line start incorrect");
    const auto p = static_cast<std::uint32_t>(position);
    const std::uint8_t* code = state.code.data;
    const std::uint8_t c0 = code[p];
    if (c0 == byte_end) {
        if (state.brace_depth <= 0) return error_add("Too many }");
        // Plain blocks are closed here by stepping over the brace. For a loop or a call the 0
        // below leaves the record in place for script_run.
        if (state.braces[state.brace_depth - 1].record[0] == record_block) {
            if (brace_pop(state) < 0) return -1;
            return 1;
        }
        return 0;
    }
    if (c0 != class_name) return error_add("Line start incorrect");
    if (end - p < 2) return error_add("Unknown syntax");
    const std::int32_t k = code[p + 1];
    // Tested before the keyword limit, so these names are refused whichever side of it they lie
    // on.
    if (k >= name_first_unassignable && k <= name_last_unassignable) return error_add("Output set as input variable");
    if (k < state.keyword_limit) return keyword_line(state, code, end, p, k);
    return assignment_line(state, code, end, p, k);
}

std::int32_t script_run(script_state& state) noexcept {
    std::int32_t position = 2;
    std::int32_t steps = 0;
    const auto end = static_cast<std::int32_t>(script_code_end(state));
    while (position < end && steps < script_step_limit) {
        const std::int32_t r = script_step(state, position);
        if (r < 0) return -1;
        if (r > 0) {
            position += r;
        } else {
            if (state.brace_depth <= 0) return error_add("Too many }");
            brace_entry& top = state.braces[state.brace_depth - 1];
            const std::uint8_t kind = top.record[0];
            // A call passes here twice. The first time, right after the run line, the record is
            // relabelled and control enters the body; the second time, at the body's closing
            // brace, the return position is taken and the record dropped.
            if (kind == record_call) {
                top.record[0] = record_return;
                position = read16(top.record + 1);
            } else if (kind == record_return) {
                position = read16(top.record + 3);
                if (brace_pop(state) < 0) return -1;
            } else if (kind == record_block) {
                // The step closes blocks itself; kept for completeness.
                if (brace_pop(state) < 0) return -1;
                position += 1;
            } else {
                std::int32_t value = 0;
                // position still points at the closing brace. A true condition jumps back to the
                // body rather than to the while line, so the loop keeps its one record; a false
                // one drops it and steps over the brace.
                if (script_eval_pair(state, top.record, sizeof top.record, value, byte_close) < 0) return -1;
                if (value != 0) {
                    position = top.position;
                } else {
                    if (brace_pop(state) < 0) return -1;
                    position += 1;
                }
            }
        }
        ++steps;
    }
    // Reaching the limit counts as failure even if that last step arrived at the end of the code.
    if (steps >= script_step_limit) return error_add("Code execution too long");
    if (!state.main_started) return error_add("No being code");
    return 0;
}
