// The device file, the typed field values and the device's JSON form.
#include "host_operations/device_store.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/bstr.h"
#include "platform/utf.h"
#include "host_operations/edit_check.h"
#include "host_operations/errors.h"
#include "host_operations/literals.h"
#include "host_operations/text_table.h"

namespace host_operations {
namespace {

// The device's date (command 13) is a packed DATE in an integer field; it is also given as a date.
bool is_date_field(const simulator::field_info& field) { return std::string_view(field.name) == "date"; }

// A text in a device file, for the field: a date for the date field, as it is for any other.
simulator::field_value field_text(const simulator::field_info& field, const std::string& text) {
    // Text that packed_date doesn't accept is passed on unchanged, so set_field decides about it
    // and words the refusal.
    if (is_date_field(field))
        if (const std::optional<std::int64_t> date = packed_date(text)) return *date;
    return text;
}

// Picks the narrowest integer type that holds the value: 32767 becomes VT_I2 and 32768 becomes
// VT_I4. Integer fields have to fit a 32-bit LONG. The four types produced here are the ones
// state_of takes back, so a new type needs a case in both.
platform::variant variant_of(const simulator::field_value& value) {
    if (const std::int64_t* integer = std::get_if<std::int64_t>(&value)) {
        if (*integer >= -32768 && *integer <= 32767) return platform::variant::from_i2(static_cast<SHORT>(*integer));
        return platform::variant::from_i4(static_cast<LONG>(*integer));
    }
    if (const double* number = std::get_if<double>(&value)) return platform::variant::from_r8(*number);
    return platform::variant::from_string(platform::from_utf8(std::get<std::string>(value)));
}

// Writes every field of the state, also those the file lacked when it was read, so a saved file is
// complete and no longer depends on factory values.
refhost::data_set values_of(const simulator::device_state& state) {
    refhost::data_set values;
    for (const simulator::field_info& field : simulator::state_fields()) values.set(field.name, variant_of(simulator::get_field(state, field)));
    return values;
}

// The device a file holds: the factory device with the file's fields over it.
simulator::device_state state_of(const refhost::data_set& values, const std::string& source) {
    simulator::device_state state = simulator::factory_state();
    for (const auto& [name, value] : values.entries()) {
        const simulator::field_info* field = simulator::find_field(name);
        // An unknown name is refused rather than skipped, because values_of writes only the known
        // fields and the next save would silently drop it.
        if (!field) throw usage_error(source + ": \"" + name + "\" is no field of the simulated device");
        const VARIANT& v = value.get();
        simulator::field_value given;
        // Only the file's type is settled here; whether that type and value suit the field is left
        // to set_field.
        switch (v.vt) {
        case VT_I2: given = std::int64_t{v.iVal}; break;
        case VT_I4: given = std::int64_t{v.lVal}; break;
        case VT_R8: given = v.dblVal; break;
        // Also a number field's NaN or infinity, which the file keeps by name ("NaN", "Infinity",
        // "-Infinity"); set_field takes no other text for a number.
        case VT_BSTR: given = field_text(*field, platform::to_utf8(platform::bstr_view(v.bstrVal))); break;
        default: throw usage_error(source + ": \"" + name + "\" has no value");
        }
        // set_field returns a reason only when it refuses. The half-filled state is local, so the
        // throw leaves the caller's device as it was.
        if (auto reason = simulator::set_field(state, *field, given)) throw usage_error(source + ": \"" + name + "\" " + *reason);
    }
    return state;
}

// The spellings of the non-finite numbers a number field takes, and the name each stands for.
constexpr std::pair<std::string_view, std::string_view> non_finite_spellings[] = {
    {"nan", "NaN"}, {"NaN", "NaN"}, {"inf", "Infinity"}, {"Infinity", "Infinity"}, {"-inf", "-Infinity"}, {"-Infinity", "-Infinity"},
};

// Turns typed text into the field's kind: text fields take it unchanged, even when it is empty,
// and number fields must consume it to the last character. Range rules of the field itself come
// later, in set_field.
simulator::field_value typed_value(const simulator::field_info& field, const std::string& typed) {
    if (field.kind == simulator::field_kind::text) return typed;
    if (is_date_field(field))
        if (const std::optional<std::int64_t> date = packed_date(typed)) return *date;
    const char* begin = typed.c_str();
    char* end = nullptr;
    if (field.kind == simulator::field_kind::integer) {
        // strtoll sets errno on overflow but never clears it, so a leftover ERANGE would otherwise
        // refuse a good number.
        errno = 0;
        const long long integer = std::strtoll(begin, &end, 10);
        // The empty check is needed because for "" the end pointer already stands on the
        // terminator and would look like a full parse. "12x" stops at the x and is refused, and so
        // is "1.5" at its point.
        if (typed.empty() || *end != '\0' || errno == ERANGE) throw usage_error("\"" + typed + "\" is no whole number (" + field.name + ")");
        return std::int64_t{integer};
    }
    // A non-finite value by name, which the field takes as that number.
    for (const auto& [spelling, name] : non_finite_spellings)
        if (typed == spelling) return std::string(name);
    errno = 0;
    const double number = std::strtod(begin, &end);
    if (typed.empty() || *end != '\0') throw usage_error("\"" + typed + "\" is no number (" + field.name + ")");
    // strtod may report ERANGE for underflow too, so only an infinite result is refused: "1e400"
    // stops here, while a tiny "1e-400" goes on as zero or nearly zero.
    if (errno == ERANGE && std::isinf(number))
        throw usage_error("\"" + typed + "\" is beyond the range of a 4-byte float (" + std::string(field.name) + ")");
    // strtod also understands spellings outside the table above, such as "INF" or "+inf". They
    // parse completely without ERANGE and would slip through as numbers without this check.
    if (!std::isfinite(number))
        throw usage_error("\"" + typed + "\" is no number (" + field.name + "); write NaN and the infinities as nan, inf and -inf");
    return number;
}

}  // namespace

// Without a file the store keeps the factory state, and edit_ stays empty, which is how
// check_savable and save know that there is nothing to write. With a file, edit_ lives as long as
// the store, so what was read and what save replaces belong to one edit.
device_store::device_store(const std::optional<std::string>& file, std::optional<platform::file_edit_lock> lock,
                           const platform::lock_wait_notice& waiting) {
    if (!file) return;
    try {
        if (lock) edit_.emplace(*file, std::move(*lock));
        else edit_.emplace(*file, waiting);
    } catch (const refhost::data_set_error& failure) {
        throw usage_error(failure.what());
    }
    // A null values() leaves the factory state in place. state_of throws its own usage_error
    // naming the file, so it needs no translation by the handler above.
    if (edit_->values()) state_ = state_of(*edit_->values(), *file);
    name_ = *file;
}

// Reports the problem as a usage_error because it is meant to run before any command is sent; the
// same kind of trouble found in save is a host_failure, since the run has happened by then.
void device_store::check_savable() const {
    if (!edit_) return;
    try {
        edit_->check_savable();
    } catch (const refhost::data_set_error& failure) {
        throw usage_error(std::string("the device could not be saved: ") + failure.what());
    }
}

std::optional<std::string> device_store::save() {
    if (!edit_) return std::nullopt;
    try {
        // The values are built from state_ at this moment, so the caller must have copied the
        // device's final state into the store first, as connected_device::finish does.
        edit_->save(values_of(state_));
    } catch (const refhost::data_set_error& failure) {
        throw host_failure(E_FAIL, std::string("the device was not saved: ") + failure.what());
    }
    return name_;
}

void set_device_field(simulator::device_state& state, const std::string& name, const std::string& typed) {
    const simulator::field_info* field = simulator::find_field(name);
    if (!field) throw usage_error("\"" + name + "\" is no field of the simulated device (qrv410 device show lists them)");
    const simulator::field_value value = typed_value(*field, typed);
    // Text of the right form can still be refused by the device. The reason is written to read on
    // after the field name.
    if (auto reason = simulator::set_field(state, *field, value)) throw usage_error(name + " " + *reason);
}

std::string device_value_text(const simulator::field_value& value) {
    if (const std::int64_t* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    if (const double* number = std::get_if<double>(&value)) {
        if (!std::isfinite(*number)) return std::string(simulator::non_finite_name(*number));
        char text[32];
        // Nine significant digits are enough to tell any two 4-byte floats apart, and %g drops
        // trailing zeros, so 25.0 prints as "25".
        std::snprintf(text, sizeof text, "%.9g", *number);
        return text;
    }
    // The quotes keep a text "25" distinguishable from the number 25.
    return "\"" + std::get<std::string>(value) + "\"";
}

json device_value_json(const simulator::field_value& value) {
    // JSON has no numbers for NaN and the infinities: they are written by name.
    if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number))
        return json(std::string(simulator::non_finite_name(*number)));
    // Each alternative keeps its own JSON type: integers stay integers, finite doubles become
    // numbers and texts become strings.
    return std::visit([](const auto& v) { return json(v); }, value);
}

