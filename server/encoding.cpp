// Reading Accept-Encoding.
#include "encoding.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace sito {

namespace {

std::string_view trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool same_word(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Whether an element's parameters ("q=0.5") leave it a weight above 0: a
// weight is 0 to 1 with at most three decimals, so only zeros make it 0.
bool weighs(std::string_view parameters)
{
    for (std::size_t start = 0; start < parameters.size();) {
        const std::size_t end = std::min(parameters.find(';', start), parameters.size());
        const std::string_view parameter = trim(parameters.substr(start, end - start));
        if (parameter.size() > 2 && same_word(parameter.substr(0, 2), "q="))
            return parameter.substr(2).find_first_not_of("0.") != std::string_view::npos;
        start = end + 1;
    }
    return true;
}

// The header's verdict on one coding: taken, refused, or not named.
std::optional<bool> verdict(std::string_view header, std::string_view name)
{
    for (std::size_t start = 0; start < header.size();) {
        const std::size_t end = std::min(header.find(',', start), header.size());
        const std::string_view element = header.substr(start, end - start);
        const std::size_t semicolon = std::min(element.find(';'), element.size());
        if (same_word(trim(element.substr(0, semicolon)), name)) return weighs(element.substr(semicolon));
        start = end + 1;
    }
    return std::nullopt;
}

bool takes(std::string_view header, std::string_view name)
{
    return verdict(header, name).value_or(verdict(header, "*").value_or(false));
}

}  // namespace

coding choose_coding(std::string_view accept_encoding, bool brotli, bool gzip)
{
    if (brotli && takes(accept_encoding, "br")) return coding::brotli;
    if (gzip && takes(accept_encoding, "gzip")) return coding::gzip;
    return coding::identity;
}

}  // namespace sito
