// The numeric codes that the JSON of the device model carries, each with the name the text
// reports give it and what it means: one table per code, read by the reports and by the
// reference that documents the JSON (docs/json-codes.md), so the two cannot differ.
#pragma once

#include <span>
#include <string>

#include "platform/com.h"

namespace host_operations {

struct code_name {
    LONG code;
    const char* name;     // as the text reports show it
    const char* meaning;  // for the reference
};

// One code of the JSON: where it stands and its table.
struct json_code {
    const char* where;  // the JSON member, as a path ("variables[].type.code")
    const char* about;  // what the code tells
    std::span<const code_name> names;
};

std::span<const code_name> item_kind_names();
std::span<const code_name> type_code_names();
std::span<const code_name> variable_class_names();
std::span<const code_name> command_operation_names();
std::span<const code_name> response_type_names();
std::span<const code_name> data_item_kind_names();
std::span<const code_name> output_class_kind_names();

// Every code of the JSON, in the order the reference lists them.
std::span<const json_code> json_codes();

// The name of `code` in `names`, or `unknown_word` and the number ("type 12").
std::string code_name_of(std::span<const code_name> names, LONG code, const char* unknown_word);

// The reference of the codes as Markdown, headed by `title` and `introduction`, followed by the
// sections in `more` (Markdown, for the codes that the front end adds).
std::string json_codes_markdown(const std::string& title, const std::string& introduction, const std::string& more);

}  // namespace host_operations
