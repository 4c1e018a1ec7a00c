// The answer to each request: a file of the site, with its type, its
// caching, its precompressed copy where the request takes it, and a 304 when
// the browser's copy is still the file's; or the error, with a line in
// Italian for a person who sees it in the browser.
#pragma once

#include "site.hpp"

#include <httplib.h>

#include <string_view>

namespace sito {

// Answers a request from the site's files: GET and HEAD only, anything else
// 405 with the methods allowed.
void answer(const site& files, const httplib::Request& request, httplib::Response& response);

// The text of an error's page; empty for a status that is not an error.
std::string_view error_text(int status);

}  // namespace sito
