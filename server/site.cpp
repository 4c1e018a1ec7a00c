// Reading the site's folder, and finding a request's file in it.
#include "site.hpp"

#include <algorithm>
#include <system_error>

namespace sito {

namespace fs = std::filesystem;

namespace {

bool inside(const fs::path& root, const fs::path& path)
{
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.generic_u8string();
    return {text.begin(), text.end()};
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes a path's %XX escapes; false on a malformed escape, a backslash,
// or an escape that makes a separator or a NUL, which no file's path holds
// and which a server must not take for the folders they separate.
bool decode(std::string_view raw, std::string& out)
{
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%') {
            const int high = i + 2 < raw.size() ? hex_digit(raw[i + 1]) : -1;
            const int low = high >= 0 ? hex_digit(raw[i + 2]) : -1;
            if (low < 0) return false;
            c = static_cast<char>(high * 16 + low);
            if (c == '/' || c == '\0') return false;
            i += 2;
        }
        if (c == '\\') return false;
        out += c;
    }
    return true;
}

// Whether every segment of a decoded path is a name: not empty (but the
// last, a folder's), ".", or "..".
bool plain_segments(std::string_view path)
{
    for (std::size_t start = 1; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == ".." || (segment.empty() && end != path.size())) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string display(const fs::path& folder) { return utf8(folder.lexically_normal().make_preferred()); }

std::optional<site> read_site(const fs::path& folder, std::string& error)
{
    std::error_code failed;
    const fs::path root = fs::canonical(folder, failed);
    site files;
    if (!failed) {
        const auto options = fs::directory_options::skip_permission_denied;
        for (auto entry = fs::recursive_directory_iterator(root, options, failed);
             !failed && entry != fs::recursive_directory_iterator(); entry.increment(failed)) {
            std::error_code unreadable;
            if (!entry->is_regular_file(unreadable)) continue;
            const fs::path real = fs::canonical(entry->path(), unreadable);
            if (unreadable || !inside(root, real)) continue;
            std::string name = "/";
            files[name += utf8(entry->path().lexically_relative(root))].path = real;
        }
    }
    if (failed || !files.contains("/index.html")) {
        error = "nella cartella " + display(folder) + " non c'è il sito di quaderno (manca index.html)";
        return std::nullopt;
    }
    for (auto& [name, file] : files) {
        file.brotli = files.contains(name + ".br");
        file.gzip = files.contains(name + ".gz");
    }
    return files;
}

found find(const site& files, std::string_view target)
{
    target = target.substr(0, target.find_first_of("?#"));
    std::string path;
    if (!target.starts_with('/') || !decode(target, path) || !plain_segments(path)) return {400, nullptr, ""};
    if (path.ends_with('/')) path += "index.html";
    const auto file = files.find(path);
    if (file == files.end()) return {404, nullptr, ""};
    return {200, &file->second, path};
}

}  // namespace sito
