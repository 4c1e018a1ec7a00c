// Fingerprinting a class's programs and finding the pairs too alike to be
// chance (similarity.hpp).
#include "similarity.hpp"

#include "c_tokens.hpp"
#include "classroom.hpp"

#include <dialogues/exercises.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

namespace check {

namespace {

// The length of a k-gram, in tokens. A line of a student's program is four
// to ten tokens; twelve span about two, so that a copied if-else is found
// whole. On the class in check/tests/fixtures/copies, k from 8 to 12 sets
// the copied pair (23 to 33 unusual fingerprints shared) well apart from
// the pairs written apart (at most 6 or 7); from 14 up, the three students
// who happened to write the refusal first share so long a run that a pair
// of them reaches 10 to 15.
constexpr std::size_t k = 12;

// The winnowing window, in k-grams: every run of at least k + window - 1 =
// 15 tokens that two programs share leaves a fingerprint in both. The
// exercises' programs are short (100 to 250 tokens), so the window is small,
// keeping about two k-grams in five.
constexpr std::size_t window = 4;

// How many programs of a class may hold a fingerprint (a line, a comment, a
// text, a name, a habit) for it to be unusual: beyond that it is the shape
// any right solution has, or a habit the class was taught. A sixth of the
// class and never fewer than two, so that in a class of 18 or more three
// students who copied from one source are still seen.
std::size_t few(std::size_t programs) { return std::max<std::size_t>(2, programs / 6); }

// Fewer programs than this tell nothing of what any solution has: two
// students who both wrote the plainest solution would look copied.
constexpr std::size_t least_programs = 5;

// A pair is shown when it shares at least `least_shared` unusual
// fingerprints, which are at least `least_part` of those of the program
// with fewer (its own: those that few programs hold, it included). On the
// fixture class, a copy of any one of the twenty programs shares all of that
// program's own, from 2 to 33 (the most ordinary programs leave too few to
// tell a copy from the same program written again: 14 of the 20 copies are
// found), while two programs written apart share at most 7, and then no more
// than 0.39 of one's own, or 6 that are 0.86 of one's own.
constexpr std::size_t least_shared = 8;
constexpr double least_part = 0.6;

// The most line pairs kept for a pair of programs.
constexpr std::size_t most_lines = 40;

// A text shorter than this in letters is a format or a command ("%d",
// "pause"), not a sentence that a student could spell their own way.
constexpr std::size_t least_text_letters = 8;
// A name or comment shorter than this is too common to say anything (i, x, max).
constexpr std::size_t least_name_length = 4;
constexpr std::size_t least_comment_length = 8;

using hash = std::uint64_t;

constexpr hash fnv_basis = 14695981039346656037ull;
constexpr hash fnv_prime = 1099511628211ull;

hash hashed(std::string_view text, hash h = fnv_basis)
{
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * fnv_prime;
    return h;
}

// Only ASCII letters, lower-cased, and digits: an exercise's output as it is
// compared with a text's skeleton (text_skeleton()).
std::string letters_and_digits(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
    }
    return out;
}

// Everything the exercise writes in its cases, as one skeleton.
std::string exercise_skeleton(const std::string& exercise)
{
    std::string all;
    if (const quaderno::exercise* e = quaderno::find_exercise(exercise))
        for (const quaderno::dialogue_case& c : e->cases) all += letters_and_digits(c.output) + "|";
    return all;
}

// Whether a text literal is one of the exercise's own texts, which every
// student copies: each of its pieces between conversions is in what the
// exercise writes.
bool is_exercise_text(const std::string& literal, const std::string& skeleton)
{
    const std::vector<std::string> pieces = text_skeleton(literal);
    return !pieces.empty() && std::all_of(pieces.begin(), pieces.end(), [&](const std::string& piece) {
        return skeleton.find(piece) != std::string::npos;
    });
}

std::size_t letters(const std::string& literal)
{
    std::size_t n = 0;
    for (const std::string& piece : text_skeleton(literal)) n += piece.size();
    return n;
}

// The habits with blanks a token shows with the token before it.
void note_habits(const c_token& before, const c_token& token, std::set<spacing_habit>& habits)
{
    if (token.line != before.line) return;
    const bool blank = !token.blanks_before.empty();
    const auto is = [](const c_token& t, const char* text) {
        return t.kind == token_kind::punctuation && t.text == text;
    };
    if (blank && is(token, ";")) habits.insert(spacing_habit::blank_before_semicolon);
    if (blank && is(token, ",")) habits.insert(spacing_habit::blank_before_comma);
    if (blank && (is(before, "(") || is(token, ")")) && !(is(before, "(") && is(token, ")")))
        habits.insert(spacing_habit::blank_inside_brackets);
    if (blank && is(token, "(") && before.kind == token_kind::library)
        habits.insert(spacing_habit::blank_before_bracket);
    if (token.blanks_before.size() > 1 || token.blanks_before.find('\t') != std::string::npos)
        habits.insert(spacing_habit::blanks_between);
}

// A program as the comparison sees it.
struct fingerprinted {
    const submitted_source* submitted;
    c_source source;
    std::unordered_map<hash, std::size_t> prints;  // each fingerprint, and where its first k-gram starts
    std::map<std::size_t, hash> line_shapes;       // each line's tokens, hashed
    std::set<hash> shapes;
    std::set<std::string> comments, texts, names;
    std::set<spacing_habit> habits;
};

// The token as it counts: a name the student chose as any other, an
// exercise's text as any other.
hash token_hash(const c_token& t, const std::string& skeleton)
{
    switch (t.kind) {
    case token_kind::name: return hashed("N");
    case token_kind::text: return is_exercise_text(t.text, skeleton) ? hashed("T") : hashed(t.text, hashed("S"));
    case token_kind::number: return hashed(t.text, hashed("0"));
    default: return hashed(t.text, hashed("K"));
    }
}

fingerprinted fingerprint(const submitted_source& submitted, const std::string& skeleton)
{
    fingerprinted f{&submitted, read_c_source(source_in_utf8(submitted.text)), {}, {}, {}, {}, {}, {}, {}};
    const std::vector<c_token>& tokens = f.source.tokens;
    std::vector<hash> hashes;
    for (const c_token& t : tokens) {
        hashes.push_back(token_hash(t, skeleton));
        auto [shape, first] = f.line_shapes.emplace(t.line, fnv_basis);
        shape->second = (shape->second ^ hashes.back()) * fnv_prime;
    }
    for (const auto& line : f.line_shapes) f.shapes.insert(line.second);
    std::vector<hash> grams;
    for (std::size_t i = 0; i + k <= tokens.size(); ++i) {
        hash h = fnv_basis;
        for (std::size_t j = i; j < i + k; ++j) h = (h ^ hashes[j]) * fnv_prime;
        grams.push_back(h);
    }
    // Winnowing: the smallest hash of each window, the rightmost of equals,
    // each position taken once.
    const std::size_t windows =
        grams.size() >= window ? grams.size() - window + 1 : std::min<std::size_t>(grams.size(), 1);
    std::size_t last = grams.size();
    for (std::size_t start = 0; start < windows; ++start) {
        const std::size_t end = std::min(grams.size(), start + window);
        std::size_t smallest = start;
        for (std::size_t i = start; i < end; ++i)
            if (grams[i] <= grams[smallest]) smallest = i;
        if (smallest != last) f.prints.emplace(grams[smallest], smallest);
        last = smallest;
    }
    for (const c_comment& c : f.source.comments)
        if (c.text.size() >= least_comment_length) f.comments.insert(c.text);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const c_token& t = tokens[i];
        if (t.kind == token_kind::text && letters(t.text) >= least_text_letters && !is_exercise_text(t.text, skeleton))
            f.texts.insert(t.text);
        if (t.kind == token_kind::name && t.text.size() >= least_name_length) f.names.insert(t.text);
        if (i > 0) note_habits(tokens[i - 1], t, f.habits);
        if (t.trailing_blanks) f.habits.insert(spacing_habit::blanks_at_line_end);
    }
    return f;
}