// All values come from one measure() call, so they describe the same moment and agree with each
// other. Status values are widened to 64-bit integers because field_value has one integer
// alternative, and the lock flag becomes 1 or 0.
std::vector<derived_value> derived_values(const simulator::device& device) {
    const simulator::measurement m = device.measure();
    return {
        {"measured_temp", m.primary_value},
        {"percent_range", m.percent_range},
        {"output_current", m.output_current},
        {"temp_compensation", m.device_temperature},
        {"sensor_upper_limit", m.sensor_upper_limit},
        {"sensor_lower_limit", m.sensor_lower_limit},
        {"sensor_minimum_span", m.sensor_minimum_span},
        {"diagnostic_code", m.diagnostic_code},
        {"xmtr_specific_status_0", std::int64_t{m.transmitter_status}},
        {"device_status", std::int64_t{m.device_status}},
        {"write_protect", std::int64_t{m.locked ? 1 : 0}},
    };
}

json device_json(const simulator::device& device) {
    json document = json::object();
    json& state = document["state"] = json::object();
    for (const simulator::field_info& field : simulator::state_fields()) state[field.name] = device_value_json(simulator::get_field(device.state(), field));
    json& derived = document["derived"] = json::object();
    for (const derived_value& value : derived_values(device)) derived[value.name] = device_value_json(value.value);
    return document;
}

