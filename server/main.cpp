// quaderno-sito: serves the browser edition's site from this computer, to
// its own browser or to a whole lab's, with no web server to install and no
// internet: the page must be served, since a browser refuses to fetch its
// programs from a page opened from the disk.
//
//   quaderno-sito [--rete] [--porta N] [--sito FOLDER] [--senza-browser] [--verbose]
//
// Exit status: 0 once ended (Ctrl+C, its terminal or console closed), 1
// when it cannot serve (no site, the port asked for taken), 2 on a usage
// error; each said in one line on standard error.
#include "command_line.hpp"
#include "connection.hpp"
#include "os.hpp"
#include "qr.hpp"
#include "responses.hpp"
#include "site.hpp"

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The port a teacher's browser finds again the next day: the page's
// storage (a student's programs, the offline copy) belongs to an address
// and its port.
constexpr int usual_port = 8000;
// Connections served at once: a lab's 30 browsers open up to six each, and
// each holds its thread while it waits for its next request.
constexpr std::size_t connection_threads = 256;

int fail(const std::string& reason, int status)
{
    sito::os::print("quaderno-sito: " + reason + "\n", true);
    return status;
}

fs::path from_utf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// The site's folder: the one named, else the first that holds a site of
// those where the Windows archive (beside the program), an installation
// (share/quaderno) and the build tree (web/site) put it.
std::optional<fs::path> site_folder(const sito::command_line& line, std::string& error)
{
    if (!line.folder.empty()) return from_utf8(line.folder);
    const fs::path program = sito::os::program_folder();
    for (const char* relative : {"sito", "../share/quaderno/sito", "../web/site"}) {
        std::error_code unknown;
        if (fs::is_regular_file(program / relative / "index.html", unknown)) return program / relative;
    }
    error = "il sito di quaderno non è accanto al programma (in " + sito::display(program / "sito") +
            "): indicane la cartella con --sito CARTELLA";
    return std::nullopt;
}

// What a log line may show of what a client sent: no control characters,
// which a terminal would take for commands.
std::string printable(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

void log_request(const httplib::Request& request, const httplib::Response& response)
{
    const std::string coding = response.get_header_value("Content-Encoding");
    sito::os::print(request.remote_addr + " " + printable(request.method) + " " + printable(request.target) + " " +
                    std::to_string(response.status) + (coding.empty() ? "" : " " + coding) + "\n");
}

void log_refusal(const std::string& address, int status)
{
    sito::os::print(address + " " + std::to_string(status) + "\n");
}

void serve_site(sito::bounded_server& server, const sito::site& files, bool verbose)
{
    using handled = httplib::Server::HandlerResponse;
    server.new_task_queue = [] { return new httplib::ThreadPool(connection_threads); };
    server.set_socket_options(sito::os::listening_options);
    server.set_pre_routing_handler([&files](const httplib::Request& request, httplib::Response& response) {
        sito::answer(files, request, response);
        return handled::Handled;
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(sito::error_text(response.status)), "text/plain; charset=utf-8");
    });
    if (!verbose) return;
    server.set_logger(log_request);
    server.refused = log_refusal;
}

// Binds the server to the port asked for, else to the usual one, else,
// where that is taken, to a free one, saying so in `note`; returns the port,
// or -1 with the reason in `error`.
int bind_port(sito::bounded_server& server, const sito::command_line& line, std::string& note, std::string& error)
{
    const char* host = line.network ? "0.0.0.0" : "127.0.0.1";
    int port = server.bind(host, line.port >= 0 ? line.port : usual_port);
    if (port < 0 && line.port < 0) {
        port = server.bind(host, 0);
        note = "La porta " + std::to_string(usual_port) +
               " è già in uso (forse quaderno è già aperto): questa volta quaderno usa la porta " +
               std::to_string(port) + ".\n";
    }
    if (port >= 0) return port;
    error = line.port > 0
                ? "la porta " + std::to_string(line.port) +
                      " non si può usare: è già in uso, o è riservata al sistema; scegline un'altra con --porta"
                : "nessuna porta libera su questo computer";
    return port;
}

std::string address(const std::string& host, int port) { return "http://" + host + ":" + std::to_string(port) + "/"; }

// Says where the site is, and for a lab the addresses the students type,
// the first also as a QR code for phones.
void announce(const sito::command_line& line, int port, const std::string& note)
{
    sito::os::print(note);
    if (line.network) {
        const std::vector<std::string> hosts = sito::os::network_addresses();
        if (hosts.empty()) {
            sito::os::print("Questo computer non è collegato a una rete: gli studenti non lo raggiungono.\n");
        } else {
            sito::os::print("Gli studenti aprono: " + address(hosts[0], port) + "\n");
            sito::os::print_code(sito::qr_rows(address(hosts[0], port)));
            for (std::size_t i = 1; i < hosts.size(); ++i)
                sito::os::print("oppure, da un'altra rete: " + address(hosts[i], port) + "\n");
        }
    }
    sito::os::print((line.network ? "Su questo computer: " : "quaderno è aperto su ") + address("127.0.0.1", port) +
                    "\n");
    if (line.browser) sito::os::print("Se il browser non si apre da solo, scrivi questo indirizzo nella sua barra.\n");
    sito::os::print("Lascia aperta questa finestra finché usi quaderno; per chiuderlo, Ctrl+C.\n");
}

void browser_failed(const std::string& url) { sito::os::print("Il browser non si è aperto: apri tu " + url + "\n"); }

}  // namespace

int main(int argc, char** argv)
{
    sito::command_line line;
    std::string error;
    if (!sito::parse_command_line(sito::os::arguments(argc, argv), line, error)) return fail(error, 2);
    if (line.help) {
        sito::os::print(sito::help_text);
        return 0;
    }
    const std::optional<fs::path> folder = site_folder(line, error);
    const std::optional<sito::site> files = folder ? sito::read_site(*folder, error) : std::nullopt;
    if (!files) return fail(error, 1);

    sito::os::catch_end();
    sito::bounded_server server;
    serve_site(server, *files, line.verbose);
    std::string note;
    const int port = bind_port(server, line, note, error);
    if (port < 0) return fail(error, 1);
    announce(line, port, note);
    // Before any connection is taken, so that none is left open in the
    // browser that the opener may start.
    if (line.browser) sito::os::open_browser(address("127.0.0.1", port), browser_failed);
    std::thread serving([&server] { server.listen_after_bind(); });
    sito::os::wait_for_end();
    server.end();
    serving.join();
    sito::os::print("quaderno è chiuso.\n");
    return 0;
}