// How many programs hold each item.
template <typename item> struct tally {
    std::map<item, std::size_t> count;

    void add(const std::set<item>& items)
    {
        for (const item& i : items) ++count[i];
    }
    // The items both hold that no more than `limit` programs hold.
    std::vector<item> shared(const std::set<item>& a, const std::set<item>& b, std::size_t limit) const
    {
        std::vector<item> out;
        for (const item& i : a)
            if (b.count(i) != 0 && count.at(i) <= limit) out.push_back(i);
        return out;
    }
};

std::string trimmed(const std::string& line)
{
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    return line.substr(start, line.find_last_not_of(" \t") - start + 1);
}

// The lines that the shared fingerprints' k-grams cover in both, token by
// token, but for those that more than a few programs hold as they are.
std::vector<line_pair> lines_of_prints(const fingerprinted& a, const fingerprinted& b, const std::vector<hash>& prints,
                                       const tally<hash>& shapes, std::size_t limit)
{
    const auto unusual = [&](const fingerprinted& p, std::size_t line) {
        return shapes.count.at(p.line_shapes.at(line)) <= limit;
    };
    // Lines unusual in both programs; where a copy joined or split lines
    // there may be none, and then those unusual in either.
    std::set<std::pair<std::size_t, std::size_t>> both, either;
    for (hash h : prints) {
        const std::size_t at_a = a.prints.at(h), at_b = b.prints.at(h);
        for (std::size_t i = 0; i < k; ++i) {
            const std::size_t first = a.source.tokens[at_a + i].line, second = b.source.tokens[at_b + i].line;
            if (unusual(a, first) && unusual(b, second)) both.emplace(first, second);
            if (unusual(a, first) || unusual(b, second)) either.emplace(first, second);
        }
    }
    const std::set<std::pair<std::size_t, std::size_t>>& pairs = both.empty() ? either : both;
    std::vector<line_pair> out;
    for (const auto& [first, second] : pairs) {
        if (out.size() == most_lines) break;
        out.push_back({first, second, trimmed(a.source.lines[first - 1]), trimmed(b.source.lines[second - 1])});
    }
    return out;
}

}  // namespace

