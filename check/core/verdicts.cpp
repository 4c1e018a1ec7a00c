// The checker's Italian, all of it.
#include "verdicts.hpp"

#include "class_layout.hpp"
#include "printers.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace check::verdicts {

const char* const input = "dati in ingresso";
const char* const nothing_typed = "(nessun dato)";
const char* const output = "uscita";
const char* const output_key = "↵ a capo, · spazio alla fine della riga, ⌁ fine senza a capo";
const char* const expected = "atteso";
const char* const received = "ricevuto";
const char* const nothing = "(niente)";
const char* const game = "partita";
const char* const program_turn = "programma";
const char* const answer_turn = "risposta ";
const char* const errors = "messaggi di errore del programma";
const char* const note = "nota";
const char* const same_fault_in = "stesso errore anche in";
const char* const accepted = "accettate";
const char* const exercise = "esercizio";
const char* const program = "programma";
const char* const skipped_16_bit = "dipende dall'aritmetica del PC a 16 bit (--all per provarlo)";

namespace {

std::string quoted(const std::string& bytes) { return "«" + visible(bytes) + "»"; }

// "2 secondi", "1 secondo", "0,5 secondi".
std::string seconds(double value)
{
    if (value == 1) return "1 secondo";
    char text[32];
    if (value == std::floor(value))
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%g", value);
    std::string out = text;
    for (char& c : out)
        if (c == '.') c = ',';
    return out + " secondi";
}

// Whether a number, said in Italian, starts with a vowel: otto, undici,
// ottanta, ottocento, undicimila... ("tutti gli 8 casi").
bool starts_with_a_vowel(const std::string& number)
{
    return number.starts_with('8') || number == "11" || (number.size() == 5 && number.starts_with("11"));
}

std::string difference_verdict(const difference& d)
{
    const std::string line = std::to_string(d.line);
    switch (d.kind) {
    case difference_kind::none: return "";
    case difference_kind::missing_blank_at_end: return "manca uno spazio alla fine della riga " + line;
    case difference_kind::extra_blank_at_end: return "c'è uno spazio in più alla fine della riga " + line;
    case difference_kind::missing_final_break: return "manca l'a capo alla fine della riga " + line;
    case difference_kind::extra_final_break: return "c'è un a capo in più dopo l'ultima riga";
    case difference_kind::stopped_early:
        return "il programma si è fermato troppo presto: manca " + quoted(d.wanted) + " alla riga " + line;
    case difference_kind::wrote_more:
        return "il programma ha scritto ancora " + quoted(d.written) + " dopo l'ultimo testo";
    case difference_kind::line_goes_on:
        return "il programma ha scritto ancora " + quoted(d.written) + " dove doveva finire la riga " + line;
    case difference_kind::line_ends_early:
        return "il programma è andato a capo troppo presto alla riga " + line + ": manca " + quoted(d.wanted);
    case difference_kind::tab:
        return "alla riga " + line + " c'è una tabulazione dove ci si aspettava " + quoted(d.wanted);
    case difference_kind::number:
        return "alla riga " + line + " il programma ha scritto " + d.written + " invece di " + d.wanted;
    case difference_kind::word:
    case difference_kind::character:
        return "alla riga " + line + " il programma ha scritto " + quoted(d.written) + " invece di " + quoted(d.wanted);
    case difference_kind::clears_screen:
        return "alla riga " + line +
               " il programma pulisce lo schermo, ma l'esercizio non lo fa mai (è accettato solo all'inizio, prima di "
               "ogni altro testo)";
    }
    return "";
}

// The allowances of the usual comparison, in the order they are named, with
// what their names ask of the words after them.
struct allowance_name {
    bool allowances::*needed;
    const char* name;
    bool plural;
    bool masculine;
};
constexpr allowance_name usual_allowances[] = {
    {&allowances::utf8, "lettere accentate in UTF-8", true, false},
    {&allowances::cp850, "lettere accentate per la console di Windows (CP850)", true, false},
    {&allowances::crlf, "a capo CR LF", true, true},
    {&allowances::cleared, "pulizia dello schermo all'inizio", false, false},
};

// Under --strict, the allowances that alone kept the texts apart: "lettere
// accentate in UTF-8 e a capo CR LF: con --strict non sono ammessi".
std::string strict_verdict(const allowances& would)
{
    std::vector<const allowance_name*> named;
    for (const allowance_name& a : usual_allowances)
        if (would.*a.needed) named.push_back(&a);
    std::string text;
    bool plural = named.size() > 1;
    bool masculine = false;
    for (std::size_t i = 0; i < named.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == named.size() ? " e " : ", ") + std::string(named[i]->name);
        plural = plural || named[i]->plural;
        masculine = masculine || named[i]->masculine;
    }
    if (!plural) return text + ": con --strict non è ammessa";
    return text + ": con --strict non sono " + (masculine ? "ammessi" : "ammesse");
}

