// A device's identity and its record in data set files.
#include "host_operations/device_identity.h"

#include <cmath>
#include <cstdio>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "host_operations/errors.h"

namespace host_operations {
namespace {

// Gives nothing for a null pointer, a value that numeric_value can't turn into a number, a
// fraction, or a magnitude above 1e12. NaN fails the floor comparison because it is unequal to
// itself, and infinity fails the bound, so the cast below stays in range.
std::optional<long long> whole_number(const platform::variant* value) {
    const std::optional<double> number = value ? platform::numeric_value(value->get()) : std::nullopt;
    if (!number || *number != std::floor(*number) || std::abs(*number) > 1e12) return std::nullopt;
    return static_cast<long long>(*number);
}

// The literal in recorded_identity's sscanf must match this text field for field, or records
// written here would no longer read back.
constexpr const char* record_format = "manufacturer_id %lld, device_type %lld, device_id %lld";

}  // namespace

std::optional<device_identity> identity_in_values(const refhost::data_set& values) {
    const std::optional<long long> manufacturer = whole_number(values.find("manufacturer_id"));
    const std::optional<long long> type = whole_number(values.find("device_type"));
    const std::optional<long long> id = whole_number(values.find("device_id"));
    if (!manufacturer || !type || !id) return std::nullopt;
    return device_identity{*manufacturer, *type, *id};
}

std::optional<device_identity> recorded_identity(const refhost::data_set& file_values, const std::string& source) {
    const platform::variant* record = file_values.find(identity_key);
    if (!record) return std::nullopt;
    device_identity identity;
    // A record that is not a string becomes empty text, which sscanf can't match, so it ends in
    // the same usage_error as a malformed one.
    const std::string text = record->type() == VT_BSTR ? platform::to_utf8(platform::bstr_view(record->get().bstrVal)) : std::string();
    // Catches trailing text: a record ending in "100001x" makes sscanf count 4 conversions instead
    // of 3 and is refused.
    char rest = 0;
    if (std::sscanf(text.c_str(), "manufacturer_id %lld, device_type %lld, device_id %lld%c", &identity.manufacturer_id, &identity.device_type,
                    &identity.device_id, &rest) != 3)
        throw usage_error(source + ": \"" + identity_key + "\" holds no device identity; upload writes it as \"manufacturer_id 158, device_type 212, device_id 100001\"");
    return identity;
}

platform::variant identity_value(const device_identity& identity) {
    // Numbers bounded by whole_number take at most 14 characters each with their sign; with the 42
    // fixed characters that makes 84 and the terminator.
    char text[96];
    std::snprintf(text, sizeof text, record_format, identity.manufacturer_id, identity.device_type, identity.device_id);
    return platform::variant::from_string(platform::from_utf8(text));
}

std::string identity_text(const device_identity& identity) {
    return "manufacturer " + std::to_string(identity.manufacturer_id) + ", device type " + std::to_string(identity.device_type) + ", device id " +
           std::to_string(identity.device_id);
}

json identity_json(const device_identity& identity) {
    return json{{"manufacturer_id", identity.manufacturer_id}, {"device_type", identity.device_type}, {"device_id", identity.device_id}};
}

}  // namespace host_operations
