// Source cleaning.
#include "core/source_clean.h"

std::uint32_t source_clean(std::uint8_t* text, std::uint32_t length, bool* ended_in_comment) noexcept {
    std::uint32_t in = 0;
    std::uint32_t out = 0;
    bool in_comment = false;  // only the last comment can stay open: it runs to the end
    while (in < length) {
        const std::uint8_t ch = text[in++];
        if (ch == '/' && in < length) {
            const std::uint8_t c = text[in++];
            if (c == '*') {
                // Inside a comment: stop after a '/' whose predecessor in the comment was '*'.
                std::uint8_t before = 0;
                in_comment = true;
                while (in < length) {
                    const std::uint8_t now = text[in++];
                    if (now == '/' && before == '*') {
                        in_comment = false;
                        break;
                    }
                    before = now;
                }
            } else {
                text[out++] = '/';
                if (!source_white(c)) text[out++] = c;
            }
        } else if (!source_white(ch)) {
            text[out++] = ch;
        }
    }
    if (ended_in_comment) *ended_in_comment = in_comment;
    return out;
}
