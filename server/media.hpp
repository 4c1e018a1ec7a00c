// What the site's files are, by their names: the type a browser is told,
// and how long it may keep a file before asking again.
#pragma once

#include <string_view>

namespace sito {

// The Content-Type of a file of the site by its name's ending;
// application/octet-stream for an ending the site does not have.
std::string_view media_type(std::string_view name);

// The Cache-Control of a file: the page and the service worker are asked
// for again at every use (a 304 when unchanged), since they name the rest
// and a new version of the site must be seen at once; the rest may be kept
// for a few minutes.
std::string_view cache_control(std::string_view name);

}  // namespace sito
