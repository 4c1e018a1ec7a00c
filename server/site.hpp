// The site's files, and which of them a request's target names. Only the
// regular files found under the site's folder when the program starts are
// ever served, each under its own path: no listing of a folder, and nothing
// outside it, whatever the target spells (`..`, `%2e%2e`, an encoded slash
// or backslash, a link that leads out of the folder, a name that Windows
// reads as a device).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sito {

struct site_file {
    std::filesystem::path path;
    bool brotli = false;  // a precompressed copy beside it, `<name>.br`
    bool gzip = false;    // and `<name>.gz`
};

// The site's files by their path in a URL ("/bin/boxkind.wasm").
using site = std::map<std::string, site_file, std::less<>>;

// Reads the site under `folder`: every regular file in it and its
// subfolders, links followed only where they stay inside it. Returns
// nothing, with the reason in Italian in `error`, when the folder holds no
// site (no index.html).
std::optional<site> read_site(const std::filesystem::path& folder, std::string& error);

// The folder's path as a UTF-8 string, for messages.
std::string display(const std::filesystem::path& folder);

struct found {
    int status = 404;  // 200, 400 for a target that no file's could be, 404
    const site_file* file = nullptr;
    std::string name;  // the file's path in the URL, with index.html for a folder's
};

// What a request's target ("/bin/boxkind.wasm?v=2") names: a target that
// is not a path, that holds a malformed or unsafe escape (%2f, %5c, %00), a
// backslash, an empty, "." or ".." segment is refused with 400; one that
// names no file with 404; a folder's path ("/") names its index.html.
found find(const site& files, std::string_view target);

}  // namespace sito
