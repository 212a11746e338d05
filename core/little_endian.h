// Little-endian numbers in byte images: a writer that appends to a block it
// was given room in, and a reader that never reads past its end (a read past
// it gives 0 and marks the reader short). Every saved image of the system's
// own is little-endian whatever the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct le_writer {
    std::uint8_t* at;

    void u8(std::uint8_t v) noexcept { *at++ = v; }
    void u16(std::uint16_t v) noexcept {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) noexcept {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void u64(std::uint64_t v) noexcept {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void i32(std::int32_t v) noexcept { u32(static_cast<std::uint32_t>(v)); }
    void bytes(const void* from, std::size_t n) noexcept {
        if (n) std::memcpy(at, from, n);
        at += n;
    }
};

struct le_reader {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool short_read = false;

    // The next n bytes, or none (and short) when fewer are left.
    const std::uint8_t* take(std::size_t n) noexcept {
        if (short_read || static_cast<std::size_t>(end - at) < n) {
            short_read = true;
            return nullptr;
        }
        const std::uint8_t* start = at;
        at += n;
        return start;
    }
    std::uint8_t u8() noexcept {
        const std::uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    std::uint16_t u16() noexcept {
        const std::uint8_t* p = take(2);
        return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
    }
    std::uint32_t u32() noexcept {
        const std::uint32_t low = u16();
        return low | (std::uint32_t{u16()} << 16);
    }
    std::uint64_t u64() noexcept {
        const std::uint64_t low = u32();
        return low | (std::uint64_t{u32()} << 32);
    }
    std::int32_t i32() noexcept { return static_cast<std::int32_t>(u32()); }
    [[nodiscard]] bool at_end() const noexcept { return !short_read && at == end; }
};

[[nodiscard]] inline std::uint16_t le_get16(const std::uint8_t* p) noexcept {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

[[nodiscard]] inline std::int32_t le_get32(const std::uint8_t* p) noexcept {
    return static_cast<std::int32_t>(std::uint32_t{le_get16(p)} | (std::uint32_t{le_get16(p + 2)} << 16));
}
