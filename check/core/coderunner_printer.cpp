// A CodeRunner question in Moodle XML, as Moodle documents its XML format
// (docs.moodle.org/en/Moodle_XML_format) and as CodeRunner reads it
// (questiontype.php, import_from_xml in moodle-qtype_coderunner): every test
// case needs testcode, stdin, expected and extra, each with its text, and
// the useasexample attribute; a question field left empty is taken from the
// c_program prototype. The fields are those of a c_program question as
// Moodle exports it (docs/editor/example_questions/01-hello-world.xml there).
//
// CodeRunner's default grader (EqualityGrader) compares byte for byte after
// dropping the blanks at the end of every line and of the whole output, so a
// blank missing at the end of a prompt passes there; the text expected still
// keeps it.
#include "moodle.hpp"

#include "compare.hpp"
#include "printers.hpp"
#include "verdicts.hpp"

#include <algorithm>
#include <utility>

namespace check {

namespace {

export_gap coderunner_gap(const quaderno::dialogue_case& c) { return text_gap(c.input + c.output); }

// The question's fields after its text, in the order Moodle exports them;
// an empty one is the prototype's.
const std::pair<const char*, const char*> question_fields[] = {
    {"defaultgrade", "1"},
    {"penalty", "0"},
    {"hidden", "0"},
    {"idnumber", ""},
    {"coderunnertype", "c_program"},
    {"prototypetype", "0"},
    {"allornothing", "1"},
    {"penaltyregime", "10, 20, ..."},
    {"precheck", "0"},
    {"hidecheck", "0"},
    {"showsource", "0"},
    {"answerboxlines", "18"},
    {"answerboxcolumns", "100"},
    {"answerpreload", ""},
    {"globalextra", ""},
    {"useace", "1"},
    {"resultcolumns", ""},
    {"template", ""},
    {"iscombinatortemplate", ""},
    {"allowmultiplestdins", ""},
    {"answer", ""},
    {"validateonsave", "1"},
    {"testsplitterre", ""},
    {"language", ""},
    {"acelang", ""},
    {"sandbox", ""},
    {"grader", ""},
    {"cputimelimitsecs", ""},
    {"memlimitmb", ""},
    {"sandboxparams", ""},
    {"templateparams", ""},
    {"hoisttemplateparams", "1"},
    {"extractcodefromjson", "1"},
    {"templateparamslang", "None"},
    {"templateparamsevalpertry", "0"},
    {"templateparamsevald", "{}"},
    {"twigall", "0"},
    {"uiplugin", ""},
    {"uiparameters", ""},
    {"attachments", "0"},
    {"attachmentsrequired", "0"},
    {"maxfilesize", "10240"},
    {"filenamesregex", ""},
    {"filenamesexplain", ""},
    {"displayfeedback", "1"},
    {"giveupallowed", "0"},
    {"prototypeextra", ""},
};

// An element holding one text: <name><text>…</text></name>.
void text_element(std::ostream& out, const char* indent, const char* name, const std::string& text,
                  const char* attributes = "")
{
    out << indent << "<" << name << attributes << ">\n"
        << indent << "  <text>" << markup_escaped(text) << "</text>\n"
        << indent << "</" << name << ">\n";
}

// The notes of the cases, each once, with the inputs of the cases it is for
// when it is not every case's: a student sees the tests by their input.
std::vector<verdicts::question_note> notes_of(const std::vector<const quaderno::dialogue_case*>& cases)
{
    std::vector<verdicts::question_note> notes;
    for (const quaderno::dialogue_case* c : cases) {
        if (c->note.empty()) continue;
        auto same = std::find_if(notes.begin(), notes.end(),
                                 [&](const verdicts::question_note& n) { return n.text == c->note; });
        if (same == notes.end()) same = notes.insert(notes.end(), {c->note, {}});
        std::string typed = as_utf8(c->input);
        std::replace(typed.begin(), typed.end(), '\n', ' ');
        same->inputs.push_back(typed.substr(0, typed.find_last_not_of(' ') + 1));
    }
    for (verdicts::question_note& n : notes)
        if (n.inputs.size() == cases.size()) n.inputs.clear();
    return notes;
}

// Each test is shown with its result: the exact texts are what the exercise
// asks for, and a student who cannot see which one differs cannot mend it.
void write_test(std::ostream& out, const quaderno::dialogue_case& c, bool example)
{
    out << "      <testcase testtype=\"0\" useasexample=\"" << (example ? 1 : 0)
        << "\" hiderestiffail=\"0\" mark=\"1.0000000\">\n";
    text_element(out, "        ", "testcode", "");
    text_element(out, "        ", "stdin", as_utf8(c.input));
    text_element(out, "        ", "expected", as_utf8(c.output));
    text_element(out, "        ", "extra", "");
    text_element(out, "        ", "display", "SHOW");
    out << "      </testcase>\n";
}

}  // namespace

std::vector<left_out_case> write_coderunner_question(std::ostream& out, const quaderno::exercise& exercise, bool all)
{
    const export_plan plan = plan_export(exercise, all, coderunner_gap);
    const std::string name(exercise.name);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- " << verdicts::export_heading(name, "CodeRunner") << " -->\n";
    for (const left_out_case& c : plan.left_out) out << "<!-- " << verdicts::not_exported(c.name, c.why) << " -->\n";
    out << "<quiz>\n  <question type=\"coderunner\">\n";
    text_element(out, "    ", "name", verdicts::question_name(name));
    text_element(out, "    ", "questiontext",
                 verdicts::question_text(name, std::string(exercise.summary), notes_of(plan.written)),
                 " format=\"html\"");
    text_element(out, "    ", "generalfeedback", "", " format=\"html\"");
    for (const auto& [field, value] : question_fields)
        out << "    <" << field << ">" << value << "</" << field << ">\n";
    out << "    <testcases>\n";
    for (const quaderno::dialogue_case* c : plan.written) write_test(out, *c, c == plan.written.front());
    out << "    </testcases>\n  </question>\n</quiz>\n";
    return plan.left_out;
}

}  // namespace check
