// The host classes of variables and their types: class flags, the type description with its
// enumeration, bit-enumeration and index entries, status and output classes, and the variable.
//
// Objects that a variable owns from its creation (its class flags and first type description)
// are made together with it. Boolean arguments take only VARIANT_TRUE (-1) and VARIANT_FALSE (0);
// anything else fails with E_INVALIDARG and stores nothing.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/variant.h"
#include "refhost/item_object.h"
#include "refhost/menus_and_relations.h"

namespace refhost {

// Class flags (13, indices 0 to 12), all false at creation; "present" once any was set.
class DDVariableClassFlags final : public host_class<IDDVariableClassFlags> {
public:
    static constexpr LONG count = host::variable_class_flag_count;
    explicit DDVariableClassFlags(std::shared_ptr<call_environment> context);
    STDMETHOD(Set)(LONG Index, VARIANT_BOOL Value) override;

    std::array<bool, count> flags{};
    bool touched = false;
};

class DDEnumValue final : public host_class<IDDEnumValue> {
public:
    explicit DDEnumValue(std::shared_ptr<call_environment> context);
    STDMETHOD(SetValue)(LONG Value) override;
    STDMETHOD(SetDescription)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(Description)(BSTR* result) override;

    attribute<LONG> value{0};
    attribute<std::string> description;
    attribute<std::string> help;
};

class DDOutputClass final : public host_class<IDDOutputClass> {
public:
    explicit DDOutputClass(std::shared_ptr<call_environment> context);
    STDMETHOD(SetKind)(LONG Kind) override;
    // Index 0 or 1.
    STDMETHOD(Set)(LONG Index, VARIANT_BOOL Value) override;

    attribute<LONG> kind{0};
    std::array<attribute<bool>, 2> flags{attribute<bool>(false), attribute<bool>(false)};
};

class DDOutputClassList final : public host_class<IDDOutputClassList> {
public:
    explicit DDOutputClassList(std::shared_ptr<call_environment> context);
    STDMETHOD(Add)(IDDOutputClass* OutputClass) override;

    std::vector<com_ptr<DDOutputClass>> entries;
};

class DDStatusClass final : public host_class<IDDStatusClass> {
public:
    explicit DDStatusClass(std::shared_ptr<call_environment> context);
    STDMETHOD(SetOutputClasses)(IDDOutputClassList* List) override;
    // The list installed with SetOutputClasses: null before that (success with null).
    STDMETHOD(OutputClasses)(IDDOutputClassList** result) override;
    // Any index >= 0; flags never set are false.
    STDMETHOD(Set)(LONG Index, VARIANT_BOOL Value) override;

    attribute<com_ptr<DDOutputClassList>> output_classes;
    std::map<LONG, bool> flags;  // the flags that were set, by index
};

class DDBitEnumValue final : public host_class<IDDBitEnumValue> {
public:
    explicit DDBitEnumValue(std::shared_ptr<call_environment> context);
    STDMETHOD(SetValue)(LONG Mask) override;
    STDMETHOD(SetDescription)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(SetActionMethod)(IDDItemRef* Method) override;
    STDMETHOD(SetFunctionalClass)(IDDVariableClassFlags* Flags) override;
    STDMETHOD(SetStatusClass)(IDDStatusClass* StatusClass) override;
    // The status class installed with SetStatusClass: null before that (success with null).
    STDMETHOD(StatusClass)(IDDStatusClass** result) override;

    attribute<LONG> value{0};  // the mask
    attribute<std::string> description;
    attribute<std::string> help;
    attribute<com_ptr<DDItemRef>> action_method;                // may be set to null
    attribute<com_ptr<DDVariableClassFlags>> functional_class;  // may be set to null
    attribute<com_ptr<DDStatusClass>> status_class;             // may be set to null
};

class DDIndexValueList final : public host_class<IDDIndexValueList> {
public:
    explicit DDIndexValueList(std::shared_ptr<call_environment> context);
    STDMETHOD(Add)(VARIANT Value) override;

