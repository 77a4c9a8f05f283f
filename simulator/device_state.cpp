// The device state's fields by name.
#include "simulator/device_state.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace simulator {
namespace {

using integer_member = std::int64_t device_state::*;
using number_member = double device_state::*;
using text_member = std::string device_state::*;

// The alternative that `member` holds decides how a field is read and written here; `info.kind`
// only describes it to callers. The two must therefore agree, which holds as long as rows are
// built by the macros below.
struct field_row {
    field_info info;
    std::variant<integer_member, number_member, text_member> member;
};

constexpr std::int64_t u8 = 255, u16 = 65535, u24 = 16777215;

// One token supplies both the text of the name and the member pointer, so the two can't drift
// apart, and a misspelled name fails to compile. Number rows leave `min` and `max` at 0; set_field
// doesn't look at these limits for them.
#define QRV_INTEGER(name, min, max) field_row{{#name, field_kind::integer, min, max}, &device_state::name}
#define QRV_NUMBER(name) field_row{{#name, field_kind::number}, &device_state::name}
#define QRV_TEXT(name, characters) field_row{{#name, field_kind::text, 0, characters}, &device_state::name}

// The order here is the order state_fields() hands out. A member added to device_state needs a row
// as well: without one, operator== ignores it and it can't be found, read or set by name.
const field_row rows[] = {
    QRV_INTEGER(manufacturer_id, 0, u8),
    QRV_INTEGER(device_type, 0, u8),
    QRV_INTEGER(device_id, 0, u24),
    QRV_INTEGER(request_preambles, 2, 20),
    QRV_INTEGER(universal_revision, 0, u8),
    QRV_INTEGER(transmitter_revision, 0, u8),
    QRV_INTEGER(software_revision, 0, u8),
    QRV_INTEGER(hardware_revision, 0, 31),
    QRV_INTEGER(physical_signaling_code, 0, 7),
    QRV_INTEGER(device_flags, 0, u8),
    QRV_INTEGER(private_label_distributor, 0, u8),
    QRV_INTEGER(final_assembly_number, 0, u24),
    QRV_NUMBER(product_code),
    QRV_INTEGER(software_version, -32768, 32767),
    QRV_TEXT(kv_serial_no, 8),
    QRV_INTEGER(polling_address, 0, 15),
    QRV_INTEGER(response_preambles, 2, 20),
    QRV_INTEGER(burst_command_number, 1, 3),
    QRV_INTEGER(burst_mode_select, 0, 1),
    QRV_TEXT(tag, 8),
    QRV_TEXT(message, 32),
    QRV_TEXT(descriptor, 16),
    QRV_INTEGER(date, 0, u24),
    QRV_INTEGER(sensor_type, 0, 22),
    QRV_INTEGER(polytc_ref_type, 0, 22),
    QRV_INTEGER(measured_unit, 0, u8),
    QRV_INTEGER(unit, 0, u8),
    QRV_INTEGER(direction_output, 0, 1),
    QRV_NUMBER(matrix_4ma_value),
    QRV_NUMBER(matrix_20ma_value),
    QRV_INTEGER(rtd_connection, 0, 2),
    QRV_NUMBER(rtd_value_2_wire),
    QRV_INTEGER(alarm_selection, 0, 1),
    QRV_NUMBER(input_filter),
    QRV_INTEGER(rj_mode, 0, 1),
    QRV_NUMBER(ext_rj_value),
    QRV_NUMBER(bias),
    QRV_NUMBER(coeff_x0),
    QRV_NUMBER(coeff_x1),
    QRV_NUMBER(coeff_x2),
    QRV_NUMBER(coeff_x3),
    QRV_NUMBER(coeff_x4),
    QRV_INTEGER(simulation_mode, 0, 1),
    QRV_NUMBER(simulation_value),
    QRV_INTEGER(security_locking, 0, ::device::highest_lock_code),
    QRV_INTEGER(last_diagnostic_code, 0, u16),
    QRV_INTEGER(configuration_changed, 0, 1),
    QRV_NUMBER(min_indicator),
    QRV_NUMBER(max_indicator),
    QRV_NUMBER(process_input),
    QRV_NUMBER(device_temperature),
    QRV_INTEGER(sensor_fault, 0, u16),
    QRV_INTEGER(cold_start, 0, 1),
    QRV_NUMBER(fixed_current),
    QRV_INTEGER(fault_answers_left, -1, 1000000),
    QRV_INTEGER(fault_bad_parity, 0, 1),
    QRV_INTEGER(fault_busy_replies, 0, 1000000),
};

#undef QRV_INTEGER
#undef QRV_NUMBER
#undef QRV_TEXT

// Copies the descriptions out of `rows` because a span needs them contiguous, without the member
// pointers between them. The list is built on the first call and never changed afterwards, so
// spans and pointers into it stay valid.
const std::vector<field_info>& infos() {
    static const std::vector<field_info> list = [] {
        std::vector<field_info> all;
        for (const field_row& row : rows) all.push_back(row.info);
        return all;
    }();
    return list;
}

// Matches by the name's text, not by address, so a caller's own copy of a field_info works too.
// Gives null for an unknown name.
const field_row* row_of(const field_info& field) noexcept {
    for (const field_row& row : rows)
        if (std::string_view(row.info.name) == field.name) return &row;
    return nullptr;
}

// The largest 4-byte float in its shortest form: "3.4028235e+38".
std::string float_max_text() {
    char text[32];
    const auto written = std::to_chars(std::begin(text), std::end(text), FLT_MAX);
    // to_chars writes no terminating zero, so the end it returns sets the length.
    return std::string(text, written.ptr);
}

}  // namespace

