// The checkpoint file around a run's payload (shell/cli/run_checkpoint.h):
// a fixed header, the payload compressed with zlib, and checksums that tell
// a damaged file from a good one before anything of it is used.
//
//   0   8 bytes  "TVCKPT\x1a\n" (the \x1a and \n show a copy made as text)
//   8   u32      format version (checkpoint_format_version)
//   12  u32      0 (reserved)
//   16  u64      payload bytes
//   24  u64      compressed bytes that follow the header
//   32  u32      CRC-32 of the payload
//   36  u32      CRC-32 of bytes 0..35
//   40  the zlib stream of the payload
// Numbers little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint32_t checkpoint_format_version = 1;
inline constexpr std::size_t checkpoint_header_bytes = 40;

// The whole file for payload. May throw std::bad_alloc.
[[nodiscard]] std::vector<std::uint8_t> checkpoint_encode(std::span<const std::uint8_t> payload);

// The payload of a file's bytes; on a refusal, false with the reason ("not a
// checkpoint", "of format version 7; this runner reads version 1", "damaged:
// ..."). May throw std::bad_alloc.
[[nodiscard]] bool checkpoint_decode(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& payload,
                                     std::string& reason);

// Reads the file at path whole; false with the system's reason. May throw std::bad_alloc.
[[nodiscard]] bool checkpoint_read_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& reason);