// Says that the program went on without waiting for its answer, and why
// where the cause is likely.
std::string did_not_wait(const fault& f)
{
    const std::string went_on = "il programma non ha aspettato la risposta: ";
    if (f.leftover_line_break)
        return went_on +
               "probabilmente scanf(\"%c\") ha letto l'a capo rimasto dalla riga prima; scrivi scanf(\" %c\"), con "
               "uno spazio";
    return went_on + "ha scritto subito " + quoted(f.text);
}

std::string waits_for_key(const fault& f)
{
    std::string text = "il programma sembra aspettare che si prema un tasto (getch(), system(\"pause\")): dopo "
                       "l'ultimo dato non è terminato entro " +
                       seconds(f.seconds);
    if (f.maybe_buffered)
        text += "; l'ultima riga potrebbe essere ancora nel suo buffer: scrivi fflush(stdout); prima di aspettare il "
                "tasto";
    return text;
}

// Tells why no number agrees with the hints: the largest guess called
// "minore" and the smallest called "maggiore" leave nothing between them.
std::string contradiction(int too_low, int too_high)
{
    if (too_high > 100)
        return "ha detto «minore» per " + std::to_string(too_low) + ", ma il numero da indovinare è tra 1 e 100";
    if (too_low < 1)
        return "ha detto «maggiore» per " + std::to_string(too_high) + ", ma il numero da indovinare è tra 1 e 100";
    return "ha detto «minore» per " + std::to_string(too_low) + " e «maggiore» per " + std::to_string(too_high) +
           ", ma tra i due non c'è nessun numero";
}

}  // namespace

std::string verdict(const fault& f)
{
    switch (f.kind) {
    case fault_kind::none: return "";
    case fault_kind::differs: return f.strict_only ? strict_verdict(f.would) : difference_verdict(f.first);
    case fault_kind::asks_for_more:
        return "il programma aspetta ancora dati, ma i dati in ingresso del caso sono finiti";
    case fault_kind::crashed: return "il programma si è interrotto per un errore (" + f.text + ")";
    case fault_kind::did_not_wait: return did_not_wait(f);
    case fault_kind::waits_for_key: return waits_for_key(f);
    case fault_kind::out_of_memory:
        return "il programma ha usato troppa memoria" +
               (f.mebibytes > 0 ? ": ha raggiunto il limite di " + std::to_string(f.mebibytes) + " MiB" : "");
    case fault_kind::loops:
        return "il programma non è terminato entro " + seconds(f.seconds) + ": forse un ciclo infinito";
    case fault_kind::idle:
        return "il programma non è terminato entro " + seconds(f.seconds) + ": era fermo, senza leggere né scrivere";
    case fault_kind::floods: return "il programma ha scritto più di un milione di caratteri: forse un ciclo infinito";
    case fault_kind::left_running:
        return "il programma è terminato, ma ha lasciato in funzione un altro programma che ne tiene aperta l'uscita";
    case fault_kind::silent:
        return "Il programma non ha mostrato niente in " + seconds(f.seconds) +
               ": aggiungi fflush(stdout); dopo ogni printf che precede uno scanf.";
    case fault_kind::asks_unseen:
        return "il programma aspetta una risposta senza aver mostrato la domanda: aggiungi fflush(stdout); dopo ogni "
               "printf che precede uno scanf";
    case fault_kind::ended_during_game: return "il programma è terminato prima della fine della partita";
    case fault_kind::contradicts: return "il programma si contraddice: " + contradiction(f.low, f.high);
    case fault_kind::swaps_hints:
        return "il programma scambia «maggiore» e «minore»: in questo esercizio «Il numero è minore» vuol dire che il "
               "numero introdotto è più piccolo di quello da indovinare, «Il numero è maggiore» che è più grande";
    case fault_kind::proposal_out_of_range:
        return "il programma ha proposto " + std::to_string(f.low) + ", che non è tra 1 e " + std::to_string(f.high);
    case fault_kind::wrote_after_game:
        return "il programma ha scritto ancora " + quoted(f.text) + " dopo la fine della partita";
    case fault_kind::not_ended_after_game: return "il programma non è terminato dopo la fine della partita";
    }
    return "";
}

