// What the two Moodle printers share: which cases go, and which bytes have
// a UTF-8 text that both formats can hold.
#include "moodle.hpp"

#include <console/detail/cp1252.hpp>

#include <algorithm>
#include <cstdint>

namespace check {

export_plan plan_export(const quaderno::exercise& exercise, bool all, export_gap (*gap)(const quaderno::dialogue_case&))
{
    export_plan plan;
    for (const quaderno::dialogue_case& c : exercise.cases) {
        if (c.kind == quaderno::case_kind::runtime || (!all && c.kind == quaderno::case_kind::pc_16_bit)) continue;
        if (const export_gap why = gap(c); why != export_gap::none)
            plan.left_out.push_back({c.name, why});
        else
            plan.written.push_back(&c);
    }
    return plan;
}

export_gap text_gap(const std::string& bytes)
{
    // XML 1.0 holds no control character but tab, line feed and carriage
    // return, and a parser turns a carriage return into a line feed; VPL
    // drops every carriage return, and types its input into a terminal that
    // takes the others as editing keys.
    const auto control = [](char c) {
        const auto byte = static_cast<std::uint8_t>(c);
        return (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F;
    };
    const auto undefined = [](char c) {
        const auto byte = static_cast<std::uint8_t>(c);
        return byte >= 0x80 && console::detail::cp1252_to_unicode(byte) == 0;
    };
    if (std::any_of(bytes.begin(), bytes.end(), undefined)) return export_gap::undefined_byte;
    if (std::any_of(bytes.begin(), bytes.end(), control)) return export_gap::control_byte;
    return export_gap::none;
}

}  // namespace check