bool device_state::operator==(const device_state& other) const {
    for (const field_row& row : rows) {
        const bool same = std::visit(
            [&](auto member) {
                // Needs `if constexpr`: the lambda is instantiated for integer and text members
                // too, and std::isnan would not compile for a string. The extra test is there
                // because NaN == NaN is false, which would make a state with a NaN differ from its
                // own copy.
                if constexpr (std::is_same_v<decltype(member), number_member>)
                    return this->*member == other.*member || (std::isnan(this->*member) && std::isnan(other.*member));
                else
                    return this->*member == other.*member;
            },
            row.member);
        if (!same) return false;
    }
    return true;
}

device_state factory_state() { return device_state{}; }

std::string_view non_finite_name(double value) noexcept {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return {};
}

// The match is exact, case included: "nan" or "+Infinity" gives nothing.
std::optional<double> non_finite_named(std::string_view name) noexcept {
    if (name == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (name == "Infinity") return std::numeric_limits<double>::infinity();
    if (name == "-Infinity") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::span<const field_info> state_fields() { return infos(); }

const field_info* find_field(std::string_view name) noexcept {
    for (const field_info& field : infos())
        if (name == field.name) return &field;
    return nullptr;
}

field_value get_field(const device_state& state, const field_info& field) {
    const field_row* row = row_of(field);
    // An unknown field reads as integer 0, which can't be told from a real 0.
    if (!row) return std::int64_t{0};
    // The explicit return type is required: std::visit wants the same type from every alternative,
    // and the members are of three types.
    return std::visit([&](auto member) -> field_value { return state.*member; }, row->member);
}

// Every check comes before the assignment, so a refused value leaves the state as it was. The
// member is found by the field's name, but the limits come from the `field` passed in.
std::optional<std::string> set_field(device_state& state, const field_info& field, const field_value& value) {
    const field_row* row = row_of(field);
    if (!row) return "there is no field " + std::string(field.name);
    if (const integer_member* integer = std::get_if<integer_member>(&row->member)) {
        std::int64_t number = 0;
        if (const std::int64_t* given = std::get_if<std::int64_t>(&value)) {
            number = *given;
        } else if (const double* real = std::get_if<double>(&value); real && std::isfinite(*real) && *real == std::floor(*real) &&
                                                                      std::fabs(*real) < 1e15) {
            // Whole doubles count as integers: 5.0 is stored as 5, while 5.5 is refused. The bound
            // of 1e15 keeps this cast defined, since converting a double outside the range of
            // int64 is undefined behaviour.
            number = static_cast<std::int64_t>(*real);
        } else {
            return "takes a whole number";
        }
        if (number < field.min || number > field.max)
            return "takes a whole number from " + std::to_string(field.min) + " to " + std::to_string(field.max);
        state.*(*integer) = number;
        return std::nullopt;
    }
    if (const number_member* real = std::get_if<number_member>(&row->member)) {
        double number = 0;
        if (const std::int64_t* given = std::get_if<std::int64_t>(&value)) {
            number = static_cast<double>(*given);
        } else if (const double* given_real = std::get_if<double>(&value)) {
            number = *given_real;
            if (!std::isfinite(number)) return "takes a finite number, or NaN, Infinity or -Infinity by name";
        } else if (const auto named = non_finite_named(std::get<std::string>(value))) {
            // The std::get in the condition above can't throw, as the integer and double
            // alternatives are ruled out before it.
            number = *named;
        } else {
            return "takes a number, or NaN, Infinity or -Infinity by name";
        }
        // Infinity also exceeds FLT_MAX, so without the isfinite test the infinities accepted by
        // name would be refused here.
        if (std::isfinite(number) && std::fabs(number) > FLT_MAX)
            return "takes numbers within the range of a 4-byte float (-" + float_max_text() + " to " + float_max_text() + ")";
        state.*(*real) = number;
        return std::nullopt;
    }
    const std::string* text = std::get_if<std::string>(&value);
    if (!text) return "takes a text";
    if (static_cast<std::int64_t>(text->size()) > field.max) return "takes at most " + std::to_string(field.max) + " characters";
    std::string stored;
    for (char c : *text) {
        // Folding has to precede the range check, because lower case lies above 0x5F: 'a' (0x61)
        // becomes 'A' (0x41) and passes, while '{' (0x7B) is refused.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x5F)
            return "takes only the characters of packed ASCII (blank to underscore, letters of either case)";
        stored += c;
    }
    // Assigned only once every character has passed, so a bad one late in the text doesn't leave
    // half of it stored. An empty text passes and clears the field.
    state.*std::get<text_member>(row->member) = stored;
    return std::nullopt;
}

}  // namespace simulator