std::string allowed(const allowances& used)
{
    std::string text;
    const auto add = [&](bool needed, const std::string& name) {
        if (needed) text += (text.empty() ? "" : ", ") + name;
    };
    for (const allowance_name& a : usual_allowances) add(used.*a.needed, a.name);
    add(used.pause, used.pause_text.empty() ? "pausa alla fine" : "pausa alla fine (" + quoted(used.pause_text) + ")");
    add(used.trailing_blanks, "spazi diversi alla fine delle righe");
    add(used.final_line_break, "a capo finale diverso");
    add(used.spellings, "parole dell'esercizio scritte correttamente");
    return text;
}

std::string tally(std::size_t passed, std::size_t total)
{
    const std::string of = std::to_string(total);
    if (total == 1) return passed == 1 ? "l'unico caso è superato" : "l'unico caso non è superato";
    if (total == 2 && passed == 2) return "entrambi i casi superati";
    if (passed == total) return (starts_with_a_vowel(of) ? "tutti gli " : "tutti i ") + of + " casi superati";
    if (passed == 0) return "nessun caso superato su " + of;
    if (passed == 1) return "1 caso su " + of + " superato";
    return std::to_string(passed) + " casi su " + of + " superati";
}

std::string left_out(std::size_t count, bool command_line)
{
    if (count == 1)
        return std::string("1 caso dipende dall'aritmetica del PC a 16 bit e non è stato provato") +
               (command_line ? " (--all per provarlo)" : "");
    return std::to_string(count) + " casi dipendono dall'aritmetica del PC a 16 bit e non sono stati provati" +
           (command_line ? " (--all per provarli)" : "");
}

std::string where(const difference& d)
{
    return "prima differenza: riga " + std::to_string(d.line) + ", colonna " + std::to_string(d.column);
}

std::string shown_case_heading(const std::string& name, const std::string& exercise_name)
{
    return "caso " + name + " di " + exercise_name + "\n";
}

std::string unknown_case(const std::string& name, const std::string& exercise_name)
{
    return "quaderno-check: l'esercizio " + exercise_name + " non ha un caso chiamato " + name +
           "; i suoi casi sono:\n";
}

std::string not_compiled(const std::string& program_name) { return program_name + ": il programma non compila"; }

