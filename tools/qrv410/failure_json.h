// A failure as a script reads it with --json: one JSON object on standard output, the error
// joined to the report that the command printed before it failed, or standing alone.
#pragma once

#include <ostream>
#include <span>
#include <streambuf>
#include <string>

namespace qrv410 {

// What went wrong, by the exit status it ends with: the "kind" of the error object.
struct failure_kind {
    int exit_status;
    const char* kind;
    const char* meaning;  // for the reference of the JSON
};
std::span<const failure_kind> failure_kinds();
const char* failure_kind_of(int exit_status) noexcept;

// The reference of the numeric codes and error kinds of the tool's JSON (docs/json-codes.md).
std::string json_codes_reference();

// A command's output held while it runs, so that a failure can join its error to the report
// printed so far. A flush lets what is held through, and everything after it streams: a server
// prints its ports, flushes, then serves for as long as it is left running.
class held_output : public std::streambuf {
public:
    explicit held_output(std::ostream& target) : target_(target) {}
    held_output(const held_output&) = delete;
    held_output& operator=(const held_output&) = delete;

    // What is held and not let through yet, taken out.
    std::string take();
    // Lets what is held through.
    void release();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::ostream& target_;
    std::string held_;
    bool streaming_ = false;
};

// The text to print for a failure with --json after `printed` (what the command printed before
// it failed, not let through yet): the JSON object printed with an "error" member added, or,
// when nothing or no single JSON object was printed, `printed` followed by
// {"error": {"kind", "message", "exit_status"}}.
std::string failure_json_text(const std::string& printed, const std::string& message, int exit_status);

}  // namespace qrv410
