// Failures as JSON for scripts.
#include "tools/qrv410/failure_json.h"

#include "host_operations/code_names.h"
#include "host_operations/json_values.h"
#include "tools/qrv410/commands.h"

namespace qrv410 {

using host_operations::json;

namespace {

// One row for each failing exit status. failure_kind_of looks a status up here and
// json_codes_reference prints the rows, so a row added here reaches both the error object and the
// reference.
constexpr failure_kind kinds[] = {
    {exit_usage, "usage", "bad usage or input: an unknown option, command or item, a value the device cannot take, a file that "
                          "cannot be read; nothing was changed"},
    {exit_failure, "failure", "a failure of the module, the host or the device: a failed host call, no reply, a refused command, a "
                              "transfer that did not complete"},
};

}  // namespace

std::span<const failure_kind> failure_kinds() { return kinds; }

const char* failure_kind_of(int exit_status) noexcept {
    for (const failure_kind& kind : kinds)
        if (kind.exit_status == exit_status) return kind.kind;
    // A status without a row, exit_success among them, also reads as "failure", so the result is
    // never null.
    return "failure";
}

std::string json_codes_reference() {
    std::string errors =
        "\n## `error`\n\n"
        "With `--json`, a run that fails prints one JSON object on standard output, as a run that succeeds does. Where the "
        "command printed a report before it failed (an upload, a download, a method run, `device send`), the report gets an "
        "`error` member; otherwise the object holds only it:\n\n"
        "    {\"error\": {\"kind\": \"usage\", \"message\": \"there is no item named \\\"nosuch\\\"\", \"exit_status\": 2}}\n\n"
        "`message` is the text printed on standard error (without `qrv410: `), `exit_status` the program's exit status.\n\n"
        "| `kind` | `exit_status` | Meaning |\n|---|---:|---|\n";
    for (const failure_kind& kind : kinds)
        errors.append("| ").append(kind.kind).append(" | ").append(std::to_string(kind.exit_status)).append(" | ").append(kind.meaning).append(" |\n");
    return host_operations::json_codes_markdown(
        "The numeric codes of qrv410's JSON",
        "What the numbers in the JSON of `qrv410 dump --json`, `show --json` and the other commands mean, and the error object of "
        "a failed run. Written by `qrv410 json-codes` from the tables the tool itself names them by; a test keeps this file equal "
        "to what it writes.",
        errors);
}

// std::exchange leaves held_ as an empty string, so a second take returns nothing and later output
// is held afresh.
std::string held_output::take() { return std::exchange(held_, std::string()); }

// Held text goes out before streaming_ is set, which keeps the output in order. Nothing sets
// streaming_ back, so from here on take returns an empty string.
void held_output::release() {
    if (!held_.empty()) target_ << take();
    streaming_ = true;
}

// The buffer sets up no put area, so single characters arrive here and pass through xsputn, which
// alone decides between holding and streaming. An eof argument writes nothing and returns a value
// that means success.
held_output::int_type held_output::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    xsputn(&character, 1);
    return c;
}

std::streamsize held_output::xsputn(const char* text, std::streamsize count) {
    if (streaming_) target_.write(text, count);
    else held_.append(text, static_cast<std::size_t>(count));
    return count;
}

int held_output::sync() {
    release();
    target_.flush();
    return target_ ? 0 : -1;
}

std::string failure_json_text(const std::string& printed, const std::string& message, int exit_status) {
    const json error{{"kind", failure_kind_of(exit_status)}, {"message", message}, {"exit_status", exit_status}};
    // With exceptions off, text that is empty or not one JSON document parses to a discarded
    // value, which is_object rejects. Two objects in a row end that way too.
    json report = json::parse(printed, nullptr, false);
    // A report that already has an "error" member keeps it: its text is printed unchanged and the
    // new error object follows.
    if (report.is_object() && !report.contains("error")) {
        report["error"] = error;
        return host_operations::json_text(report) + '\n';
    }
    return printed + host_operations::json_text(json{{"error", error}}) + '\n';
}

}  // namespace qrv410
