// Fuzz target: the in-place source cleaner against a model of its rules written
// as a search ("a comment ends at the first */ after its opening /*") rather
// than as the cleaner's byte-by-byte state machine.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/source_clean.h"
#include "fuzz/fuzz_check.h"

namespace {

std::string model_clean(const std::string& t) {
    std::string out;
    std::size_t i = 0;
    const std::size_t n = t.size();
    while (i < n) {
        const auto ch = static_cast<std::uint8_t>(t[i++]);
        if (ch == '/' && i < n) {
            const auto c = static_cast<std::uint8_t>(t[i++]);
            if (c == '*') {
                const std::size_t close = t.find("*/", i);
                i = close == std::string::npos ? n : close + 2;
            } else {
                out += '/';
                if (!source_white(c)) out += static_cast<char>(c);
            }
        } else if (!source_white(ch)) {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 1 << 20) return 0;
    const std::string original(reinterpret_cast<const char*>(data), size);
    std::vector<std::uint8_t> text(data, data + size);
    const std::uint32_t kept = source_clean(text.data(), static_cast<std::uint32_t>(size));
    FUZZ_CHECK(kept <= size);
    const std::string expected = model_clean(original);
    FUZZ_CHECK(kept == expected.size());
    FUZZ_CHECK(std::memcmp(text.data(), expected.data(), kept) == 0);
    // Bytes after the kept text are never written.
    FUZZ_CHECK(std::memcmp(text.data() + kept, data + kept, size - kept) == 0);
    return 0;
}
