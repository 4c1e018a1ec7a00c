// The comparison and the verdicts, as one table: every Italian sentence the
// checker says of a difference, a fault or a tally, beside what brings it
// about, so that a reader sees them all together. A plain program with no
// test framework, so that the WebAssembly build runs the same table under
// Node.js: it prints each row that fails and ends with status 1.
#include <check/core/compare.hpp>
#include <check/core/verdicts.hpp>

#include <cstdio>
#include <string>
#include <utility>

namespace {

using check::fault;
using check::fault_kind;
using check::tolerance;

int failures = 0;

// Strings must match exactly; a mismatch prints the row's label with both strings, one under the
// other, so the difference is easy to see.
void expect(const std::string& what, const std::string& got, const std::string& wanted)
{
    // Passing rows print nothing, so the output is only the failures and the final count.
    if (got == wanted) return;
    ++failures;
    std::printf("FAILED %s\n  got:    %s\n  wanted: %s\n", what.c_str(), got.c_str(), wanted.c_str());
}

// One comparison case: the expected and received output, the tolerance, and the two sentences the
// checker should produce.
struct difference_row {
    const char* expected;
    const char* received;
    tolerance how;
    const char* verdict;  // empty: the texts count as the same
    const char* allowed;  // the allowances named
};

// An empty verdict means compare found the texts the same, perhaps only by using the allowances in
// the last field; a row can have both a verdict and an allowance, as in the CP850 row with SOLIDO.
const difference_row differences[] = {
    {"a \nb", "a \nb", tolerance::normal, "", ""},
    {"a \nb", "a\nb", tolerance::normal, "manca uno spazio alla fine della riga 1", ""},
    {"a\nb", "a \nb", tolerance::normal, "c'è uno spazio in più alla fine della riga 1", ""},
    {"a\n", "a", tolerance::normal, "manca l'a capo alla fine della riga 1", ""},
    {"a", "a\n", tolerance::normal, "c'è un a capo in più dopo l'ultima riga", ""},
    {"prezzo \nfine", "prezzo \n", tolerance::normal,
     "il programma si è fermato troppo presto: manca «fine» alla riga 2", ""},
    {"fine", "fine\nancora", tolerance::normal, "il programma ha scritto ancora «↵ancora» dopo l'ultimo testo", ""},
    {"fine", "fine, ancora", tolerance::normal, "il programma ha scritto ancora «, ancora» dopo l'ultimo testo", ""},
    {"uno\ndue", "uno tre\ndue", tolerance::normal,
     "il programma ha scritto ancora « tre» dove doveva finire la riga 1", ""},
    {"uno due\n", "uno\ndue\n", tolerance::normal,
     "il programma è andato a capo troppo presto alla riga 1: manca « due»", ""},
    {"a b", "a\tb", tolerance::normal, "alla riga 1 c'è una tabulazione dove ci si aspettava «·»", ""},
    {"vale 1.414214", "vale 1.414213", tolerance::normal,
     "alla riga 1 il programma ha scritto 1.414213 invece di 1.414214", ""},
    {"\n\xE8 un: CUBO", "\n\xE8 un: SOLIDO", tolerance::normal,
     "alla riga 2 il programma ha scritto «SOLIDO» invece di «CUBO»", ""},
    {"a=1", "a:1", tolerance::normal, "alla riga 1 il programma ha scritto «:» invece di «=»", ""},
    // The allowances, and --strict.
    {"perch\xE8", "perch\xC3\xA8", tolerance::normal, "", "lettere accentate in UTF-8"},
    {"a\nb", "a\r\nb", tolerance::normal, "", "a capo CR LF"},
    {"perch\xE8", "perch\xC3\xA8", tolerance::strict, "lettere accentate in UTF-8: con --strict non sono ammesse", ""},
    {"a\nb", "a\r\nb", tolerance::strict, "a capo CR LF: con --strict non sono ammessi", ""},
    {"\xE8\n", "\xC3\xA8\r\n", tolerance::strict,
     "lettere accentate in UTF-8 e a capo CR LF: con --strict non sono ammessi", ""},
    // CP850's accents, where they agree further than Windows-1252's bytes.
    {"\xE8 un: CUBO", "\x8A un: CUBO", tolerance::normal, "", "lettere accentate per la console di Windows (CP850)"},
    {"perch\xE9 s\xEC \xE0", "perch\x82 s\x8D \x85", tolerance::normal, "",
     "lettere accentate per la console di Windows (CP850)"},
    {"\xE8 un: CUBO", "\xE8 un: SOLIDO", tolerance::normal,
     "alla riga 1 il programma ha scritto «SOLIDO» invece di «CUBO»", ""},
    {"\xE8 un: CUBO", "\x8A un: SOLIDO", tolerance::normal,
     "alla riga 1 il programma ha scritto «SOLIDO» invece di «CUBO»",
     "lettere accentate per la console di Windows (CP850)"},
    {"\xE8", "\x8A", tolerance::strict,
     "lettere accentate per la console di Windows (CP850): con --strict non sono ammesse", ""},
    // A screen cleared before the first words, as clear (TERM=xterm, linux,
    // vt100), `clear -x`, a hand-written sequence and cls to a pipe write it;
    // later, or a cursor only sent home, it is a difference.
    {"primo \n", "\x1B[H\x1B[2J\x1B[3Jprimo \n", tolerance::normal, "", "pulizia dello schermo all'inizio"},
    {"primo \n", "\x1B[H\x1B[J\x1B[3Jprimo \n", tolerance::normal, "", "pulizia dello schermo all'inizio"},
    {"primo \n", "\x1B[H\x1B[Jprimo \n", tolerance::normal, "", "pulizia dello schermo all'inizio"},
    {"primo \n", "\x1B[2J\x1B[1;1Hprimo \n", tolerance::normal, "", "pulizia dello schermo all'inizio"},
    {"primo \n", "\f\fprimo \n", tolerance::normal, "", "pulizia dello schermo all'inizio"},
    {"primo \n", "\x1B[Hprimo \n", tolerance::normal, "alla riga 1 il programma ha scritto «\\x1B» invece di «p»", ""},
    {"primo \nsecondo \n", "primo \n\x1B[H\x1B[2J\x1B[3Jsecondo \n", tolerance::normal,
     "alla riga 2 il programma pulisce lo schermo, ma l'esercizio non lo fa mai (è accettato solo all'inizio, prima "
     "di ogni altro testo)",
     ""},
    {"primo \n", "\fprimo \r\n", tolerance::strict,
     "a capo CR LF e pulizia dello schermo all'inizio: con --strict non sono ammessi", ""},
    {"primo \n", "\fprimo \n", tolerance::strict, "pulizia dello schermo all'inizio: con --strict non è ammessa", ""},
    // --tollerante.
    {"a \nb", "a\nb", tolerance::tolerant, "", "spazi diversi alla fine delle righe"},
    {"a\n", "a", tolerance::tolerant, "", "a capo finale diverso"},
    {"a \nb \n", "a\nb", tolerance::tolerant, "", "spazi diversi alla fine delle righe, a capo finale diverso"},
    {"la qantit\xE0 dei richisti", "la quantit\xE0 dei richiesti", tolerance::tolerant, "",
     "parole dell'esercizio scritte correttamente"},
    {"la qantit\xE0 dei richisti", "la qantit\xE0 dei richiesti", tolerance::tolerant, "",
     "parole dell'esercizio scritte correttamente"},
    {"la qantit\xE0", "la quantit\xE0", tolerance::normal,
     "alla riga 1 il programma ha scritto «quantità» invece di «qantità»", ""},
    {"uno due", "uno tre", tolerance::tolerant, "alla riga 1 il programma ha scritto «tre» invece di «due»", ""},
    // What it allows is passed over to the first difference it does not.
    {"la qantit\xE0 \ndue", "la quantit\xE0\ntre", tolerance::tolerant,
     "alla riga 2 il programma ha scritto «tre» invece di «due»", ""},
    {"la qantit\xE0 uno", "la quantit\xE0 due", tolerance::tolerant,
     "alla riga 1 il programma ha scritto «due» invece di «uno»", ""},
};

// A fault turned straight into a sentence, with no comparison involved.
struct fault_row {
    fault f;
    const char* verdict;
};

// With designated initializers, unset fields keep their defaults, so out_of_memory without
// mebibytes gives the shorter sentence; 1.5 seconds is written with an Italian decimal comma,
// "1,5"; the three contradicts rows show that the same kind gives different sentences depending on
// low and high.
const fault_row faults[] = {
    {{.kind = fault_kind::asks_for_more},
     "il programma aspetta ancora dati, ma i dati in ingresso del caso sono finiti"},
    {{.kind = fault_kind::crashed, .text = "segnale 11"}, "il programma si è interrotto per un errore (segnale 11)"},
    {{.kind = fault_kind::out_of_memory}, "il programma ha usato troppa memoria"},
    {{.kind = fault_kind::out_of_memory, .mebibytes = 256},
     "il programma ha usato troppa memoria: ha raggiunto il limite di 256 MiB"},
    {{.kind = fault_kind::loops, .seconds = 2},
     "il programma non è terminato entro 2 secondi: forse un ciclo infinito"},
    {{.kind = fault_kind::idle, .seconds = 1.5},
     "il programma non è terminato entro 1,5 secondi: era fermo, senza leggere né scrivere"},
    {{.kind = fault_kind::floods}, "il programma ha scritto più di un milione di caratteri: forse un ciclo infinito"},
    {{.kind = fault_kind::left_running},
     "il programma è terminato, ma ha lasciato in funzione un altro programma che ne tiene aperta l'uscita"},
    {{.kind = fault_kind::silent, .seconds = 2},
     "Il programma non ha mostrato niente in 2 secondi: aggiungi fflush(stdout); dopo ogni printf che precede uno "
     "scanf."},
    {{.kind = fault_kind::asks_unseen},
     "il programma aspetta una risposta senza aver mostrato la domanda: aggiungi fflush(stdout); dopo ogni printf "
     "che precede uno scanf"},
    {{.kind = fault_kind::ended_during_game}, "il programma è terminato prima della fine della partita"},
    {{.kind = fault_kind::contradicts, .low = 100, .high = 101},
     "il programma si contraddice: ha detto «minore» per 100, ma il numero da indovinare è tra 1 e 100"},
    {{.kind = fault_kind::contradicts, .low = 0, .high = 1},
     "il programma si contraddice: ha detto «maggiore» per 1, ma il numero da indovinare è tra 1 e 100"},
    {{.kind = fault_kind::contradicts, .low = 50, .high = 51},
     "il programma si contraddice: ha detto «minore» per 50 e «maggiore» per 51, ma tra i due non c'è nessun numero"},
    {{.kind = fault_kind::swaps_hints},
     "il programma scambia «maggiore» e «minore»: in questo esercizio «Il numero è minore» vuol dire che il numero "
     "introdotto è più piccolo di quello da indovinare, «Il numero è maggiore» che è più grande"},
    {{.kind = fault_kind::proposal_out_of_range, .low = 11, .high = 10},
     "il programma ha proposto 11, che non è tra 1 e 10"},
    {{.kind = fault_kind::wrote_after_game, .text = "Ciao!"},
     "il programma ha scritto ancora «Ciao!» dopo la fine della partita"},
    {{.kind = fault_kind::not_ended_after_game}, "il programma non è terminato dopo la fine della partita"},
};

// A pass count and a case count, with the Italian sentence that reports them.
struct tally_row {
    std::size_t passed, total;
    const char* says;
};

// The rows cover the grammar the sentence has to follow: the singular for a single case,
// "entrambi" for two out of two, "gli" before 8, 11 and 80 and "i" otherwise, and "nessun" when
// none passed.
const tally_row tallies[] = {
    {1, 1, "l'unico caso è superato"},    {0, 1, "l'unico caso non è superato"},
    {10, 10, "tutti i 10 casi superati"}, {0, 5, "nessun caso superato su 5"},
    {1, 5, "1 caso su 5 superato"},       {3, 5, "3 casi su 5 superati"},
    {8, 8, "tutti gli 8 casi superati"},  {11, 11, "tutti gli 11 casi superati"},
    {21, 21, "tutti i 21 casi superati"}, {80, 80, "tutti gli 80 casi superati"},
    {2, 2, "entrambi i casi superati"},   {1, 2, "1 caso su 2 superato"},
};

}  // namespace

