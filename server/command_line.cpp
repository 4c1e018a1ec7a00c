// Reading the command line.
#include "command_line.hpp"

#include <cstdlib>
#include <string_view>

namespace sito {

namespace {

constexpr const char* usage = "uso: quaderno-sito [--rete] [--porta N] [--sito CARTELLA] [--senza-browser] [--verbose]";

bool parse_port(const std::string& text, int& port)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || number < 0 || number > 65535) return false;
    port = static_cast<int>(number);
    return true;
}

bool set_flag(command_line& line, std::string_view option)
{
    if (option == "--rete")
        line.network = true;
    else if (option == "--senza-browser")
        line.browser = false;
    else if (option == "--verbose")
        line.verbose = true;
    else if (option == "--help")
        line.help = true;
    else
        return false;
    return true;
}

}  // namespace

const char* const help_text =
    "uso: quaderno-sito [--rete] [--porta N] [--sito CARTELLA] [--senza-browser] [--verbose]\n"
    "\n"
    "Apre nel browser gli esercizi di quaderno, con l'editor e il compilatore C,\n"
    "senza bisogno di internet: li serve questo computer finché il programma resta\n"
    "aperto. Per chiuderlo: Ctrl+C, o si chiude la sua finestra.\n"
    "\n"
    "  --rete           li serve anche agli altri computer e ai telefoni della rete\n"
    "                   (il laboratorio), e mostra l'indirizzo da aprire con il suo\n"
    "                   codice QR\n"
    "  --porta N        usa la porta N (di solito la 8000, o un'altra libera se la\n"
    "                   8000 è occupata; con 0, una libera qualsiasi)\n"
    "  --sito CARTELLA  serve il sito che è in CARTELLA (di solito quello che sta\n"
    "                   accanto al programma)\n"
    "  --senza-browser  non apre il browser\n"
    "  --verbose        scrive una riga per ogni richiesta\n"
    "  --help           mostra questo aiuto\n";

bool parse_command_line(const std::vector<std::string>& words, command_line& line, std::string& error)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view option = words[i];
        if (option == "--porta" || option == "--sito") {
            if (i + 1 == words.size() || words[i + 1].empty()) {
                error = std::string(option) + " vuole un valore\n" + usage;
                return false;
            }
            const std::string& value = words[++i];
            if (option == "--sito") {
                line.folder = value;
            } else if (!parse_port(value, line.port)) {
                error = "--porta vuole un numero da 0 a 65535, non " + value;
                return false;
            }
        } else if (!set_flag(line, option)) {
            error = (option.starts_with("-") ? "opzione sconosciuta: " : "argomento inatteso: ") + std::string(option) +
                    "\n" + usage;
            return false;
        }
    }
    return true;
}

}  // namespace sito