    std::vector<platform::variant> entries;
};

class DDTypeSpec final : public host_class<IDDTypeSpec> {
public:
    explicit DDTypeSpec(std::shared_ptr<call_environment> context);
    // Any code: the module's code is kept as given (host::type_code names the known ones).
    STDMETHOD(SetTypeCode)(LONG Code) override;
    STDMETHOD(SetSize)(SHORT Size) override;
    STDMETHOD(SetScalingFactor)(VARIANT Factor) override;
    STDMETHOD(SetDisplayFormat)(BSTR Format) override;
    STDMETHOD(SetEditFormat)(BSTR Format) override;
    STDMETHOD(SetNumericFlags)(SHORT Flags) override;
    STDMETHOD(SetMinValue)(LONG RangeIndex, VARIANT Value) override;
    STDMETHOD(SetMaxValue)(LONG RangeIndex, VARIANT Value) override;
    STDMETHOD(SetMaxEnumValue)(LONG Value) override;
    STDMETHOD(SetMaxBitEnumValue)(LONG Mask) override;
    STDMETHOD(AddEnumValue)(LONG Value, IDDEnumValue* Entry) override;
    STDMETHOD(AddBitEnumValue)(LONG Mask, IDDBitEnumValue* Entry) override;
    // The latest entry added with that value; fails with DISP_E_BADINDEX when there is none.
    STDMETHOD(EnumValue)(LONG Value, IDDEnumValue** result) override;
    STDMETHOD(SetIndexedArray)(IDDArray* Array) override;
    // The array installed with SetIndexedArray: null before that (success with null).
    STDMETHOD(IndexedArray)(IDDArray** result) override;
    STDMETHOD(SetIndexValues)(IDDIndexValueList* List) override;
    // The list installed with SetIndexValues: null before that (success with null).
    STDMETHOD(IndexValues)(IDDIndexValueList** result) override;

    template <class Entry>
    struct keyed_entry {
        LONG key;  // the value or mask given to the Add operation
        com_ptr<Entry> entry;
    };

    attribute<LONG> type_code{0};
    attribute<SHORT> size{0};
    attribute<platform::variant> scaling_factor;
    attribute<std::string> display_format;
    attribute<std::string> edit_format;
    attribute<SHORT> numeric_flags{0};
    std::map<LONG, platform::variant> min_values;  // by range index; a later set replaces
    std::map<LONG, platform::variant> max_values;
    attribute<LONG> max_enum_value{0};
    attribute<LONG> max_bit_enum_value{0};
    std::vector<keyed_entry<DDEnumValue>> enum_values;  // in the order added
    std::vector<keyed_entry<DDBitEnumValue>> bit_enum_values;
    attribute<com_ptr<DDArray>> indexed_array;
    attribute<com_ptr<DDIndexValueList>> index_values;
};

struct variable_attributes {
    attribute<std::string> label;
    attribute<std::string> help;
    attribute<std::string> constant_unit;
    com_ptr<DDVariableClassFlags> class_flags;  // made with the variable
    // By host::handling: [0] write, [1] read.
    attribute<std::array<bool, 2>> handling{std::array<bool, 2>{true, true}};
    attribute<bool> validity{true};
    // The type description made with the variable; touched once SetTypeSpec replaced it.
    attribute<com_ptr<DDTypeSpec>> type_spec;
    attribute<com_ptr<DDItemRefList>> post_edit_actions;
    attribute<com_ptr<DDItemRefList>> post_read_actions;
};

class DDVariable final : public item_class<IDDVariable>, public variable_attributes {
public:
    explicit DDVariable(std::shared_ptr<call_environment> context);
    STDMETHOD(SetLabel)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(SetConstantUnit)(BSTR Text) override;
    STDMETHOD(ClassFlags)(IDDVariableClassFlags** result) override;
    // Index by host::handling (0 write, 1 read).
    STDMETHOD(SetHandling)(LONG Index, VARIANT_BOOL Value) override;
    STDMETHOD(SetValidity)(VARIANT_BOOL Value) override;
    STDMETHOD(Validity)(VARIANT_BOOL* result) override;
    // The installed type description (null after SetTypeSpec(null): success with null).
    STDMETHOD(TypeSpec)(IDDTypeSpec** result) override;
    STDMETHOD(SetTypeSpec)(IDDTypeSpec* TypeSpec) override;
    STDMETHOD(SetPostEditActions)(IDDItemRefList* List) override;
    STDMETHOD(SetPostReadActions)(IDDItemRefList* List) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;
    // The data set's current value of the variable's name (VT_EMPTY when it has none).
    STDMETHOD(Value)(VARIANT* result) override;

private:
    void reset_attributes() override;
};

}  // namespace refhost
