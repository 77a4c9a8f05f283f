// Variables and their types: every COM method stores or hands out the object's state through the
// one host-call path (host_call.h).
#include "refhost/variables.h"

#include "refhost/host_call.h"

namespace refhost {

DDVariableClassFlags::DDVariableClassFlags(std::shared_ptr<call_environment> context)
    : host_class("DDVariableClassFlags", std::move(context)) {}
HRESULT DDVariableClassFlags::Set(LONG Index, VARIANT_BOOL Value) {
    // The work is done in the lambda, and the arguments follow it as the caller gave them.
    // VARIANT_BOOL is the same C++ type as SHORT, so boolean_arg is what tells a Boolean from a
    // number such as the one SetSize passes.
    return call("Set", [&] {
        // The value is checked before set_flag runs, and `touched` comes last, so a refused call
        // does not make the flags count as present.
        set_flag(flags, Index, boolean_value(Value, "DDVariableClassFlags.Set"), "DDVariableClassFlags.Set");
        touched = true;
    }, Index, boolean_arg{Value});
}

DDEnumValue::DDEnumValue(std::shared_ptr<call_environment> context) : host_class("DDEnumValue", std::move(context)) {}
// This value is independent of the key under which DDTypeSpec files the entry: an entry with value
// 3 that was added with AddEnumValue(5, ...) is found under 5.
HRESULT DDEnumValue::SetValue(LONG Value) { return call("SetValue", [&] { value.set(Value); }, Value); }
// The macro supplies the body of the setter declared in the class; its last argument names the
// attribute that takes the text.
REFHOST_TEXT_SETTER(DDEnumValue, SetDescription, description)
REFHOST_TEXT_SETTER(DDEnumValue, SetHelp, help)
HRESULT DDEnumValue::Description(BSTR* result) {
    // The caller gets a newly allocated BSTR, which it must free by the usual COM rule, while the
    // lambda returns the stored text itself as the call's result.
    return call("Description", [&] {
        require_out(result, "DDEnumValue.Description");
        *result = new_bstr(description.get());
        return trace_value(description.get());
    });
}

DDOutputClass::DDOutputClass(std::shared_ptr<call_environment> context) : host_class("DDOutputClass", std::move(context)) {}
HRESULT DDOutputClass::SetKind(LONG Kind) { return call("SetKind", [&] { kind.set(Kind); }, Kind); }
HRESULT DDOutputClass::Set(LONG Index, VARIANT_BOOL Value) {
    return call("Set", [&] {
        // The range check must come before the cast below, which would turn -1 into a huge array
        // index. It also comes before the Boolean check, so a call with both arguments wrong
        // reports the index.
        if (Index < 0 || Index > 1) platform::fail(E_INVALIDARG, "DDOutputClass.Set: flag index " + std::to_string(Index) + " is outside 0..1");
        flags[static_cast<std::size_t>(Index)].set(boolean_value(Value, "DDOutputClass.Set"));
    }, Index, boolean_arg{Value});
}

DDOutputClassList::DDOutputClassList(std::shared_ptr<call_environment> context) : host_class("DDOutputClassList", std::move(context)) {}
HRESULT DDOutputClassList::Add(IDDOutputClass* OutputClass) {
    // Entries stay in the order added, and nothing looks for duplicates: adding the same class
    // twice gives two entries.
    return call("Add", [&] { entries.push_back(own<DDOutputClass>(OutputClass, "DDOutputClassList.Add")); }, OutputClass);
}

DDStatusClass::DDStatusClass(std::shared_ptr<call_environment> context) : host_class("DDStatusClass", std::move(context)) {}
HRESULT DDStatusClass::SetOutputClasses(IDDOutputClassList* List) {
    // Null is accepted and stored, after which OutputClasses succeeds with null just as it does
    // before the first call.
    return call("SetOutputClasses", [&] { output_classes.set(own_or_null<DDOutputClassList>(List, "DDStatusClass.SetOutputClasses")); }, List);
}
HRESULT DDStatusClass::OutputClasses(IDDOutputClassList** result) {
    return call("OutputClasses", [&] { return put_out(result, output_classes.get(), "DDStatusClass.OutputClasses"); });
}
HRESULT DDStatusClass::Set(LONG Index, VARIANT_BOOL Value) {
    return call("Set", [&] {
        // Only negative indices are refused, as the flags are kept in a map without a fixed size:
        // setting index 40 alone creates one entry, not 41.
        if (Index < 0) platform::fail(E_INVALIDARG, "DDStatusClass.Set: flag index " + std::to_string(Index) + " is negative");
        // The right side of an assignment is evaluated first, so a refused Boolean leaves no entry
        // behind for this index.
        flags[Index] = boolean_value(Value, "DDStatusClass.Set");
    }, Index, boolean_arg{Value});
}

DDBitEnumValue::DDBitEnumValue(std::shared_ptr<call_environment> context) : host_class("DDBitEnumValue", std::move(context)) {}
HRESULT DDBitEnumValue::SetValue(LONG Mask) { return call("SetValue", [&] { value.set(Mask); }, Mask); }
REFHOST_TEXT_SETTER(DDBitEnumValue, SetDescription, description)
REFHOST_TEXT_SETTER(DDBitEnumValue, SetHelp, help)
HRESULT DDBitEnumValue::SetActionMethod(IDDItemRef* Method) {
    return call("SetActionMethod", [&] { action_method.set(own_or_null<DDItemRef>(Method, "DDBitEnumValue.SetActionMethod")); }, Method);
}
HRESULT DDBitEnumValue::SetFunctionalClass(IDDVariableClassFlags* Flags) {
    // The flags are of the same class a variable uses for its own, so the same index range, 0 to
    // 12, applies to them.
    return call("SetFunctionalClass", [&] {
        functional_class.set(own_or_null<DDVariableClassFlags>(Flags, "DDBitEnumValue.SetFunctionalClass"));
    }, Flags);
}
HRESULT DDBitEnumValue::SetStatusClass(IDDStatusClass* StatusClass) {
    return call("SetStatusClass", [&] { status_class.set(own_or_null<DDStatusClass>(StatusClass, "DDBitEnumValue.SetStatusClass")); }, StatusClass);
}
HRESULT DDBitEnumValue::StatusClass(IDDStatusClass** result) {
    return call("StatusClass", [&] { return put_out(result, status_class.get(), "DDBitEnumValue.StatusClass"); });
}

DDIndexValueList::DDIndexValueList(std::shared_ptr<call_environment> context) : host_class("DDIndexValueList", std::move(context)) {}
HRESULT DDIndexValueList::Add(VARIANT Value) {
    // Passing a VARIANT by value copies only the structure; a string or object inside still
    // belongs to the caller. What the list keeps is therefore the result of stored_variant, not
    // `Value` itself.
    return call("Add", [&] { entries.push_back(stored_variant(Value, "DDIndexValueList.Add")); }, Value);
}

DDTypeSpec::DDTypeSpec(std::shared_ptr<call_environment> context) : host_class("DDTypeSpec", std::move(context)) {}
HRESULT DDTypeSpec::SetTypeCode(LONG Code) { return call("SetTypeCode", [&] { type_code.set(Code); }, Code); }
HRESULT DDTypeSpec::SetSize(SHORT Size) { return call("SetSize", [&] { size.set(Size); }, Size); }
HRESULT DDTypeSpec::SetScalingFactor(VARIANT Factor) {
    // The factor is kept as a variant and not turned into a double, so the type the caller chose
    // stays with it.
    return call("SetScalingFactor", [&] { scaling_factor.set(stored_variant(Factor, "DDTypeSpec.SetScalingFactor")); }, Factor);
}
HRESULT DDTypeSpec::SetDisplayFormat(BSTR Format) {
    // The attribute holds UTF-8 text, converted inside the lambda, while the call is given the
    // original BSTR as its argument.
    return call("SetDisplayFormat", [&] { display_format.set(utf8_of(Format)); }, Format);
}
HRESULT DDTypeSpec::SetEditFormat(BSTR Format) {
    return call("SetEditFormat", [&] { edit_format.set(utf8_of(Format)); }, Format);
}
HRESULT DDTypeSpec::SetNumericFlags(SHORT Flags) { return call("SetNumericFlags", [&] { numeric_flags.set(Flags); }, Flags); }
HRESULT DDTypeSpec::SetMinValue(LONG RangeIndex, VARIANT Value) {
    // Minimum and maximum live in separate maps, so a range index may have one bound without the
    // other. Setting index 1 twice keeps the second value only.
    return call("SetMinValue", [&] { min_values.insert_or_assign(RangeIndex, stored_variant(Value, "DDTypeSpec.SetMinValue")); }, RangeIndex, Value);
}
HRESULT DDTypeSpec::SetMaxValue(LONG RangeIndex, VARIANT Value) {
    return call("SetMaxValue", [&] { max_values.insert_or_assign(RangeIndex, stored_variant(Value, "DDTypeSpec.SetMaxValue")); }, RangeIndex, Value);
}
// This is a stored attribute of its own: adding entries with AddEnumValue does not change it.
HRESULT DDTypeSpec::SetMaxEnumValue(LONG Value) { return call("SetMaxEnumValue", [&] { max_enum_value.set(Value); }, Value); }
HRESULT DDTypeSpec::SetMaxBitEnumValue(LONG Mask) {
    return call("SetMaxBitEnumValue", [&] { max_bit_enum_value.set(Mask); }, Mask);
}
HRESULT DDTypeSpec::AddEnumValue(LONG Value, IDDEnumValue* Entry) {
    return call("AddEnumValue", [&] {
        // A key that is already there is neither refused nor replaced; the new entry goes to the
        // end, and EnumValue relies on that order.
        enum_values.push_back({Value, own<DDEnumValue>(Entry, "DDTypeSpec.AddEnumValue")});
    }, Value, Entry);
}
HRESULT DDTypeSpec::AddBitEnumValue(LONG Mask, IDDBitEnumValue* Entry) {
    return call("AddBitEnumValue", [&] {
        bit_enum_values.push_back({Mask, own<DDBitEnumValue>(Entry, "DDTypeSpec.AddBitEnumValue")});
    }, Mask, Entry);
}
HRESULT DDTypeSpec::EnumValue(LONG Value, IDDEnumValue** result) {
    return call("EnumValue", [&] {
        require_out(result, "DDTypeSpec.EnumValue");
        // The search runs from the back so that the latest entry wins: after adding 3, 4 and 3
        // again, EnumValue(3) returns the third entry and the first stays in the list unseen.
        for (auto it = enum_values.rbegin(); it != enum_values.rend(); ++it)
            if (it->key == Value) return put_out(result, it->entry, "DDTypeSpec.EnumValue");
        // A missing entry is an error here, unlike in IndexedArray and IndexValues, which succeed
        // with null when nothing was installed.
        platform::fail(DISP_E_BADINDEX, "DDTypeSpec.EnumValue: no enumeration entry has the value " + std::to_string(Value));
    }, Value);
}
HRESULT DDTypeSpec::SetIndexedArray(IDDArray* Array) {
    return call("SetIndexedArray", [&] { indexed_array.set(own_or_null<DDArray>(Array, "DDTypeSpec.SetIndexedArray")); }, Array);
}
HRESULT DDTypeSpec::IndexedArray(IDDArray** result) {
    return call("IndexedArray", [&] { return put_out(result, indexed_array.get(), "DDTypeSpec.IndexedArray"); });
}
HRESULT DDTypeSpec::SetIndexValues(IDDIndexValueList* List) {
    return call("SetIndexValues", [&] { index_values.set(own_or_null<DDIndexValueList>(List, "DDTypeSpec.SetIndexValues")); }, List);
}
HRESULT DDTypeSpec::IndexValues(IDDIndexValueList** result) {
    return call("IndexValues", [&] { return put_out(result, index_values.get(), "DDTypeSpec.IndexValues"); });
}

DDVariable::DDVariable(std::shared_ptr<call_environment> context)
    : item_class(std::move(context)) {
    // The base class's constructor cannot reach this override, because the derived part does not
    // exist yet at that point, so the call is made here. The parameter has been moved from by now;
    // reset_attributes reads the base's context() instead.
    reset_attributes();
}
void DDVariable::reset_attributes() {
    // The cast limits the assignment to the variable_attributes part, so what item_class holds,
    // such as the context used just below, is kept.
    static_cast<variable_attributes&>(*this) = variable_attributes();
    // The assignment above left this pointer null. It must be filled again because ClassFlags
    // hands it out and no setter could install another one.
    class_flags = make_object<DDVariableClassFlags>(context());
    // A new attribute is built instead of calling set(), so that the description made with the
    // variable does not count as one installed by SetTypeSpec.
    type_spec = attribute<com_ptr<DDTypeSpec>>(make_object<DDTypeSpec>(context()));
}
REFHOST_TEXT_SETTER(DDVariable, SetLabel, label)
REFHOST_TEXT_SETTER(DDVariable, SetHelp, help)
REFHOST_TEXT_SETTER(DDVariable, SetConstantUnit, constant_unit)
HRESULT DDVariable::ClassFlags(IDDVariableClassFlags** result) {
    // Callers change the flags through the object they get here; the variable has no method that
    // sets them directly.
    return call("ClassFlags", [&] { return put_out(result, class_flags, "DDVariable.ClassFlags"); });
}
HRESULT DDVariable::SetHandling(LONG Index, VARIANT_BOOL Value) {
    return call("SetHandling", [&] {
        // Both flags form one attribute, so a copy is changed and stored as a whole. From the
        // initial {true, true}, SetHandling(1, VARIANT_FALSE) stores {true, false}; if set_flag or
        // the Boolean check fails, the stored pair stays as it was.
        std::array<bool, 2> flags = handling.get();
        set_flag(flags, Index, boolean_value(Value, "DDVariable.SetHandling"), "DDVariable.SetHandling");
        handling.set(flags);
    }, Index, boolean_arg{Value});
}
HRESULT DDVariable::SetValidity(VARIANT_BOOL Value) {
    return call("SetValidity", [&] { validity.set(boolean_value(Value, "DDVariable.SetValidity")); }, boolean_arg{Value});
}
HRESULT DDVariable::Validity(VARIANT_BOOL* result) {
    return call("Validity", [&] {
        require_out(result, "DDVariable.Validity");
        *result = validity.get() ? VARIANT_TRUE : VARIANT_FALSE;
        // The call's result is the plain bool, while the caller receives the COM form, -1 or 0.
        return trace_value(validity.get());
    });
}
HRESULT DDVariable::TypeSpec(IDDTypeSpec** result) {
    return call("TypeSpec", [&] { return put_out(result, type_spec.get(), "DDVariable.TypeSpec"); });
}
HRESULT DDVariable::SetTypeSpec(IDDTypeSpec* TypeSpec) {
    // This replaces the description made with the variable. Null is stored too, so code that reads
    // `type_spec` must expect a null pointer.
    return call("SetTypeSpec", [&] { type_spec.set(own_or_null<DDTypeSpec>(TypeSpec, "DDVariable.SetTypeSpec")); }, TypeSpec);
}
HRESULT DDVariable::SetPostEditActions(IDDItemRefList* List) {
    return call("SetPostEditActions", [&] {
        post_edit_actions.set(own_or_null<DDItemRefList>(List, "DDVariable.SetPostEditActions"));
    }, List);
}
HRESULT DDVariable::SetPostReadActions(IDDItemRefList* List) {
    return call("SetPostReadActions", [&] {
        post_read_actions.set(own_or_null<DDItemRefList>(List, "DDVariable.SetPostReadActions"));
    }, List);
}
// Supplies SetRef and Item, which the class declares and which have no body of their own in this
// file.
REFHOST_ITEM_BINDING(DDVariable)
HRESULT DDVariable::Value(VARIANT* result) {
    // The value is not an attribute of the variable: each call looks it up by name in the context,
    // so a change there shows in the next call.
    return call("Value", [&] {
        require_out(result, "DDVariable.Value");
        platform::variant current;
        // Without a context, or without a value under this name, `current` stays empty and the
        // call still succeeds with VT_EMPTY. Otherwise a copy is taken, so that giving it away
        // below leaves the context's value in place.
        if (const platform::variant* found = context() ? context()->current_value(name()) : nullptr) current = *found;
        // The description must be made before detach(), which empties `current` and passes its
        // content to the caller, who then has to clear it.
        trace_value description = described([&] { return describe_variant(current.get()); });
        // An out parameter may arrive uninitialised, so it is initialised and not cleared:
        // VariantClear could try to free whatever the memory happens to hold.
        VariantInit(result);
        *result = current.detach();
        return description;
    });
}

}  // namespace refhost
