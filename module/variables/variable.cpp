// The steps of a variable procedure and the fixed order of their host calls.
#include "module/variables/variable.h"

#include "module/variables/flag_resets.h"
#include "module/vocabulary/references.h"
#include "platform/bstr.h"

namespace qrv {

namespace {
constexpr SHORT no_numeric_flags = 0;
constexpr SHORT scaling_factor_one = 1;
constexpr LONG range_index = 0;
// Passed as the position on each Add in action_list, which is what puts every new reference ahead
// of those already in the list.
constexpr LONG item_ref_in_front = 1;

// VARIANT_TRUE is -1, not 1, so a C++ bool must be mapped here and not simply converted on its way
// to a VARIANT_BOOL parameter.
VARIANT_BOOL boolean(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
}  // namespace

// ---- Label, help, constant unit

void variable::label(text label) { check(obj->SetLabel(label.bstr())); }
void variable::help(text help) { check(obj->SetHelp(help.bstr())); }
void variable::constant_unit(text unit) { check(obj->SetConstantUnit(unit.bstr())); }

// ---- Class and handling

void variable::class_flags(std::initializer_list<cls> flags) {
    // The flags are changed through the object the variable returns; no call hands it back
    // afterwards.
    auto class_flags = get(obj, &IDDVariable::ClassFlags, "DDVariable.ClassFlags");
    // Clearing first means a flag left out of the list ends up false, and an empty list leaves
    // them all false.
    clear_class_flags(class_flags.get());
    for (cls flag : flags) check(class_flags->Set(host::code_of(flag), VARIANT_TRUE));
}

// Only ever switches a flag on, so both flags must already be cleared, as handling and
// handling_unless do. Each test excludes the opposite single mode, which lets read_write pass
// both: read_only makes the first call, write_only the second, read_write the first and then the
// second.
void variable::set_handling(access access) {
    if (access != access::write_only) check(obj->SetHandling(host::code_of(host::handling::read), VARIANT_TRUE));
    if (access != access::read_only) check(obj->SetHandling(host::code_of(host::handling::write), VARIANT_TRUE));
}

void variable::handling(access access) {
    clear_handling_flags(obj);
    set_handling(access);
}

void variable::handling_by_rule() {
    // The rule is passed as a callable, not as a result, so that write_protected runs after
    // handling_unless has cleared the flags.
    handling_unless([this] { return write_protected(context); });
}

// ---- Validity

void variable::set_validity(bool valid) { check(obj->SetValidity(boolean(valid))); }

// ---- Types

IDDTypeSpec* variable::installed_type() {
    // Keeps the description the variable already has, so attributes that the following steps do
    // not set stay as they were. type_ holds the reference; the returned pointer is borrowed and
    // must not outlast the next change of type_.
    type_ = get(obj, &IDDVariable::TypeSpec, "DDVariable.TypeSpec");
    return type_.get();
}

IDDTypeSpec* variable::new_type() {
    type_ = new_host_object<IDDTypeSpec>();
    // The empty description is installed before it is filled; the steps that follow write to this
    // same object through type_.
    check(obj->SetTypeSpec(type_.get()));
    return type_.get();
}

// Like the other steps that write through type_, this needs installed_type or new_type to have run
// first, since type_ starts out null.
void variable::type_code(host::type_code code) { check(type_->SetTypeCode(host::code_of(code))); }
void variable::size(SHORT size) { check(type_->SetSize(size)); }

void variable::arithmetic_attributes(const arithmetic& own) {
    static constexpr text general_format = "%G"_t;
    platform::variant one = platform::variant::from_i2(scaling_factor_one);
    check(type_->SetScalingFactor(one.get()));
    check(type_->SetDisplayFormat(general_format.bstr()));
    check(type_->SetEditFormat(general_format.bstr()));
    check(type_->SetNumericFlags(no_numeric_flags));
    // A given format replaces the default set just above. With only display given, the display
    // format is set twice and the edit format stays "%G".
    if (own.display) check(type_->SetDisplayFormat(own.display->bstr()));
    if (own.edit) check(type_->SetEditFormat(own.edit->bstr()));
    // The limit is worked out against the context on each run. The temporary variant lives until
    // the end of the statement, so the value from get() holds for the duration of the call.
    if (own.min) check(type_->SetMinValue(range_index, own.min->value(context).to_variant().get()));
    if (own.max) check(type_->SetMaxValue(range_index, own.max->value(context).to_variant().get()));
}

void variable::floating(const arithmetic& own) {
    new_type();
    type_code(host::type_code::float_);
    arithmetic_attributes(own);
}

void variable::integer(SHORT size, const arithmetic& own) {
    new_type();
    type_code(host::type_code::integer);
    // The parameter hides the member function of the same name, hence the explicit this.
    this->size(size);
    arithmetic_attributes(own);
}

void variable::unsigned_integer(SHORT size, const arithmetic& own) {
    installed_type();
    type_code(host::type_code::unsigned_integer);
    this->size(size);
    arithmetic_attributes(own);
}

void variable::ascii(SHORT characters) {
    installed_type();
    type_code(host::type_code::ascii);
    size(characters);
}

void variable::packed_ascii(SHORT characters) {
    installed_type();
    type_code(host::type_code::packed_ascii);
    size(characters);
}

void variable::date() {
    installed_type();
    type_code(host::type_code::date);
    size(3);
}

// ---- Enumerations

void variable::enumerated(SHORT size, LONG largest_value) {
    installed_type();
    type_code(host::type_code::enumerated);
    this->size(size);
    check(type_->SetMaxEnumValue(largest_value));
}

void variable::enumerated(SHORT size, const enumeration& enumeration) {
    // The largest value comes from the table as written and is not computed from the entries, so
    // the two have to be kept in step when a table changes.
    enumerated(size, enumeration.largest_value);
    entries(enumeration.entries);
}

// Adds to whatever the current description holds; nothing is removed and duplicates are not
// filtered out.
void variable::entries(std::span<const enum_entry> entries) {
    for (const enum_entry& entry : entries) {
        auto value = new_host_object<IDDEnumValue>();
        check(value->SetValue(entry.value));
        check(value->SetDescription(entry.description.bstr()));
        check(value->SetHelp(entry.help.bstr()));
        check(type_->AddEnumValue(entry.value, value.get()));
    }
}

platform::com_ptr<IDDEnumValue> enumeration_entry_of(const call_context& context, variable_name source, LONG value) {
    auto source_variable = resolve_variable(context, source);
    auto item = item_of(source_variable.get());
    auto as_source = as_variable(item.get());
    auto source_type = get(as_source.get(), &IDDVariable::TypeSpec, "DDVariable.TypeSpec");
    return get(source_type.get(), &IDDTypeSpec::EnumValue, "DDTypeSpec.EnumValue", value);
}

namespace {
// The description of a copied entry: read from the source and handed on as it came.
template <class Entry>
void copy_description(const call_context& context, variable_name source, LONG value, Entry* entry) {
    // The source is looked up as a plain enumeration even when the target is a bit entry. Mask 4
    // therefore takes the description of the source's value 4, not that of a bit numbered 4.
    auto source_entry = enumeration_entry_of(context, source, value);
    platform::bstr description;
    check(source_entry->Description(description.put()));
    check(entry->SetDescription(description.get()));
    check(entry->SetHelp(""_t.bstr()));
}
}  // namespace

void variable::add_copied_entry(variable_name source, LONG value) {
    auto entry = new_host_object<IDDEnumValue>();
    check(entry->SetValue(value));
    copy_description(context, source, value, entry.get());
    check(type_->AddEnumValue(value, entry.get()));
}

void variable::copied_entries(variable_name source, std::initializer_list<LONG> values) {
    copied_entries(source, std::span(values.begin(), values.size()));
}

void variable::copied_entries(variable_name source, std::span<const LONG> values) {
    for (LONG value : values) add_copied_entry(source, value);
}

// ---- Bit enumerations

void variable::add_bit(const bit_entry& bit) {
    auto entry = new_host_object<IDDBitEnumValue>();
    check(entry->SetValue(bit.mask));
    check(entry->SetDescription(bit.description.bstr()));
    check(entry->SetHelp(""_t.bstr()));
    check(entry->SetActionMethod(nullptr));
    check(entry->SetFunctionalClass(nullptr));
    // status_class defaults to true, so a bit that names no flags still gets a status class
    // object, with an empty output list. When it is false, any flags and output classes given with
    // the bit are ignored.
    if (!bit.status_class) {
        check(entry->SetStatusClass(nullptr));
    } else {
        check(entry->SetStatusClass(new_host_object<IDDStatusClass>().get()));
        // Flags and outputs go to the object the entry gives back, not to the one just passed in.
        auto status_class = get(entry.get(), &IDDBitEnumValue::StatusClass, "DDBitEnumValue.StatusClass");
        check(status_class->SetOutputClasses(new_host_object<IDDOutputClassList>().get()));
        for (status_flag flag : bit.status_flags) check(status_class->Set(host::code_of(flag), VARIANT_TRUE));
        for (const output_class& output : bit.output_classes) {
            auto output_object = new_host_object<IDDOutputClass>();
            check(output_object->SetKind(host::code_of(output.kind)));
            check(output_object->Set(host::code_of(host::output_class_flag::fixed), boolean(output.fixed)));
            check(output_object->Set(host::code_of(host::output_class_flag::out_of_limits), boolean(output.out_of_limits)));
            auto list = get(status_class.get(), &IDDStatusClass::OutputClasses, "DDStatusClass.OutputClasses");
            check(list->Add(output_object.get()));
        }
    }
    check(type_->AddBitEnumValue(bit.mask, entry.get()));
}

void variable::bit_enumeration(LONG largest_mask) {
    installed_type();
    type_code(host::type_code::bit_enumerated);
    size(1);
    check(type_->SetMaxBitEnumValue(largest_mask));
}

// The flag and output lists inside each bit are views of temporary arrays, so the bits are used up
// within this call and must not be stored for later.
void variable::bit_enumerated(LONG largest_mask, std::initializer_list<bit_entry> bits) {
    bit_enumeration(largest_mask);
    for (const bit_entry& bit : bits) add_bit(bit);
}

void variable::copied_bits(LONG largest_mask, variable_name source, std::initializer_list<LONG> masks) {
    bit_enumeration(largest_mask);
    for (LONG mask : masks) {
        auto entry = new_host_object<IDDBitEnumValue>();
        check(entry->SetValue(mask));
        copy_description(context, source, mask, entry.get());
        check(entry->SetActionMethod(nullptr));
        check(entry->SetFunctionalClass(nullptr));
        check(entry->SetStatusClass(nullptr));
        check(type_->AddBitEnumValue(mask, entry.get()));
    }
}

// ---- Index type

void variable::index_type(array_name indexed_array) {
    installed_type();
    type_code(host::type_code::index);
    size(1);
    auto array = resolve_array(context, indexed_array);
    auto array_item = item_of(array.get());
    check(type_->SetIndexedArray(as_array(array_item.get()).get()));
    // Starts from an empty list, so indices from an earlier list are not carried over.
    check(type_->SetIndexValues(new_host_object<IDDIndexValueList>().get()));

    auto indexed = get(type_.get(), &IDDTypeSpec::IndexedArray, "DDTypeSpec.IndexedArray");
    auto elements = get(indexed.get(), &IDDArray::Elements, "DDArray.Elements");
    LONG count = 0;
    check(elements->Count(&count));
    // Positions count from 1 while the index is the element's own number: an element at position 1
    // with index 0 adds the value 0. An empty array adds nothing.
    for (LONG position = 1; position <= count; ++position) {
        auto element = get(elements.get(), &IDDArrayElementList::Item, "DDArrayElementList.Item", position);
        LONG index = 0;
        check(element->Index(&index));
        auto values = get(type_.get(), &IDDTypeSpec::IndexValues, "DDTypeSpec.IndexValues");
        // The index is narrowed to 16 bits and so has to lie within -32768 to 32767.
        check(values->Add(platform::variant::from_i2(static_cast<SHORT>(index)).get()));
    }
}

// ---- Action lists

platform::com_ptr<IDDItemRefList> variable::action_list(std::initializer_list<method_name> methods) {
    // Given a, b, c, the list grows as a, then b a, then c b a. No names give an empty list
    // object, not a null one.
    auto list = new_host_object<IDDItemRefList>();
    for (method_name method : methods) check(list->Add(new_item_ref(method).get(), item_ref_in_front, 0));
    return list;
}

void variable::post_edit_actions(std::initializer_list<method_name> methods) {
    // The temporary list reference is released at the end of this statement, after the call has
    // returned.
    check(obj->SetPostEditActions(action_list(methods).get()));
}

void variable::post_read_actions(std::initializer_list<method_name> methods) {
    check(obj->SetPostReadActions(action_list(methods).get()));
}

}  // namespace qrv
