// JSON as the host writes it.
#include "host_operations/json_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "refhost/data_set.h"
#include "refhost/trace_json.h"
#include "host_operations/value_format.h"

namespace host_operations {
namespace {

// A JSON value of the trace forms with the keys of its objects in the order people read them
// (class, op, args, result; name before kind), the others alphabetical.
json ordered_copy(const nlohmann::json& value) {
    if (value.is_array()) {
        json array = json::array();
        for (const nlohmann::json& element : value) array.push_back(ordered_copy(element));
        return array;
    }
    if (!value.is_object()) return json(value);
    static const std::vector<std::string> first{"class", "op", "args", "result", "hr", "name", "kind"};
    std::vector<std::string> keys;
    for (const auto& [key, element] : value.items()) keys.push_back(key);
    auto rank = [&](const std::string& key) { return std::find(first.begin(), first.end(), key) - first.begin(); };
    std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    json object = json::object();
    for (const std::string& key : keys) object[key] = ordered_copy(value.at(key));
    return object;
}

}  // namespace

json variant_json(const VARIANT& value) {
    if (value.vt == VT_R4) {
        if (const char* text = refhost::non_finite_text(value.fltVal)) return json{{"R4", text}};
        // The float's own shortest form, not that of the double it widens to.
        return json{{"R4", std::strtod(shortest_float(value.fltVal).c_str(), nullptr)}};
    }
    return ordered_copy(refhost::variant_json(value));
}

json ref_json(const refhost::DDItemRef* ref) {
    if (!ref) return nullptr;
    return json{{"name", *ref->name}, {"kind", *ref->kind}};
}

json trace_json(const std::vector<refhost::trace_entry>& entries) {
    json calls = json::array();
    for (const refhost::trace_entry& entry : entries) calls.push_back(ordered_copy(nlohmann::json(entry)));
    return calls;
}

namespace {

// A double in the shortest form that reads back to the same value, written as a JSON number
// that stays a floating-point number (25.0, not 25); a non-finite one as its string ("NaN").
std::string double_text(double value) {
    if (const char* text = refhost::non_finite_text(value)) return std::string("\"") + text + "\"";
    std::string text = shortest_double(value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Text that JSON writes as it is between its quotes: printable ASCII without quote or backslash.
// Everything else goes through the library's own escaping.
bool plain_json_text(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') return false;
    }
    return true;
}

void write_string(std::string_view text, std::string& out) {
    if (plain_json_text(text)) {
        out += '"';
        out += text;
        out += '"';
    } else {
        out += json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

// Appended piece by piece into one text: the dump of a whole model writes tens of thousands of
// values.
void write_json(const json& value, int level, std::string& out) {
    const auto indent = static_cast<std::size_t>(level + 1) * 2;
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        std::size_t left = value.size();
        for (const auto& [key, element] : value.items()) {
            out.append(indent, ' ');
            write_string(key, out);
            out += ": ";
            write_json(element, level + 1, out);
            out += --left ? ",\n" : "\n";
        }
        out.append(indent - 2, ' ');
        out += '}';
    } else if (value.is_array() && !value.empty()) {
        out += "[\n";
        std::size_t left = value.size();
        for (const json& element : value) {
            out.append(indent, ' ');
            write_json(element, level + 1, out);
            out += --left ? ",\n" : "\n";
        }
        out.append(indent - 2, ' ');
        out += ']';
    } else if (value.is_number_float()) {
        out += double_text(value.get<double>());
    } else if (value.is_string()) {
        write_string(value.get_ref<const std::string&>(), out);
    } else {
        out += value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

}  // namespace

std::string json_text(const json& document) {
    std::string text;
    text.reserve(1 << 16);
    write_json(document, 0, text);
    return text;
}

}  // namespace host_operations
