// Answering a request.
#include "responses.hpp"

#include "encoding.hpp"
#include "media.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace sito {

namespace fs = std::filesystem;

namespace {

// What is read from a file and sent at a time.
constexpr std::size_t chunk = 256 * 1024;

struct variant {
    fs::path path;
    std::string_view encoding;  // Content-Encoding, empty for the file itself
};

variant chosen(const site_file& file, std::string_view accept_encoding)
{
    switch (choose_coding(accept_encoding, file.brotli, file.gzip)) {
    case coding::brotli: return {fs::path(file.path) += ".br", "br"};
    case coding::gzip: return {fs::path(file.path) += ".gz", "gzip"};
    case coding::identity: break;
    }
    return {file.path, ""};
}

// A validator that changes with the file's size and time, and differs
// between a file and its copies.
std::string entity_tag(const variant& sent, std::uintmax_t size)
{
    std::error_code unknown;
    const auto time = static_cast<std::uint64_t>(fs::last_write_time(sent.path, unknown).time_since_epoch().count());
    std::string tag = "\"";
    tag += std::to_string(size) + "-" + std::to_string(time);
    if (!sent.encoding.empty()) (tag += '-') += sent.encoding;
    return tag += "\"";
}

// Whether If-None-Match names the tag, or is "*".
bool still_valid(const httplib::Request& request, const std::string& tag)
{
    const std::string wanted = request.get_header_value("If-None-Match");
    return wanted == "*" || wanted.find(tag) != std::string::npos;
}

// The file's bytes as the library asks for them, read as they are sent.
void send_file(httplib::Response& response, std::unique_ptr<std::ifstream> in, std::uintmax_t size,
               std::string_view type)
{
    if (size == 0) {
        response.set_content("", std::string(type));
        return;
    }
    struct reading {
        std::unique_ptr<std::ifstream> file;
        std::vector<char> data = std::vector<char>(chunk);
    };
    auto read = std::make_shared<reading>(std::move(in));
    response.set_content_provider(size, std::string(type),
                                  [read, size](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      if (offset >= size || length > size - offset) return false;
                                      const std::size_t wanted = std::min(length, chunk);
                                      read->file->seekg(static_cast<std::streamoff>(offset));
                                      if (!read->file->read(read->data.data(), static_cast<std::streamsize>(wanted)))
                                          return false;
                                      return sink.write(read->data.data(), wanted);
                                  });
}

void answer_file(const site_file& file, const std::string& name, const httplib::Request& request,
                 httplib::Response& response)
{
    const variant sent = chosen(file, request.get_header_value("Accept-Encoding"));
    auto in = std::make_unique<std::ifstream>(sent.path, std::ios::binary | std::ios::ate);
    if (!*in) {
        response.status = 404;
        return;
    }
    const auto size = static_cast<std::uintmax_t>(in->tellg());
    const std::string tag = entity_tag(sent, size);
    response.set_header("ETag", tag);
    response.set_header("Cache-Control", std::string(cache_control(name)));
    if (file.brotli || file.gzip) response.set_header("Vary", "Accept-Encoding");
    if (still_valid(request, tag)) {
        response.status = 304;
        return;
    }
    if (!sent.encoding.empty()) response.set_header("Content-Encoding", std::string(sent.encoding));
    response.status = 200;
    send_file(response, std::move(in), size, media_type(name));
}

}  // namespace

void answer(const site& files, const httplib::Request& request, httplib::Response& response)
{
    response.set_header("X-Content-Type-Options", "nosniff");
    // Ranges are not served: the site's files are fetched whole.
    response.set_header("Accept-Ranges", "none");
    if (request.method != "GET" && request.method != "HEAD") {
        response.status = 405;
        response.set_header("Allow", "GET, HEAD");
        return;
    }
    const found target = find(files, request.target);
    if (target.file == nullptr) {
        response.status = target.status;
        return;
    }
    answer_file(*target.file, target.name, request, response);
}

std::string_view error_text(int status)
{
    switch (status) {
    case 400: return "Richiesta non valida.\n";
    case 404: return "Questa pagina non c'è.\n";
    case 405: return "Qui si possono solo leggere le pagine (GET, HEAD).\n";
    case 408: return "La richiesta è arrivata troppo lentamente.\n";
    case 414: return "L'indirizzo è troppo lungo.\n";
    case 416: return "Intervallo non valido.\n";
    case 431: return "Le intestazioni della richiesta sono troppo lunghe.\n";
    default: return status >= 400 ? "Errore.\n" : "";
    }
}

}  // namespace sito
