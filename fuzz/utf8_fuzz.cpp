// Coverage-guided fuzzing of the decoder that turns what is typed on a UTF-8
// terminal into Windows-1252: arbitrary bytes, cut into reads at points the
// fuzz input chooses, each decoded into a heap block of exactly the room the
// decoder asks for. However the bytes are cut, the letters that come out are
// those of the bytes decoded in one piece.
//
// Input layout: byte 0 is the number of cuts, then one byte per cut (the
// length of that read); the rest is the typed text.
#include "cp1252.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Decodes `size` bytes into a block of exactly the room the decoder's
// contract asks for and appends the result.
void decode_into(console::detail::utf8_decoder& decoder, const unsigned char* in, std::size_t size, std::string& out)
{
    const std::size_t room = size + 1;
    const auto block = std::make_unique<unsigned char[]>(room);
    const std::size_t written = decoder.decode(in, size, block.get());
    if (written > room) std::abort();
    out.append(reinterpret_cast<const char*>(block.get()), written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::size_t cut_count = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::uint8_t* cuts = data + 1;
    const unsigned char* text = data + 1 + cut_count;
    const std::size_t text_size = size - 1 - cut_count;

    std::string whole;
    console::detail::utf8_decoder one_piece;
    decode_into(one_piece, text, text_size, whole);

    std::string pieced;
    console::detail::utf8_decoder in_pieces;
    std::size_t at = 0;
    for (std::size_t i = 0; i < cut_count && at < text_size; ++i) {
        const std::size_t length = std::min<std::size_t>(cuts[i] % 8, text_size - at);
        decode_into(in_pieces, text + at, length, pieced);
        at += length;
    }
    decode_into(in_pieces, text + at, text_size - at, pieced);

    // A letter is never lost or made up, and what comes out is never longer
    // than what went in.
    if (pieced != whole || whole.size() > text_size) std::abort();
    return 0;
}
