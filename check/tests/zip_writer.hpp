// Zip archives made byte by byte for the tests, as a school's tools or an
// attacker make them: names in UTF-8 with the flag that says so, or in CP437
// without it; sizes in the headers that lie; data that is damaged. No zip
// library writes the last two. The data is deflated with zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace check_tests {

struct zip_member {
    std::string name;  // its bytes, as the archive holds them
    std::string data;
    bool utf8 = true;                                // the flag that marks the name as UTF-8
    bool damaged = false;                            // its compressed bytes changed in the middle
    std::optional<std::uint32_t> claimed_size = {};  // the expanded size the headers claim, when it lies
};

namespace zip_detail {

inline void put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string deflated(const std::string& data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The fields that a member's local header and its central directory entry share.
inline void put_common(std::string& out, const zip_member& m, std::uint32_t crc, std::size_t packed)
{
    put(out, 20, 2);                  // version needed: 2.0
    put(out, m.utf8 ? 0x800 : 0, 2);  // flags: bit 11, the name is UTF-8
    put(out, 8, 2);                   // deflated
    put(out, 0, 2);                   // time
    put(out, 0x21, 2);                // date: 1 January 1980
    put(out, crc, 4);
    put(out, static_cast<std::uint32_t>(packed), 4);
    put(out, m.claimed_size.value_or(static_cast<std::uint32_t>(m.data.size())), 4);
    put(out, static_cast<std::uint32_t>(m.name.size()), 2);
    put(out, 0, 2);  // no extra field
}

}  // namespace zip_detail

inline std::string zip_of(const std::vector<zip_member>& members)
{
    using namespace zip_detail;
    std::string out, directory;
    for (const zip_member& m : members) {
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
        std::string packed = deflated(m.data);
        if (m.damaged)
            for (std::size_t i = packed.size() / 3; i < packed.size() / 3 + 4 && i < packed.size(); ++i)
                packed[i] = static_cast<char>(packed[i] ^ 0x5A);
        const auto offset = static_cast<std::uint32_t>(out.size());
        put(out, 0x04034b50, 4);
        put_common(out, m, crc, packed.size());
        out += m.name + packed;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);  // made by: 2.0
        put_common(directory, m, crc, packed.size());
        put(directory, 0, 2);  // no comment
        put(directory, 0, 2);  // disk 0
        put(directory, 0, 2);  // internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, offset, 4);
        directory += m.name;
    }
    const auto start = static_cast<std::uint32_t>(out.size());
    out += directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 2);  // this disk
    put(out, 0, 2);  // the directory's disk
    put(out, static_cast<std::uint32_t>(members.size()), 2);
    put(out, static_cast<std::uint32_t>(members.size()), 2);
    put(out, static_cast<std::uint32_t>(directory.size()), 4);
    put(out, start, 4);
    put(out, 0, 2);  // no comment
    return out;
}

}  // namespace check_tests
