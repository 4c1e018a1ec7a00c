// Windows-1252 to UTF-8 and back, by the table of the 32 bytes that differ
// from Latin-1.
#include "cp1252.hpp"

#include <console/detail/cp1252.hpp>

#include <cstdint>

namespace console::detail {

std::size_t cp1252_to_utf8(const unsigned char* in, std::size_t size, unsigned char* out)
{
    unsigned char* const start = out;
    for (std::size_t i = 0; i < size; ++i) {
        char32_t code = cp1252_to_unicode(in[i]);
        // The table gives 0 both for byte 0 and for the five undefined bytes, so only a nonzero
        // byte becomes U+FFFD.
        if (code == 0 && in[i] != 0) code = 0xFFFD;
        // Every code point here is below 0x10000, so each byte takes one to three output bytes;
        // 0x80 gives U+20AC, written E2 82 AC.
        if (code < 0x80) {
            *out++ = static_cast<unsigned char>(code);
        } else if (code < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (code >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xE0 | (code >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t utf8_decoder::decode(const unsigned char* in, std::size_t size, unsigned char* out)
{
    unsigned char* const start = out;
    auto finish = [&](char32_t code) {
        // The least_ bound rejects overlong forms: E0 80 80 builds code 0, below 0x800, and
        // becomes '?', as do surrogates and anything past U+10FFFF.
        const bool valid = code >= least_ && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        const int byte = valid ? unicode_to_cp1252(code) : -1;
        *out++ = static_cast<unsigned char>(byte < 0 ? '?' : byte);
    };
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char b = in[i];
        // missing_ and code_ outlive the call, so a sequence split between two calls is finished
        // by the next one.
        if (missing_ > 0) {
            if ((b & 0xC0) == 0x80) {
                code_ = (code_ << 6) | (b & 0x3Fu);
                if (--missing_ == 0) finish(code_);
                continue;
            }
            // The sequence broke off: it counts as one bad letter, and this
            // byte starts afresh.
            missing_ = 0;
            *out++ = '?';
        }
        if (b < 0x80) {
            *out++ = b;
        } else if (b >= 0xC2 && b < 0xF5) {
            missing_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
            // The mask keeps the lead's payload bits, 0x1F, 0x0F or 0x07; for C3 A9, code_ is 3,
            // then (3 << 6) | 0x29 = 0xE9, written as byte 0xE9.
            code_ = b & (0x3Fu >> missing_);
            least_ = missing_ == 1 ? 0x80 : missing_ == 2 ? 0x800 : 0x10000;
        } else {
            *out++ = '?';
        }
    }
    return static_cast<std::size_t>(out - start);
}

}  // namespace console::detail
