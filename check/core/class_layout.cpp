// Sorting a class's files into students and programs (class_layout.hpp).
#include "class_layout.hpp"

#include "source_language.hpp"

#include <dialogues/exercises.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace check {

namespace {

std::string lowercase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A file's name without its extension, and its extension with its point.
std::string stem(const std::string& name)
{
    const std::size_t point = name.rfind('.');
    return point == std::string::npos || point == 0 ? name : name.substr(0, point);
}

std::string extension(const std::string& name) { return lowercase(name.substr(stem(name).size())); }

// Documents and what compilers and editors leave beside a program: never a script.
bool is_document(const std::string& ext)
{
    static const std::set<std::string> documents = {
        "",     ".txt", ".md",  ".pdf", ".doc", ".docx", ".odt",    ".rtf", ".html",   ".htm", ".jpg",
        ".png", ".zip", ".exe", ".o",   ".obj", ".dev",  ".layout", ".cbp", ".depend", ".win", ".h",
    };
    return documents.count(ext) != 0;
}

// Splits a path into its names; false when it would lead out of the class
// (a "..", or an absolute path, which no archive should hold).
bool split_path(const std::string& path, std::vector<std::string>& parts)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':')) return false;
    std::string part;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/' && path[i] != '\\') {
            part += path[i];
            continue;
        }
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        part.clear();
    }
    return true;
}

// What nobody handed in: hidden files, a Mac's resource forks, Windows' thumbnails.
bool is_junk(const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
        if (part.starts_with('.') || part == "__MACOSX") return true;
    const std::string last = lowercase(parts.back());
    return last == "thumbs.db" || last == "desktop.ini";
}

// A name as Moodle's download makes it: "Nome Cognome_123456_assignsubmission_file",
// then "_<file>" when folders are off.
struct moodle_name {
    std::string student;
    std::string id;
    std::string file;  // folders off: the file's own name
};