void apply_device_sets(device_store& store, const std::vector<std::string>& sets) {
    for (const std::string& option : sets) {
        const assignment set = split_assignment(option, "--device-set");
        try {
            // Changes go straight into the store's state, so when one is refused the earlier ones
            // are already in it, and a field set twice ends with the later value.
            set_device_field(store.state(), set.name, set.value);
        } catch (const usage_error& refused) {
            throw usage_error("--device-set " + quoted_input(option) + ": " + refused.what());
        }
    }
}

// Connects the session either to a network device or to a simulated one, and leaves the members of
// the other kind empty; device(), network() and finish() tell the two apart by that.
connected_device::connected_device(refhost::session& session, const std::optional<std::string>& file, const std::vector<std::string>& device_sets,
                                   const network_options& network, std::optional<platform::file_edit_lock> file_lock,
                                   std::chrono::milliseconds turnaround)
    : session_(session) {
    refhost::method_settings& methods = session_.methods();
    // Has to come before find_device, which logs its own exchanges here; clearing later would lose
    // them.
    methods.exchanges.clear();
    // Option conflicts are refused before a port or file is opened.
    check_network_options(network, file.has_value(), !device_sets.empty());
    if (network.remote()) {
        network_ = std::make_unique<network_device>(network);
        methods.device_address = network_->find_device(methods.exchanges);
        session_.connect(*network_);
        return;
    }
    store_.emplace(file, std::move(file_lock));
    // Done before the changes and the connection, so a file that can't be replaced stops the run
    // while nothing has been sent.
    store_->check_savable();
    apply_device_sets(*store_, device_sets);
    // The device is built from the state with the changes already applied. From here on commands
    // act on device_, and the store's copy goes stale until finish.
    device_.emplace(store_->state());
    link_.emplace(*device_, turnaround);
    session_.connect(*link_);
}

// Detaches the session before the members are destroyed, so it isn't left connected to a link that
// is gone. Nothing is saved here: a run that never reaches finish leaves the device file as it
// was.
connected_device::~connected_device() {
    session_.disconnect();
    session_.methods().device_address.reset();
}

std::optional<std::string> connected_device::finish() {
    session_.disconnect();
    session_.methods().device_address.reset();
    // Comes after the disconnect, so the session no longer uses the connection being closed.
    if (network_) network_->close();
    if (!store_) return std::nullopt;
    // Brings back what the commands changed; without this copy the file would get the state from
    // before the run.
    store_->state() = device_->state();
    return store_->save();
}

}  // namespace host_operations