// Runs the tables in order, then the pause allowance, start failures and linker messages, and
// returns 1 if any row failed.
int main()
{
    for (const difference_row& row : differences) {
        const check::comparison c = check::compare(row.expected, row.received, row.how);
        // A fault left at its defaults must give an empty verdict, as the rows whose texts count
        // as the same require.
        fault f;
        // Only a real difference fills in the fault; strict_only carries the cases that only
        // --strict rejects, which give the "con --strict non sono ammessi" sentences.
        if (!c.same) {
            f.kind = fault_kind::differs;
            f.first = c.first;
            f.strict_only = c.strict_only;
            f.would = c.would;
        }
        // The label uses check::visible on both texts, so failures that involve escapes, CR or
        // accented bytes still print in readable form.
        const std::string what = check::visible(row.expected) + " / " + check::visible(row.received);
        expect(what, check::verdicts::verdict(f), row.verdict);
        // The allowances used are checked even when the texts count as the same, since a row can
        // pass and still name an allowance.
        expect(what + " (allowances)", check::verdicts::allowed(c.used), row.allowed);
    }
    // Here the expected sentence is also the label, since a fault row has no input text to show.
    for (const fault_row& row : faults) expect(row.verdict, check::verdicts::verdict(row.f), row.verdict);
    for (const tally_row& row : tallies) expect(row.says, check::verdicts::tally(row.passed, row.total), row.says);
    check::allowances pause;
    pause.pause = true;
    pause.pause_text = "Premere un tasto per continuare . . . ";
    // The trailing blank of the pause text is shown as · inside the quotes, so it is not lost at
    // the end of the sentence.
    expect("pause", check::verdicts::allowed(pause), "pausa alla fine («Premere un tasto per continuare . . .·»)");
    // Why a program could not start.
    const std::pair<check::start_error, const char*> not_started[] = {
        {{check::start_failure::no_such_file}, "il file non esiste"},
        {{check::start_failure::not_executable}, "il file non si può eseguire: non ha il permesso di esecuzione"},
        {{check::start_failure::not_a_program}, "non è un programma per questo sistema"},
        {{check::start_failure::no_interpreter, "python3"},
         "è uno script, ma il suo interprete python3 non è installato"},
        {{check::start_failure::other, "Too many open files"}, "Too many open files"},
    };
    // An other failure passes its system message through as it is; the rest get fixed sentences,
    // and no_interpreter names the interpreter.
    for (const auto& [error, says] : not_started) expect(says, check::verdicts::cannot_start(error), says);
    // What the linker's undefined references mean: GNU ld's, with C++'s
    // arguments after the name and a name met twice; MinGW's start without
    // main; lld's, as the page's wasm-ld writes it; a locale's quotes.
    const std::string missing = " è usata ma non esiste: controlla come l'hai scritta, o se manca la sua definizione";
    // An undefined WinMain, the MinGW form in the table below, is explained with this sentence,
    // since the program has no main.
    const std::string no_main =
        "manca la funzione «main», da cui il programma comincia: controlla come l'hai scritta (main, tutto minuscolo)";
    // Explanations are joined with |; an empty string means nothing is explained. somma, though
    // undefined twice, gives one line; Media(int, int) loses its argument list; a compile error
    // and a vtable reference give nothing.
    const std::pair<const char*, std::string> linked[] = {
        {"/usr/bin/ld: /tmp/cc1.o: in function `main':\nlink.c:(.text+0xf): undefined reference to `somma'\n"
         "link.c:(.text+0x2f): undefined reference to `somma'\nlink.c:(.text+0x3f): undefined reference to "
         "`Media(int, int)'\ncollect2: error: ld returned 1 exit status\n",
         "la funzione «somma»" + missing + "|la funzione «Media»" + missing},
        {"crt0_c.c:(.text.startup+0x2e): undefined reference to `WinMain'\n", no_main},
        {"wasm-ld: error: /tmp/longside-1a2b.o: undefined symbol: Somma\n", "la funzione «Somma»" + missing},
        {"undefined reference to \u2018getch\u2019\n", "la funzione «getch»" + missing},
        {"link.c:3:5: error: expected ';' before 'return'\n", ""},
        {"forma.cpp:(.text+0x1f): undefined reference to `vtable for Forma'\n", ""},
    };
    for (const auto& [messages, says] : linked) {
        std::string lines;
        // Several explanations are joined into one string, so a single exact comparison checks
        // both their number and their order.
        for (const std::string& line : check::verdicts::link_explanations(messages))
            lines += (lines.empty() ? "" : "|") + line;
        expect(messages, lines, says);
    }
    // The total is always printed, zero included, so a run that passes still leaves a line of
    // output.
    std::printf("%d failed\n", failures);
    // Exit status 1 on any failure lets the native and the WebAssembly builds both fail a scripted
    // run.
    return failures == 0 ? 0 : 1;
}