std::vector<similar_pair> similar_programs(const std::string& exercise, const std::vector<submitted_source>& sources)
{
    if (sources.size() < least_programs) return {};
    const std::string skeleton = exercise_skeleton(exercise);
    std::vector<fingerprinted> programs;
    for (const submitted_source& s : sources) programs.push_back(fingerprint(s, skeleton));

    std::unordered_map<hash, std::size_t> holders;
    tally<std::string> comments, texts, names;
    tally<spacing_habit> habits;
    tally<hash> shapes;
    for (const fingerprinted& p : programs) {
        for (const auto& print : p.prints) ++holders[print.first];
        shapes.add(p.shapes);
        comments.add(p.comments);
        texts.add(p.texts);
        names.add(p.names);
        habits.add(p.habits);
    }
    const std::size_t limit = few(programs.size());
    const auto unusual = [&](hash h) { return holders.at(h) <= limit; };
    const auto own = [&](const fingerprinted& p) {
        return static_cast<std::size_t>(
            std::count_if(p.prints.begin(), p.prints.end(), [&](const auto& print) { return unusual(print.first); }));
    };

    std::vector<similar_pair> pairs;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        for (std::size_t j = i + 1; j < programs.size(); ++j) {
            const fingerprinted& a = programs[i];
            const fingerprinted& b = programs[j];
            std::vector<hash> shared;
            for (const auto& print : a.prints)
                if (unusual(print.first) && b.prints.count(print.first) != 0) shared.push_back(print.first);
            const std::size_t fewer = std::min(own(a), own(b));
            if (shared.size() < least_shared ||
                static_cast<double>(shared.size()) < least_part * static_cast<double>(fewer))
                continue;
            std::sort(shared.begin(), shared.end(), [&](hash x, hash y) { return a.prints.at(x) < a.prints.at(y); });
            pairs.push_back({exercise, a.submitted->student, b.submitted->student, shared.size(),
                             lines_of_prints(a, b, shared, shapes, limit),
                             comments.shared(a.comments, b.comments, limit), texts.shared(a.texts, b.texts, limit),
                             names.shared(a.names, b.names, limit), habits.shared(a.habits, b.habits, limit)});
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const similar_pair& x, const similar_pair& y) { return x.shared > y.shared; });
    return pairs;
}

std::vector<similar_pair> similar_programs(const class_result& result)
{
    std::vector<similar_pair> all;
    for (const std::string& exercise : result.exercises) {
        std::vector<submitted_source> sources;
        for (const class_entry& e : result.entries)
            if (e.exercise == exercise && !e.source.empty()) sources.push_back({e.student, e.source});
        std::vector<similar_pair> found = similar_programs(exercise, sources);
        all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return all;
}

}  // namespace check
