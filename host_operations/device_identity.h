// The identity of a device (manufacturer, device type, device id, as command 0 reports them) and
// its record in a data set file: upload writes it under a key that no variable of the module can
// have, so that a download can refuse a data set meant for another device.
#pragma once

#include <optional>
#include <string>

#include "refhost/data_set.h"
#include "host_operations/json_model.h"

namespace host_operations {

struct device_identity {
    long long manufacturer_id = 0, device_type = 0, device_id = 0;
    bool operator==(const device_identity&) const = default;
};

// The key of the record: '@' begins no variable name, so the key never meets a value. A data set
// file without it is one made offline (or before uploads recorded it) and holds no identity.
inline constexpr const char* identity_key = "@uploaded_from";

// The identity the values hold in manufacturer_id, device_type and device_id (command 0's
// variables); nothing when one is missing or no whole number.
std::optional<device_identity> identity_in_values(const refhost::data_set& values);

// The identity recorded in a data set file's values; nothing without a record. A record that is
// not of the form identity_value writes is a usage_error naming `source`.
std::optional<device_identity> recorded_identity(const refhost::data_set& file_values, const std::string& source);
// The record's value: "manufacturer_id 158, device_type 212, device_id 100001".
platform::variant identity_value(const device_identity& identity);

// "manufacturer 158, device type 212, device id 100001", and {"manufacturer_id", "device_type", "device_id"}.
std::string identity_text(const device_identity& identity);
json identity_json(const device_identity& identity);

}  // namespace host_operations