std::vector<std::string> link_explanations(const std::string& messages)
{
    std::vector<std::string> names;
    for (const std::string_view marker : {"undefined reference to ", "undefined symbol: "}) {
        for (std::size_t at = messages.find(marker); at != std::string::npos; at = messages.find(marker, at + 1)) {
            std::size_t from = at + marker.size();
            // The quote before the name: ` or ' (ld), or ‘ where the locale has them.
            if (messages.compare(from, 3, "\u2018") == 0)
                from += 3;
            else if (from < messages.size() && (messages[from] == '`' || messages[from] == '\''))
                ++from;
            std::size_t end = from;
            while (end < messages.size() && (std::isalnum(static_cast<unsigned char>(messages[end])) != 0 ||
                                             messages[end] == '_' || messages[end] == ':' || messages[end] == '~'))
                ++end;
            // A name ends at its quote, its arguments or the line's end; not
            // at a blank, as in C++'s "vtable for Forma", which is no function.
            if (end < messages.size() && messages[end] == ' ') continue;
            std::string name = messages.substr(from, end - from);
            // MinGW's start calls WinMain when the program has no main.
            if (name == "WinMain" || name == "wWinMain") name = "main";
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    }
    std::vector<std::string> lines;
    for (const std::string& name : names)
        lines.push_back(name == "main" ? "manca la funzione «main», da cui il programma comincia: controlla come l'hai "
                                         "scritta (main, tutto minuscolo)"
                                       : "la funzione «" + name +
                                             "» è usata ma non esiste: controlla come l'hai scritta, o se manca la "
                                             "sua definizione");
    return lines;
}

std::string cannot_start(const start_error& error)
{
    switch (error.kind) {
    case start_failure::no_such_file: return "il file non esiste";
    case start_failure::not_executable: return "il file non si può eseguire: non ha il permesso di esecuzione";
    case start_failure::not_a_program: return "non è un programma per questo sistema";
    case start_failure::no_interpreter: return "è uno script, ma il suo interprete " + error.what + " non è installato";
    case start_failure::other: return error.what;
    }
    return error.what;
}

std::string no_compiler(bool cpp)
{
    return cpp ? "nessun compilatore C++ trovato (installa g++, oppure indicane uno con --cc)"
               : "nessun compilatore C trovato (installa gcc, oppure indicane uno con --cc)";
}

std::string compiler_not_started(const std::string& compiler, const start_error& error)
{
    return "impossibile avviare il compilatore " + compiler + ": " + cannot_start(error);
}

const char* const compiler_failed = "il compilatore è terminato con un errore";

const char* const student = "studente";
const char* const missing = "—";
const char* const does_not_compile = "non compila";
const char* const does_not_start = "non si avvia";

std::string students_with(std::size_t count) { return count == 1 ? "1 studente" : std::to_string(count) + " studenti"; }

std::string class_summary(std::size_t passed, std::size_t programs)
{
    if (passed == programs) {
        const std::string all = std::to_string(programs);
        if (programs == 1) return "l'unico programma supera tutti i casi";
        if (programs == 2) return "entrambi i programmi superano tutti i casi";
        return (starts_with_a_vowel(all) ? "tutti gli " : "tutti i ") + all + " programmi superano tutti i casi";
    }
    const std::string of = " su " + std::to_string(programs);
    if (passed == 0) return "nessun programma" + of + " supera tutti i casi";
    if (passed == 1) return "1 programma" + of + " supera tutti i casi";
    return std::to_string(passed) + " programmi" + of + " superano tutti i casi";
}

std::string characters(std::size_t count) { return std::to_string(count) + " caratteri"; }

std::string export_heading(const std::string& exercise_name, const std::string& format)
{
    return "Casi dell'esercizio " + exercise_name + " per " + format +
           ", scritti da quaderno-check. I testi sono in UTF-8, come li scrive un programma in C salvato in UTF-8.";
}

std::string not_exported(const std::string& case_name, export_gap why)
{
    const std::string start = "il caso " + case_name + " non è esportato: ";
    switch (why) {
    case export_gap::none: return "";
    case export_gap::undefined_byte: return start + "contiene un carattere che Windows-1252 non definisce";
    case export_gap::control_byte:
        return start + "contiene un carattere di controllo, che il formato non può contenere";
    case export_gap::input_not_lines:
        return start + "i suoi dati in ingresso non finiscono con un a capo, e VPL ne aggiunge sempre uno";
    case export_gap::input_starts_with_blank:
        return start +
               "i suoi dati in ingresso cominciano con uno spazio, che le versioni di VPL leggono in modo diverso";
    case export_gap::line_like_statement:
        return start + "una sua riga verrebbe letta da VPL come un'istruzione del file";
    case export_gap::line_too_long:
        return start + "una riga dei suoi dati in ingresso supera i 4095 caratteri che il terminale di VPL accetta";
    }
    return "";
}

std::string game_not_exported(const std::string& exercise_name)
{
    return exercise_name + " è un gioco: i suoi numeri sono estratti a caso, quindi non si può scrivere come casi con "
                           "dati e risultati fissi (quaderno-check lo prova giocando)";
}

std::string unknown_export_format(const std::string& format)
{
    return "--esporta vuole vpl o coderunner, non " + format;
}

std::string question_name(const std::string& exercise_name) { return "Esercizio " + exercise_name; }

std::string question_text(const std::string& exercise_name, const std::string& summary,
                          const std::vector<question_note>& notes)
{
    std::string text = "<p>Scrivi in C il programma <b>" + markup_escaped(exercise_name) +
                       "</b>: " + markup_escaped(summary) +
                       ".</p>\n<p>Il programma deve fare le domande e scrivere i risultati esattamente come "
                       "nell'esempio e nelle altre prove, lettera per lettera; i dati che si scrivono non compaiono "
                       "nell'uscita.</p>";
    for (const question_note& n : notes) {
        std::string inputs;
        for (const std::string& typed : n.inputs) inputs += (inputs.empty() ? "«" : ", «") + typed + "»";
        text += "\n<p>Nota" + (inputs.empty() ? "" : " per le prove con i dati " + markup_escaped(inputs)) + ": " +
                markup_escaped(n.text) + "</p>";
    }
    return text;
}

std::string class_heading(const std::string& name) { return "Classe " + name; }

std::string date(const calendar_date& day)
{
    static const char* const months[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                         "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    if (day.month < 1 || day.month > 12) return "";
    return (day.day == 1 ? "1°" : std::to_string(day.day)) + " " + months[day.month - 1] + " " +
           std::to_string(day.year);
}

std::string programs_checked(std::size_t done, std::size_t total, const std::string& who, const std::string& which)
{
    return std::to_string(done) + " di " + std::to_string(total) + (total == 1 ? " programma" : " programmi") + " — " +
           who + ", " + which;
}

const char* const not_checked_heading = "File non provati";

std::string notice(const class_notice& n)
{
    const std::string file = n.file + ": ";
    switch (n.kind) {
    case notice_kind::not_a_program: return file + "non è un programma";
    case notice_kind::not_a_source: return file + "non è un sorgente C o C++";
    case notice_kind::not_an_exercise: return file + "il nome non è quello di un esercizio";
    case notice_kind::not_tried: return file + "non provato: è stato provato " + n.other;
    case notice_kind::no_student: return file + "non è nella cartella di uno studente";
    case notice_kind::unsafe_name: return file + "il nome porta fuori dall'archivio: saltato";
    case notice_kind::damaged: return file + "nell'archivio è danneggiato: saltato";
    case notice_kind::too_large:
        return file + "supera " + std::to_string(source_bytes / 1000000) + " MB, troppo per un sorgente: saltato";
    case notice_kind::beyond_limit:
        return file + "non letto: l'archivio si espande oltre " + std::to_string(archive_bytes / 1000000) +
               " MB in tutto";
    case notice_kind::too_many_files:
        return "l'archivio contiene " + std::to_string(n.count) + " file: sono stati letti solo i primi " +
               std::to_string(archive_files);
    }
    return "";
}

const char* const similar_heading = "programmi molto simili: da guardare";
const char* const similar_section = "Programmi molto simili: da guardare";
const char* const similar_explanation =
    "Coppie di programmi che hanno in comune parti insolite, che il resto della classe non ha: un indizio per "
    "guardarli insieme, non la prova di una copia.";
const char* const unusual_lines = "righe insolite in comune";

std::string pair_heading(const similar_pair& p)
{
    return std::string(similar_heading) + " — " + p.first + " e " + p.second + " (" + p.exercise + ")";
}

std::string same_comment(const std::string& text) { return "stesso commento: «" + text + "»"; }

std::string same_text(const std::string& text) { return "stessa scritta: «" + text + "»"; }

std::string same_names(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return (names.size() == 1 ? "stesso nome insolito: " : "stessi nomi insoliti: ") + list;
}

std::string same_spacing(const std::vector<spacing_habit>& habits)
{
    std::string list;
    for (spacing_habit h : habits) {
        list += list.empty() ? "" : ", ";
        switch (h) {
        case spacing_habit::blank_before_semicolon: list += "uno spazio prima di «;»"; break;
        case spacing_habit::blank_before_comma: list += "uno spazio prima di «,»"; break;
        case spacing_habit::blank_inside_brackets: list += "spazi dentro le parentesi"; break;
        case spacing_habit::blank_before_bracket: list += "uno spazio tra una funzione e «(»"; break;
        case spacing_habit::blanks_between: list += "più spazi o una tabulazione tra due parole"; break;
        case spacing_habit::blanks_at_line_end: list += "spazi alla fine delle righe"; break;
        }
    }
    return "stessi spazi insoliti: " + list;
}

std::string more_lines(std::size_t count)
{
    return count == 1 ? "… e un'altra riga" : "… e altre " + std::to_string(count) + " righe";
}

std::string pair_summary(const similar_pair& p)
{
    std::string out;
    const auto add = [&](std::size_t count, const char* one, const char* many) {
        if (count == 0) return;
        out += (out.empty() ? "" : ", ") + (count == 1 ? std::string(one) : std::to_string(count) + " " + many);
    };
    add(p.lines.size(), "1 riga insolita", "righe insolite");
    add(p.comments.size(), "1 commento uguale", "commenti uguali");
    add(p.texts.size(), "1 scritta uguale", "scritte uguali");
    add(p.names.size(), "1 nome insolito uguale", "nomi insoliti uguali");
    if (!p.spacing.empty()) out += (out.empty() ? "" : ", ") + std::string("stessi spazi insoliti");
    return out;
}

std::string cases_with(const std::string& names, std::size_t count)
{
    return count == 1 ? "nel caso " + names : "in " + std::to_string(count) + " casi: " + names;
}

}  // namespace check::verdicts
