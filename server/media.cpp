// The types and caching of the site's files.
#include "media.hpp"

#include <array>
#include <utility>

namespace sito {

std::string_view media_type(std::string_view name)
{
    // Every ending the site has; a precompressed copy is sent as its
    // original, with the original's type.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".wasm", "application/wasm"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".tar", "application/x-tar"},
    }};
    for (const auto& [ending, type] : types)
        if (name.ends_with(ending)) return type;
    return "application/octet-stream";
}

std::string_view cache_control(std::string_view name)
{
    if (name.ends_with(".html") || name.ends_with("/service-worker.js")) return "no-cache";
    return "max-age=300";
}

}  // namespace sito
