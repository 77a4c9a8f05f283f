// Computing one variable in a given state, in one line:
//
//     auto& v = compute("measured_unit", {{"sensor_type", 0}, {"__XDL__OnlineMode", 1}});
//
// The module is loaded through its exports (or, in the program that links it, made from its
// objects: variable_test_on<linked_module>), every item is registered with a reference-host
// session, the state is set on top of the factory data set, and a fresh DDVariable of that name is
// computed through ComputeVarAttrs (or ComputeVarValidity). The object, the host calls the
// compute made, and the diagnostics are then at hand.
#pragma once

#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "module_fixture.h"
#include "refhost/data_set.h"

namespace module_test {

// One value of the state: an integer (stored as the data set stores integers) or a double.
struct state_value {
    const char* name;
    std::variant<long, double> value;
};
using state = std::initializer_list<state_value>;

template <class Module>
class variable_test_on : public module_test_on<Module> {
protected:
    variable_test_on() {
        this->host.set_values(refhost::factory_data_set());
        this->host.set_data_model(this->model);
        this->host.initialise();
    }

    void set_state(state values) {
        for (const state_value& setting : values) {
            if (const long* integer = std::get_if<long>(&setting.value))
                this->host.set_value(setting.name, *integer >= -32768 && *integer <= 32767
                                                 ? platform::variant::from_i2(static_cast<SHORT>(*integer))
                                                 : platform::variant::from_i4(static_cast<LONG>(*integer)));
            else
                this->host.set_value(setting.name, platform::variant::from_r8(std::get<double>(setting.value)));
        }
    }

    // A fresh variable object of that name, computed in the state; failures fail the test.
    refhost::DDVariable& compute(const char* name, state values = {}) {
        set_state(values);
        last_hr = compute_into(name);
        EXPECT_EQ(last_hr, S_OK) << name << ": " << take_error_info().description;
        return *object;
    }

    // The same, answering the HRESULT (for failure tests).
    HRESULT compute_into(const char* name) {
        fresh(name);
        auto bstr_name = text(name);
        BSTR raw = bstr_name.get();
        IDDVariable* in = object_interface.get();
        IDDVariable* out = nullptr;
        HRESULT hr = this->model->ComputeVarAttrs(&this->host.kernel(), &this->host.component_model(), &raw, &in, &out);
        if (out) out->Release();
        return hr;
    }

    // The validity that ComputeVarValidity answers for a fresh object whose validity was `before`.
    bool validity(const char* name, state values = {}, bool before = true) {
        set_state(values);
        fresh(name);
        object->validity.set(before);
        auto bstr_name = text(name);
        BSTR raw = bstr_name.get();
        IDDVariable* in = object_interface.get();
        VARIANT_BOOL result = 0x7777;
        HRESULT hr = this->model->ComputeVarValidity(&this->host.kernel(), &this->host.component_model(), &raw, &in, &result);
        EXPECT_EQ(hr, S_OK) << name << ": " << take_error_info().description;
        EXPECT_TRUE(result == VARIANT_TRUE || result == VARIANT_FALSE) << "raw Boolean " << result;
        return result == VARIANT_TRUE;
    }

    // The host calls of computing the variable in the state, as "Class.Operation".
    std::vector<std::string> calls_computing(const char* name, state values = {}) {
        set_state(values);
        // The items it reads are computed first, so that only this compute's own calls remain.
        compute(name);
        return calls_of(this->traced([&] { compute(name); }));
    }

    // The enumeration values of the variable's type description, in the order added.
    static std::vector<LONG> enum_values(refhost::DDVariable& variable) {
        std::vector<LONG> values;
        for (const auto& entry : type_of(variable).enum_values) values.push_back(entry.key);
        return values;
    }
    static refhost::DDTypeSpec& type_of(refhost::DDVariable& variable) { return *variable.type_spec.get().get(); }
    // Handling as "read", "write", "read/write" or "none".
    static std::string handling_of(refhost::DDVariable& variable) {
        const auto& flags = variable.handling.get();
        bool writable = flags[host::code_of(host::handling::write)], readable = flags[host::code_of(host::handling::read)];
        return readable && writable ? "read/write" : readable ? "read" : writable ? "write" : "none";
    }

    HRESULT last_hr = S_OK;
    com_ptr<IDDVariable> object_interface;
    refhost::DDVariable* object = nullptr;

private:
    void fresh(const char* name) {
        auto created = this->host.create_item(name, host::item_kind::variable);
        object_interface = created.template query<IDDVariable>();
        object = refhost::object_of<refhost::DDVariable>(created.get());
    }
};

// Through the library file, as a host loads it.
using variable_test = variable_test_on<module_file>;

}  // namespace module_test