std::optional<moodle_name> read_moodle_name(const std::string& part)
{
    const std::string marker = "_assignsubmission_";
    const std::size_t at = part.find(marker);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t blank = part.rfind('_', at == 0 ? 0 : at - 1);
    if (blank == std::string::npos || blank == 0 || blank + 1 == at) return std::nullopt;
    const std::string id = part.substr(blank + 1, at - blank - 1);
    if (!std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const std::string after = part.substr(at + marker.size());
    const std::size_t type_end = after.find('_');
    if (type_end == 0 || after.empty()) return std::nullopt;
    return moodle_name{part.substr(0, blank), id, type_end == std::string::npos ? "" : after.substr(type_end + 1)};
}

// A file placed with its student.
struct placed_file {
    std::string student;  // empty: no student's
    std::string id;       // Moodle's id of the student
    std::string name;     // the file's own name
    std::string path;
    bool program;
};

struct runnable {
    program_kind kind;
    const placed_file* file;
};

std::optional<runnable> as_runnable(const placed_file& f, const layout_options& options)
{
    const std::string ext = extension(f.name);
    if (source_language(f.name)) return runnable{program_kind::c_source, &f};
    if (f.program && !options.archive) return runnable{program_kind::program, &f};
    // A Python script runs with Python where --con names no interpreter.
    if ((options.scripts && !is_document(ext)) || ext == ".py") return runnable{program_kind::script, &f};
    return std::nullopt;
}

bool better(const runnable& a, const runnable& b)
{
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.file->name < b.file->name;
}

class layout_builder {
public:
    explicit layout_builder(const layout_options& options) : options_(options) {}

    class_layout build(const std::vector<class_file>& files, std::size_t strip)
    {
        for (const class_file& f : files) place(f, strip);
        name_students();
        if (!options_.exercise.empty())
            out_.exercises = {options_.exercise};
        else
            for (const quaderno::exercise& e : quaderno::all_exercises()) exercise_names_.insert(std::string(e.name));
        for (const std::string& student : out_.students) sort_student(student);
        if (options_.exercise.empty())
            for (const quaderno::exercise& e : quaderno::all_exercises())
                if (done_.count(std::string(e.name)) != 0) out_.exercises.emplace_back(e.name);
        for (const placed_file& f : files_)
            if (f.student.empty()) tell(notice_kind::no_student, f);
        std::stable_sort(out_.programs.begin(), out_.programs.end(), [&](const auto& a, const auto& b) {
            return a.student != b.student ? a.student < b.student : order(a.exercise) < order(b.exercise);
        });
        return std::move(out_);
    }

private:
    void place(const class_file& f, std::size_t strip)
    {
        std::vector<std::string> parts;
        if (!split_path(f.path, parts)) {
            out_.notices.push_back({notice_kind::unsafe_name, "", f.path});
            return;
        }
        if (parts.empty() || is_junk(parts) || parts.size() <= strip) return;
        parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(strip));
        placed_file placed{"", "", parts.back(), f.path, f.program};
        if (const std::optional<moodle_name> m = read_moodle_name(parts[0])) {
            if (parts.size() == 1 && m->file.empty()) return;  // a submission's folder by itself
            moodle_ = true;
            placed.student = m->student;
            placed.id = m->id;
            if (parts.size() == 1) placed.name = m->file;
        } else if (parts.size() >= 2) {
            placed.student = parts[0];
        } else if (!options_.exercise.empty() && as_runnable(placed, options_)) {
            placed.student = stem(parts[0]);
        }
        files_.push_back(std::move(placed));
    }

    // Moodle's students by name, and by name and id where two share a name.
    void name_students()
    {
        std::map<std::string, std::set<std::string>> ids;
        for (const placed_file& f : files_)
            if (!f.student.empty()) ids[f.student].insert(f.id);
        for (placed_file& f : files_)
            if (!f.student.empty() && ids[f.student].size() > 1) f.student += " (" + f.id + ")";
        std::set<std::string> students;
        for (const placed_file& f : files_)
            if (!f.student.empty()) students.insert(f.student);
        out_.students.assign(students.begin(), students.end());
    }

    void sort_student(const std::string& student)
    {
        std::vector<const placed_file*> mine;
        for (const placed_file& f : files_)
            if (f.student == student) mine.push_back(&f);
        std::sort(mine.begin(), mine.end(), [](const auto* a, const auto* b) { return a->name < b->name; });
        std::vector<runnable> candidates;
        for (const placed_file* f : mine) {
            if (const std::optional<runnable> r = as_runnable(*f, options_))
                candidates.push_back(*r);
            else
                tell(options_.archive ? notice_kind::not_a_source : notice_kind::not_a_program, *f);
        }
        if (options_.exercise.empty())
            for_each_exercise(student, candidates);
        else
            for_one_exercise(student, candidates);
    }

    // Each program is the exercise its name says.
    void for_each_exercise(const std::string& student, const std::vector<runnable>& candidates)
    {
        std::map<std::string, runnable> best;
        for (const runnable& r : candidates) {
            const std::string exercise = lowercase(stem(r.file->name));
            if (exercise_names_.count(exercise) == 0) {
                tell(notice_kind::not_an_exercise, *r.file);
                continue;
            }
            const auto [at, first] = best.emplace(exercise, r);
            if (!first && better(r, at->second)) at->second = r;
        }
        for (const auto& [exercise, r] : best) take(student, exercise, r);
    }

    // The one program is the student's, named after the exercise or not;
    // of several, the one named after it, then the best kind.
    void for_one_exercise(const std::string& student, const std::vector<runnable>& candidates)
    {
        if (candidates.empty()) return;
        const auto named = [&](const runnable& r) { return lowercase(stem(r.file->name)) == options_.exercise; };
        const runnable chosen = *std::min_element(
            candidates.begin(), candidates.end(),
            [&](const auto& a, const auto& b) { return named(a) != named(b) ? named(a) : better(a, b); });
        take(student, options_.exercise, chosen);
        for (const runnable& r : candidates)
            if (stem(r.file->name) != stem(chosen.file->name)) tell(notice_kind::not_tried, *r.file, chosen.file->name);
    }

    void take(const std::string& student, const std::string& exercise, const runnable& r)
    {
        out_.programs.push_back({student, exercise, r.file->path, r.file->name, r.kind});
        done_.insert(exercise);
    }

    void tell(notice_kind kind, const placed_file& f, const std::string& other = "")
    {
        if (options_.archive || moodle_)
            out_.notices.push_back({kind, f.student, f.student.empty() ? f.path : f.name, other});
    }

    std::size_t order(const std::string& exercise) const
    {
        return static_cast<std::size_t>(std::find(out_.exercises.begin(), out_.exercises.end(), exercise) -
                                        out_.exercises.begin());
    }

    const layout_options& options_;
    std::vector<placed_file> files_;
    bool moodle_ = false;
    std::set<std::string> exercise_names_;
    std::set<std::string> done_;
    class_layout out_;
};

// Whether every file is in one folder that is no student's submission.
bool in_one_folder(const std::vector<class_file>& files)
{
    std::string folder;
    for (const class_file& f : files) {
        std::vector<std::string> parts;
        if (!split_path(f.path, parts) || parts.empty() || is_junk(parts)) continue;
        if (parts.size() < 2 || (!folder.empty() && parts[0] != folder)) return false;
        folder = parts[0];
    }
    return !folder.empty() && !read_moodle_name(folder);
}

}  // namespace

class_layout lay_out_class(const std::vector<class_file>& files, const layout_options& options)
{
    class_layout as_is = layout_builder(options).build(files, 0);
    if (!in_one_folder(files)) return as_is;
    class_layout inside = layout_builder(options).build(files, 1);
    return inside.students.size() > as_is.students.size() ? inside : as_is;
}

}  // namespace check
