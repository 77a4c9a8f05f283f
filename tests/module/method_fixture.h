// Method runs through the module's exports on a reference-host session with the factory data set:
// setting up the values a run starts from, running a registered method, and reading back the
// service calls it made and the values it committed.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "module_fixture.h"
#include "refhost/data_set.h"

namespace module_test {

// A value of the state a run starts from: an integer (as the data set holds integers) or a double.
struct setting {
    const char* name;
    std::variant<long, double> value;
};

inline std::string text_of(const refhost::trace_value& value) {
    std::ostringstream out;
    if (const auto* i = value.get_if<refhost::trace_integer>()) out << i->value;
    else if (const auto* r = value.get_if<refhost::trace_real>()) out << r->value;
    else if (const auto* s = value.get_if<std::string>()) out << *s;
    else if (const auto* b = value.get_if<refhost::trace_boolean>()) out << (b->raw ? "true" : "false");
    else if (const auto* ref = value.get_if<refhost::trace_ref>()) out << ref->name;
    else if (const auto* v = value.get_if<refhost::trace_variant>()) {
        if (const auto* s = std::get_if<std::string>(&v->content)) out << *s;
        else if (const auto* bytes = std::get_if<refhost::trace_bytes>(&v->content)) out << "bytes " << std::string(bytes->bytes.begin(), bytes->bytes.end());
        else if (const auto* n = std::get_if<std::int64_t>(&v->content)) out << *n;
    }
    return out.str();
}

// "Op(arg, arg)" of every call on the method services, in order; only those of one method's
// services when `method` is given (not those of the abort methods it runs).
inline std::vector<std::string> service_calls(const std::vector<refhost::trace_entry>& entries, const char* method = nullptr) {
    std::string receiver;
    if (method) {
        receiver = "DDMethodServices(";
        receiver += method;
        receiver += ')';
    }
    std::vector<std::string> calls;
    for (const refhost::trace_entry& entry : entries) {
        if (entry.class_name != "DDMethodServices" || entry.depth != 0) continue;
        if (method && entry.receiver != receiver) continue;
        std::string call = entry.op + "(";
        for (std::size_t i = 0; i < entry.args.size(); ++i) {
            if (i) call += ", ";
            call += text_of(entry.args[i]);
        }
        calls.push_back(call + ")");
    }
    return calls;
}

class method_test : public loaded_module_test {
protected:
    method_test() {
        host.set_values(refhost::factory_data_set());
        host.set_data_model(model);
        host.initialise();
    }

    void set(std::initializer_list<setting> values) {
        for (const setting& s : values) {
            if (const long* integer = std::get_if<long>(&s.value))
                host.set_value(s.name, platform::variant::from_i2(static_cast<SHORT>(*integer)));
            else
                host.set_value(s.name, platform::variant::from_r8(std::get<double>(s.value)));
        }
    }

    // Runs the registered method's body and hands back the host calls it made.
    std::vector<refhost::trace_entry> run(const char* name, bool in_abort = false) {
        refhost::item_object* method = host.find(name, host::item_kind::method);
        EXPECT_NE(method, nullptr) << name;
        return traced([&] { host.execute_method(*method, in_abort); });
    }

    // A value of the data set as a number (empty: none).
    std::optional<double> number(const char* name) {
        const platform::variant* value = host.value(name);
        return value ? platform::numeric_value(value->get()) : std::nullopt;
    }
    std::string text(const char* name) {
        const platform::variant* value = host.value(name);
        return value && value->type() == VT_BSTR ? platform::to_utf8(platform::bstr_view(value->get().bstrVal)) : "(no text)";
    }
};

}  // namespace module_test
