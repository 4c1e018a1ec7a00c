// Drawing a QR code with block characters.
#include "qr.hpp"

#include <qrcodegen.hpp>

namespace sito {

std::string qr_rows(const std::string& text)
{
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(text.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
    constexpr int quiet = 4;
    const int size = code.getSize();
    // getModule is false (light) outside the code, in the quiet zone.
    const auto light = [&](int x, int y) { return !code.getModule(x, y); };
    std::string rows;
    for (int y = -quiet; y < size + quiet; y += 2) {
        for (int x = -quiet; x < size + quiet; ++x) {
            const bool top = light(x, y);
            const bool bottom = light(x, y + 1);
            rows += top ? (bottom ? "█" : "▀") : (bottom ? "▄" : " ");
        }
        rows += '\n';
    }
    return rows;
}

}  // namespace sito
