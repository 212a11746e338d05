// The checkpoint file: header, checksums and the zlib stream.
#include "shell/cli/checkpoint_file.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "core/little_endian.h"
#include "shell/common/file_access.h"

namespace {

constexpr std::uint8_t magic[8] = {'T', 'V', 'C', 'K', 'P', 'T', 0x1a, '\n'};
// Fast compression: a full world's brains take most of the payload and
// compress to about half at any level; the fastest keeps a checkpoint of a
// full world near a tenth of a second.
constexpr int compression_level = Z_BEST_SPEED;
// zlib counts in unsigned int: larger payloads go through in pieces.
constexpr std::size_t zlib_piece = std::size_t{1} << 30;

std::uint32_t crc_of(std::span<const std::uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::size_t at = 0; at < bytes.size(); at += zlib_piece) {
        const std::size_t n = std::min(zlib_piece, bytes.size() - at);
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(n));
    }
    return static_cast<std::uint32_t>(crc);
}

struct deflater {
    z_stream z{};
    bool ready = false;
    ~deflater() {
        if (ready) deflateEnd(&z);
    }
};

struct inflater {
    z_stream z{};
    bool ready = false;
    ~inflater() {
        if (ready) inflateEnd(&z);
    }
};

}  // namespace

std::vector<std::uint8_t> checkpoint_encode(std::span<const std::uint8_t> payload) {
    deflater d;
    if (deflateInit(&d.z, compression_level) != Z_OK) throw std::bad_alloc();
    d.ready = true;
    std::vector<std::uint8_t> file(checkpoint_header_bytes + deflateBound(&d.z, static_cast<uLong>(std::min<std::size_t>(
                                                                                    payload.size(), zlib_piece))) +
                                   payload.size() / 1000 + 64);
    std::size_t in_at = 0, out_at = checkpoint_header_bytes;
    for (;;) {
        if (d.z.avail_in == 0 && in_at < payload.size()) {
            const std::size_t n = std::min(zlib_piece, payload.size() - in_at);
            d.z.next_in = const_cast<Bytef*>(payload.data() + in_at);
            d.z.avail_in = static_cast<uInt>(n);
            in_at += n;
        }
        if (file.size() - out_at < 65536) file.resize(file.size() + file.size() / 2 + 65536);
        const std::size_t room = std::min(zlib_piece, file.size() - out_at);
        d.z.next_out = file.data() + out_at;
        d.z.avail_out = static_cast<uInt>(room);
        const int result = deflate(&d.z, in_at == payload.size() ? Z_FINISH : Z_NO_FLUSH);
        out_at += room - d.z.avail_out;
        if (result == Z_STREAM_END) break;
        if (result != Z_OK && result != Z_BUF_ERROR) throw std::bad_alloc();
    }
    file.resize(out_at);
    le_writer header{file.data()};
    header.bytes(magic, sizeof magic);
    header.u32(checkpoint_format_version);
    header.u32(0);
    header.u64(payload.size());
    header.u64(out_at - checkpoint_header_bytes);
    header.u32(crc_of(payload));
    header.u32(crc_of(std::span<const std::uint8_t>(file.data(), checkpoint_header_bytes - 4)));
    return file;
}

bool checkpoint_decode(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& payload, std::string& reason) {
    le_reader header{file.data(), file.data() + std::min(file.size(), checkpoint_header_bytes)};
    const std::uint8_t* start = header.take(sizeof magic);
    if (!start || std::memcmp(start, magic, sizeof magic) != 0) {
        reason = "not a checkpoint";
        return false;
    }
    const std::uint32_t version = header.u32();
    if (!header.short_read && version != checkpoint_format_version) {
        reason = "a checkpoint of format version " + std::to_string(version) + "; this runner reads version " +
                 std::to_string(checkpoint_format_version);
        return false;
    }
    (void)header.u32();
    const std::uint64_t payload_bytes = header.u64();
    const std::uint64_t packed_bytes = header.u64();
    const std::uint32_t payload_crc = header.u32();
    const std::uint32_t header_crc = header.u32();
    if (header.short_read) {
        reason = "damaged: cut short in its header";
        return false;
    }
    if (header_crc != crc_of(file.first(checkpoint_header_bytes - 4))) {
        reason = "damaged: its header's checksum does not match";
        return false;
    }
    if (packed_bytes != file.size() - checkpoint_header_bytes) {
        reason = packed_bytes > file.size() - checkpoint_header_bytes ? "damaged: cut short"
                                                                       : "damaged: bytes after its end";
        return false;
    }
    // Deflate makes at most about 1032 bytes of one: a payload over twice
    // that is a made-up size, refused before its memory is asked for.
    if (payload_bytes / 2064 > packed_bytes || payload_bytes > std::numeric_limits<std::size_t>::max() / 2) {
        reason = "damaged: its size cannot be";
        return false;
    }
    payload.assign(static_cast<std::size_t>(payload_bytes), 0);
    inflater f;
    if (inflateInit(&f.z) != Z_OK) throw std::bad_alloc();
    f.ready = true;
    const std::uint8_t* packed = file.data() + checkpoint_header_bytes;
    std::size_t in_at = 0, out_at = 0;
    // Input is given while there is any and room while there is any, so
    // inflate stops making progress only at a stream cut short or longer
    // than the header says.
    int result = Z_OK;
    while (result == Z_OK) {
        if (f.z.avail_in == 0 && in_at < packed_bytes) {
            const std::size_t n = std::min<std::size_t>(zlib_piece, packed_bytes - in_at);
            f.z.next_in = const_cast<Bytef*>(packed + in_at);
            f.z.avail_in = static_cast<uInt>(n);
            in_at += n;
        }
        const std::size_t room = std::min(zlib_piece, payload.size() - out_at);
        f.z.next_out = payload.data() + out_at;
        f.z.avail_out = static_cast<uInt>(room);
        result = inflate(&f.z, Z_NO_FLUSH);
        out_at += room - f.z.avail_out;
    }
    if (result != Z_STREAM_END || out_at != payload.size() || f.z.avail_in != 0 || in_at != packed_bytes) {
        reason = "damaged: its compressed data is broken";
        return false;
    }
    if (crc_of(payload) != payload_crc) {
        reason = "damaged: its checksum does not match";
        return false;
    }
    return true;
}

bool checkpoint_read_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& reason) {
    errno = 0;
    std::ifstream in(file_path_of(path), std::ios::binary);
    if (!in) {
        reason = std::strerror(errno ? errno : ENOENT);
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in) {
        reason = "Not a plain file";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        reason = std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}
