// The host object classes: every COM method stores or hands out the object's state through
// the one host-call path (host_call.h).
#include "refhost/objects.h"

#include "refhost/host_call.h"

namespace refhost {

namespace {
// Implements the COM objects that a module builds and reads: item references, lists, the eight
// item classes with their parts, and DDItem, the view that stands for an item whatever its class.
// The COM methods run a lambda through call(), in which arguments are tested before state is
// changed; failures found here leave by raise(). Incoming interface pointers become the C++
// classes through own or own_or_null, and outgoing ones pass through put_out. Objects refer to
// each other by counted pointers, so an object can sit in several places at once. The live count
// is changed by host_object's constructor and destructor alone.
std::atomic<long> live_count{0};

// Takes the bound N from the array's type, so it follows the declaration. With N = 2, indices 0
// and 1 pass and 2 raises E_INVALIDARG before anything is written. The text in where opens the
// error message.
template <std::size_t N>
void set_flag(std::array<bool, N>& flags, LONG index, bool value, const char* where) {
    // Tested while still a signed LONG: cast to std::size_t first, -1 would turn into a huge
    // index.
    if (index < 0 || index >= static_cast<LONG>(N))
        raise(E_INVALIDARG, std::string(where) + ": flag index " + std::to_string(index) + " is outside 0.." + std::to_string(N - 1));
    // Overwrites the earlier value, so the last call for an index decides.
    flags[static_cast<std::size_t>(index)] = value;
}

// Adds at the end without looking for an equal entry, so an object added twice is listed twice.
template <class Entry>
void append(std::vector<com_ptr<Entry>>& entries, com_ptr<Entry> entry) {
    entries.push_back(std::move(entry));
}

// Position (1-based) of a list that hands out its entries.
template <class Entry>
Entry* entry_at(const std::vector<com_ptr<Entry>>& entries, LONG position, const char* where) {
    // Positions count from 1 and the vector from 0: in a list of three, position 3 reads
    // entries[2], while 0 and 4 raise DISP_E_BADINDEX. An empty list has no valid position.
    if (position < 1 || position > static_cast<long long>(entries.size()))
        raise(DISP_E_BADINDEX, std::string(where) + ": position " + std::to_string(position) + " is outside 1.." + std::to_string(entries.size()));
    // The pointer is only borrowed from the list; the Item methods wrap it in a com_ptr before
    // handing it out.
    return entries[static_cast<std::size_t>(position - 1)].get();
}

// A null pointer becomes 0, which insert_at reads as "not given". A pointer to a 0 therefore means
// the same as no pointer.
LONG optional_position(const LONG* position) { return position ? *position : 0; }
}  // namespace

// Call it inside a lambda given to call(): a COM method has to answer with an HRESULT, not with an
// exception. It does not return, which is why DDTypeSpec::EnumValue can end its lambda with it.
void raise(HRESULT hr, const std::string& description) {
    // The error info is set before the throw, so that the description is in place for a COM client
    // by the time it sees the failing HRESULT.
    platform::set_error_info(error_source, platform::from_utf8(description));
    throw platform::hresult_error(hr, description);
}

// Makes a copy that the object owns. VariantCopyInd also follows VT_BYREF: an argument of type
// VT_I4 | VT_BYREF is stored as a plain VT_I4 with the number of that moment, so later changes to
// the caller's variable do not reach it.
platform::variant stored_variant(const VARIANT& value) {
    platform::variant copy;
    // The source parameter of VariantCopyInd is not const, hence the cast. A failed copy, such as
    // a string that finds no memory, throws here, before the calling method has stored anything.
    platform::throw_if_failed(VariantCopyInd(copy.address(), const_cast<VARIANT*>(&value)), "VariantCopyInd");
    return copy;
}

// A snapshot: another thread may create or release objects right after the load.
long live_objects() noexcept { return live_count.load(); }

// An unknown kind gives an empty string rather than null, so the result can go into a text without
// a test. The names are string literals, which the caller must not free.
const char* item_class_name(LONG kind) noexcept {
    switch (kind) {
    case kind_variable: return "DDVariable";
    case kind_command: return "DDHartCommand";
    case kind_menu: return "DDMenu";
    case kind_method: return "DDMethod";
    case kind_refresh_relation: return "DDRefreshRelation";
    case kind_unit_relation: return "DDUnitRelation";
    case kind_array: return "DDArray";
    case kind_collection: return "DDItemCollection";
    default: return "";
    }
}

// If the constructor of a derived class throws after this one has finished, the language still
// runs ~host_object, so the count comes out even.
host_object::host_object(const char* class_name, std::shared_ptr<host_context> context)
    : class_name_(class_name), context_(std::move(context)) {
    ++live_count;
}

host_object::~host_object() { --live_count; }

// ---- references and plain lists

DDItemRef::DDItemRef(std::shared_ptr<host_context> context) : com_object("DDItemRef", std::move(context)) {}

// May be called again, which overwrites both parts. Items already bound to this reference then
// show the new name, since they read it through the reference.
HRESULT DDItemRef::Init(BSTR Name, LONG Kind) {
    return call("Init", [&] {
        // Text is kept as UTF-8 inside the object and converted at the COM border: here on the way
        // in, in Name on the way out.
        name.set(utf8_of(Name));
        kind.set(Kind);
    }, Name, Kind);
}

// The BSTR is made anew for each call and belongs to the caller, who frees it with SysFreeString.
// The trace gets the stored text instead.
HRESULT DDItemRef::Name(BSTR* result) {
    return call("Name", [&] {
        // Stands before new_bstr, so that a refused call has no string left over to free.
        require_out(result, "DDItemRef.Name");
        *result = new_bstr(name.get());
        return trace_value(name.get());
    });
}

HRESULT DDItemRef::Kind(LONG* result) {
    return call("Kind", [&] {
        require_out(result, "DDItemRef.Kind");
        *result = kind.get();
        return trace_arg(kind.get());
    });
}

DDItemRefList::DDItemRefList(std::shared_ptr<host_context> context) : com_object("DDItemRefList", std::move(context)) {}

// The positions are plain numbers here, while the lists of elements, data items and menu items
// take pointers. In a list of three, Before = 2 makes the new entry the second and After = 2 makes
// it the third; both 0 appends. own runs before insert_at, so if it throws, the list is unchanged.
HRESULT DDItemRefList::Add(IDDItemRef* Ref, LONG Before, LONG After) {
    return call("Add", [&] { insert_at(entries, own<DDItemRef>(Ref, "DDItemRefList.Add"), Before, After); }, Ref, Before, After);
}

HRESULT DDItemRefList::Count(LONG* result) {
    return call("Count", [&] {
        require_out(result, "DDItemRefList.Count");
        *result = static_cast<LONG>(entries.size());
        return trace_arg(*result);
    });
}

HRESULT DDItemRefList::Item(LONG Position, IDDItemRef** result) {
    return call("Item", [&] {
        require_out(result, "DDItemRefList.Item");
        // The com_ptr takes a reference of its own, so the entry stays alive on its way out
        // whatever happens to the list.
        return put_out(result, com_ptr<DDItemRef>(entry_at(entries, Position, "DDItemRefList.Item")), "DDItemRefList.Item");
    }, Position);
}

DDItemRefSet::DDItemRefSet(std::shared_ptr<host_context> context) : com_object("DDItemRefSet", std::move(context)) {}

// The reference arrives by address: Ref itself is tested here and *Ref is passed to own. Despite
// the class name, adding the same reference twice gives two entries, in the order of the calls.
HRESULT DDItemRefSet::Add(IDDItemRef** Ref) {
    return call("Add", [&] {
        if (!Ref) raise(E_POINTER, "DDItemRefSet.Add: null argument");
        append(entries, own<DDItemRef>(*Ref, "DDItemRefSet.Add"));
    }, Ref);
}

// ---- items

item_object::item_object(const char* class_name, LONG kind, std::shared_ptr<host_context> context)
    : host_object(class_name, std::move(context)), kind_(kind) {}

// Read from the reference on each call and not cached. DDVariable::Value uses it as the key for
// its lookup.
std::string item_object::name() const { return ref_ ? ref_->name.get() : std::string(); }

// Replaces the earlier reference and releases it. A null argument unbinds the item, after which
// name() gives an empty string.
void item_object::bind_ref(com_ptr<DDItemRef> ref) { ref_ = std::move(ref); }

// Shared body of the SetRef methods. class_name() puts the concrete class into the message, as in
// "DDMenu.SetRef: null argument".
void item_object::bind(IDDItemRef** ref) {
    if (!ref) raise(E_POINTER, std::string(class_name()) + ".SetRef: null argument");
    // own finishes before the assignment, so when it throws the earlier binding stays.
    ref_ = own<DDItemRef>(*ref, "SetRef");
}

// Shared body of the Item methods. Two calls give two view objects on the same item, and detach
// passes the single reference of each to the caller, who has to release it.
trace_value item_object::view_out(IDDItem** result) {
    require_out(result, "Item");
    *result = make_item_view(*this).detach();
    return object_value("DDItem");
}

com_ptr<IDDItem> make_item_view(item_object& item) { return make_object<DDItem>(item); }

// target_ is a bare C++ reference, so the view takes one count on the item's IUnknown; without it
// the item could be destroyed while a module still holds the view. The item keeps no pointer back
// to its views, so no cycle arises.
DDItem::DDItem(item_object& target) : com_object("DDItem", target.context()), target_(target) { target_.unknown()->AddRef(); }

// Gives back the count taken by the constructor. This may destroy the item, so target_ must not be
// used after it.
DDItem::~DDItem() { target_.unknown()->Release(); }

// The view answers for IDDItem alone and forwards other interfaces, IUnknown included, to the
// item. COM clients compare IUnknown pointers to tell objects apart, so two views of one item
// count as the same object.
HRESULT DDItem::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    // Has to come before the forwarding, so that asking a view for IDDItem gives this view back.
    if (riid == platform::iid_of<IDDItem>()) {
        *object = static_cast<IDDItem*>(this);
        // The caller releases what it gets from QueryInterface; without this count, that Release
        // would take away a reference someone else holds.
        AddRef();
        return S_OK;
    }
    // The item's own identity and interfaces.
    return target_.unknown()->QueryInterface(riid, object);
}

// The binding belongs to the item and is read at the time of the call, so a view also shows a
// reference that was bound after the view was made.
HRESULT DDItem::Ref(IDDItemRef** result) {
    return call("Ref", [&] { return put_out(result, com_ptr<DDItemRef>(target_.ref()), "DDItem.Ref"); });
}

// Shared body of the four As methods. A wrong kind raises nothing here: found stays null and is
// passed to put_out as it is. A menu takes that way in each of the four, as none of them names its
// kind.
template <class Interface>
HRESULT DDItem::as_kind(const char* op, LONG kind, Interface** result) {
    return call(op, [&] {
        require_out(result, op);
        com_ptr<Interface> found;
        // The query goes to the item and not to this view, and is made only when the kind fits.
        // The temporary com_ptr holds the item meanwhile.
        if (target_.kind() == kind) found = com_ptr<IUnknown>(target_.unknown()).query<Interface>();
        return put_out(result, found, op);
    });
}

// Kind and interface must belong together in these four lines: with a mismatched pair, the query
// would look for an interface that an item of that kind does not offer.
HRESULT DDItem::AsVariable(IDDVariable** result) { return as_kind("AsVariable", kind_variable, result); }
HRESULT DDItem::AsArray(IDDArray** result) { return as_kind("AsArray", kind_array, result); }
HRESULT DDItem::AsCollection(IDDItemCollection** result) { return as_kind("AsCollection", kind_collection, result); }
HRESULT DDItem::AsMethod(IDDMethod** result) { return as_kind("AsMethod", kind_method, result); }

// SetRef and Item are the same for every item class.
#define REFHOST_ITEM_BINDING(Class)                                                                  \
    HRESULT Class::SetRef(IDDItemRef** Ref) { return call("SetRef", [&] { bind(Ref); }, Ref); }      \
    HRESULT Class::Item(IDDItem** result) { return call("Item", [&] { return view_out(result); }); }

// Setters of the same shape, written once.
#define REFHOST_TEXT_SETTER(Class, Op, member) \
    HRESULT Class::Op(BSTR Text) { return call(#Op, [&] { member.set(utf8_of(Text)); }, Text); }

// ---- arrays and collections

DDArrayElement::DDArrayElement(std::shared_ptr<host_context> context) : com_object("DDArrayElement", std::move(context)) {}

HRESULT DDArrayElement::Index(LONG* result) {
    return call("Index", [&] {
        require_out(result, "DDArrayElement.Index");
        *result = index.get();
        return trace_arg(*result);
    });
}
// In the lambda, Index is the parameter, which hides the getter of that name; index is the stored
// attribute.
HRESULT DDArrayElement::SetIndex(LONG Index) { return call("SetIndex", [&] { index.set(Index); }, Index); }
// The macro takes the trace name from the method's own name with #Op, so the two cannot drift
// apart. The conversion to UTF-8 runs inside the lambda, so its failure also goes through call().
REFHOST_TEXT_SETTER(DDArrayElement, SetDescription, description)
REFHOST_TEXT_SETTER(DDArrayElement, SetHelp, help)
HRESULT DDArrayElement::SetItemRef(IDDItemRef* Ref) {
    // The setters that attach a part convert with own_or_null, the Add methods with own. SetRef is
    // the exception among the setters, as bind uses own.
    return call("SetItemRef", [&] { item_ref.set(own_or_null<DDItemRef>(Ref, "DDArrayElement.SetItemRef")); }, Ref);
}

DDArrayElementList::DDArrayElementList(std::shared_ptr<host_context> context)
    : com_object("DDArrayElementList", std::move(context)) {}

// Null is refused for Element only; a null Before or After means "not given". For a list of two,
// Before pointing to 1 with a null After puts the element in front, and two null positions append
// it.
HRESULT DDArrayElementList::Add(IDDArrayElement** Element, LONG* Before, LONG* After) {
    return call("Add", [&] {
        if (!Element) raise(E_POINTER, "DDArrayElementList.Add: null argument");
        insert_at(entries, own<DDArrayElement>(*Element, "DDArrayElementList.Add"), optional_position(Before), optional_position(After));
    }, Element, Before, After);
}
HRESULT DDArrayElementList::Count(LONG* result) {
    return call("Count", [&] {
        require_out(result, "DDArrayElementList.Count");
        *result = static_cast<LONG>(entries.size());
        return trace_arg(*result);
    });
}
// A position holds only until something is inserted in front of it: after an Add with Before = 1,
// the former Item(1) is Item(2).
HRESULT DDArrayElementList::Item(LONG Position, IDDArrayElement** result) {
    return call("Item", [&] {
        require_out(result, "DDArrayElementList.Item");
        return put_out(result, com_ptr<DDArrayElement>(entry_at(entries, Position, "DDArrayElementList.Item")), "DDArrayElementList.Item");
    }, Position);
}

// The kind passed here has to fit the interface of the class, because DDItem::as_kind compares it
// and then queries for that interface.
DDArray::DDArray(std::shared_ptr<host_context> context) : com_object("DDArray", kind_array, std::move(context)) {}
REFHOST_TEXT_SETTER(DDArray, SetLabel, label)
REFHOST_TEXT_SETTER(DDArray, SetHelp, help)
HRESULT DDArray::Elements(IDDArrayElementList** result) {
    return call("Elements", [&] { return put_out(result, elements.get(), "DDArray.Elements"); });
}
HRESULT DDArray::SetElements(IDDArrayElementList* List) {
    // Replaces the list as a whole; entries of an earlier list are not carried over.
    return call("SetElements", [&] { elements.set(own_or_null<DDArrayElementList>(List, "DDArray.SetElements")); }, List);
}
// Expands to SetRef and Item, which only call bind and view_out of item_object, so a change there
// reaches all eight item classes.
REFHOST_ITEM_BINDING(DDArray)

DDItemCollectionMember::DDItemCollectionMember(std::shared_ptr<host_context> context)
    : com_object("DDItemCollectionMember", std::move(context)) {}
HRESULT DDItemCollectionMember::SetName(BSTR Name) { return call("SetName", [&] { name.set(utf8_of(Name)); }, Name); }
REFHOST_TEXT_SETTER(DDItemCollectionMember, SetDescription, description)
REFHOST_TEXT_SETTER(DDItemCollectionMember, SetHelp, help)
HRESULT DDItemCollectionMember::SetItemRef(IDDItemRef* Ref) {
    return call("SetItemRef", [&] { item_ref.set(own_or_null<DDItemRef>(Ref, "DDItemCollectionMember.SetItemRef")); }, Ref);
}

DDItemCollectionMemberList::DDItemCollectionMemberList(std::shared_ptr<host_context> context)
    : com_object("DDItemCollectionMemberList", std::move(context)) {}
// Takes no positions: the order of the calls is the order of the members. Member is tested before
// *Member is read.
HRESULT DDItemCollectionMemberList::Add(IDDItemCollectionMember** Member) {
    return call("Add", [&] {
        if (!Member) raise(E_POINTER, "DDItemCollectionMemberList.Add: null argument");
        append(entries, own<DDItemCollectionMember>(*Member, "DDItemCollectionMemberList.Add"));
    }, Member);
}

DDItemCollection::DDItemCollection(std::shared_ptr<host_context> context)
    : com_object("DDItemCollection", kind_collection, std::move(context)) {}
HRESULT DDItemCollection::Members(IDDItemCollectionMemberList** result) {
    return call("Members", [&] { return put_out(result, members.get(), "DDItemCollection.Members"); });
}
HRESULT DDItemCollection::SetMembers(IDDItemCollectionMemberList* List) {
    // The list is shared and not copied, so members that the module adds to it after this call
    // belong to the collection as well.
    return call("SetMembers", [&] { members.set(own_or_null<DDItemCollectionMemberList>(List, "DDItemCollection.SetMembers")); }, List);
}
REFHOST_TEXT_SETTER(DDItemCollection, SetLabel, label)
REFHOST_TEXT_SETTER(DDItemCollection, SetHelp, help)
REFHOST_ITEM_BINDING(DDItemCollection)

// ---- variables

DDVariableClassFlags::DDVariableClassFlags(std::shared_ptr<host_context> context)
    : com_object("DDVariableClassFlags", std::move(context)) {}
// VARIANT_BOOL is a typedef of short. The boolean_arg wrapper keeps the flag distinct from a SHORT
// number when the argument is traced.
HRESULT DDVariableClassFlags::Set(LONG Index, VARIANT_BOOL Value) {
    return call("Set", [&] {
        // A bad index leaves by exception here and skips the next line, so touched records
        // accepted calls, including one that sets a flag to false.
        set_flag(flags, Index, is_true(Value), "DDVariableClassFlags.Set");
        touched = true;
    }, Index, boolean_arg{Value});
}

DDEnumValue::DDEnumValue(std::shared_ptr<host_context> context) : com_object("DDEnumValue", std::move(context)) {}
// Independent of the key under which DDTypeSpec::AddEnumValue files the entry:
// DDTypeSpec::EnumValue compares that key and does not read this value.
HRESULT DDEnumValue::SetValue(LONG Value) { return call("SetValue", [&] { value.set(Value); }, Value); }
REFHOST_TEXT_SETTER(DDEnumValue, SetDescription, description)
REFHOST_TEXT_SETTER(DDEnumValue, SetHelp, help)
HRESULT DDEnumValue::Description(BSTR* result) {
    return call("Description", [&] {
        require_out(result, "DDEnumValue.Description");
        *result = new_bstr(description.get());
        return trace_value(description.get());
    });
}

DDOutputClass::DDOutputClass(std::shared_ptr<host_context> context) : com_object("DDOutputClass", std::move(context)) {}
HRESULT DDOutputClass::SetKind(LONG Kind) { return call("SetKind", [&] { kind.set(Kind); }, Kind); }
HRESULT DDOutputClass::Set(LONG Index, VARIANT_BOOL Value) {
    return call("Set", [&] {
        if (Index < 0 || Index > 1) raise(E_INVALIDARG, "DDOutputClass.Set: flag index " + std::to_string(Index) + " is outside 0..1");
        // Each of the two flags is an attribute of its own, so setting one does not mark the other
        // as set. DDVariable::SetHandling differs: it keeps its pair in one attribute.
        flags[static_cast<std::size_t>(Index)].set(is_true(Value));
    }, Index, boolean_arg{Value});
}

DDOutputClassList::DDOutputClassList(std::shared_ptr<host_context> context) : com_object("DDOutputClassList", std::move(context)) {}
HRESULT DDOutputClassList::Add(IDDOutputClass* OutputClass) {
    return call("Add", [&] { append(entries, own<DDOutputClass>(OutputClass, "DDOutputClassList.Add")); }, OutputClass);
}

DDStatusClass::DDStatusClass(std::shared_ptr<host_context> context) : com_object("DDStatusClass", std::move(context)) {}
HRESULT DDStatusClass::SetOutputClasses(IDDOutputClassList* List) {
    return call("SetOutputClasses", [&] { output_classes.set(own_or_null<DDOutputClassList>(List, "DDStatusClass.SetOutputClasses")); }, List);
}
HRESULT DDStatusClass::OutputClasses(IDDOutputClassList** result) {
    return call("OutputClasses", [&] { return put_out(result, output_classes.get(), "DDStatusClass.OutputClasses"); });
}
HRESULT DDStatusClass::Set(LONG Index, VARIANT_BOOL Value) {
    return call("Set", [&] {
        // Refuses negative indices only, while DDOutputClass::Set also has an upper limit. A
        // second call for an index replaces its value.
        if (Index < 0) raise(E_INVALIDARG, "DDStatusClass.Set: flag index " + std::to_string(Index) + " is negative");
        flags[Index] = is_true(Value);
    }, Index, boolean_arg{Value});
}

DDBitEnumValue::DDBitEnumValue(std::shared_ptr<host_context> context) : com_object("DDBitEnumValue", std::move(context)) {}
// LONG is signed with 32 bits, so a mask with only the top bit set, 0x80000000, is held as
// -2147483648. Test such masks by their bits and not with a comparison such as > 0.
HRESULT DDBitEnumValue::SetValue(LONG Mask) { return call("SetValue", [&] { value.set(Mask); }, Mask); }
REFHOST_TEXT_SETTER(DDBitEnumValue, SetDescription, description)
REFHOST_TEXT_SETTER(DDBitEnumValue, SetHelp, help)
HRESULT DDBitEnumValue::SetActionMethod(IDDItemRef* Method) {
    // The method is kept as a reference, so it need not exist as an object yet. Neither its kind
    // nor its name is looked at here.
    return call("SetActionMethod", [&] { action_method.set(own_or_null<DDItemRef>(Method, "DDBitEnumValue.SetActionMethod")); }, Method);
}
HRESULT DDBitEnumValue::SetFunctionalClass(IDDVariableClassFlags* Flags) {
    return call("SetFunctionalClass", [&] {
        // Uses the same flag class as a variable does for itself. One flags object given to two
        // bits is shared, and a change to it shows in both.
        functional_class.set(own_or_null<DDVariableClassFlags>(Flags, "DDBitEnumValue.SetFunctionalClass"));
    }, Flags);
}
HRESULT DDBitEnumValue::SetStatusClass(IDDStatusClass* StatusClass) {
    return call("SetStatusClass", [&] { status_class.set(own_or_null<DDStatusClass>(StatusClass, "DDBitEnumValue.SetStatusClass")); }, StatusClass);
}
HRESULT DDBitEnumValue::StatusClass(IDDStatusClass** result) {
    return call("StatusClass", [&] { return put_out(result, status_class.get(), "DDBitEnumValue.StatusClass"); });
}

DDIndexValueList::DDIndexValueList(std::shared_ptr<host_context> context) : com_object("DDIndexValueList", std::move(context)) {}
HRESULT DDIndexValueList::Add(VARIANT Value) {
    // Passing a VARIANT by value copies the structure but not the string or object behind it,
    // which the caller still owns and may free after the call. The list therefore needs a full
    // copy.
    return call("Add", [&] { entries.push_back(stored_variant(Value)); }, Value);
}

DDTypeSpec::DDTypeSpec(std::shared_ptr<host_context> context) : com_object("DDTypeSpec", std::move(context)) {}
// The plain fields of a type spec are stored independently of one another: these setters can be
// called in any order, and none compares its argument with the type code.
HRESULT DDTypeSpec::SetTypeCode(LONG Code) { return call("SetTypeCode", [&] { type_code.set(Code); }, Code); }
HRESULT DDTypeSpec::SetSize(SHORT Size) { return call("SetSize", [&] { size.set(Size); }, Size); }
HRESULT DDTypeSpec::SetScalingFactor(VARIANT Factor) {
    // The factor stays a VARIANT, so an integer remains an integer and a double a double.
    return call("SetScalingFactor", [&] { scaling_factor.set(stored_variant(Factor)); }, Factor);
}
HRESULT DDTypeSpec::SetDisplayFormat(BSTR Format) {
    return call("SetDisplayFormat", [&] { display_format.set(utf8_of(Format)); }, Format);
}
HRESULT DDTypeSpec::SetEditFormat(BSTR Format) {
    return call("SetEditFormat", [&] { edit_format.set(utf8_of(Format)); }, Format);
}
HRESULT DDTypeSpec::SetNumericFlags(SHORT Flags) { return call("SetNumericFlags", [&] { numeric_flags.set(Flags); }, Flags); }
HRESULT DDTypeSpec::SetMinValue(LONG RangeIndex, VARIANT Value) {
    // A range can be given again: SetMinValue(1, 0) followed by SetMinValue(1, 5) leaves one
    // entry, 1 with 5. Minima and maxima sit in separate maps, so a range may have just one of the
    // two.
    return call("SetMinValue", [&] { min_values.insert_or_assign(RangeIndex, stored_variant(Value)); }, RangeIndex, Value);
}
HRESULT DDTypeSpec::SetMaxValue(LONG RangeIndex, VARIANT Value) {
    return call("SetMaxValue", [&] { max_values.insert_or_assign(RangeIndex, stored_variant(Value)); }, RangeIndex, Value);
}
HRESULT DDTypeSpec::SetMaxEnumValue(LONG Value) { return call("SetMaxEnumValue", [&] { max_enum_value.set(Value); }, Value); }
HRESULT DDTypeSpec::SetMaxBitEnumValue(LONG Mask) {
    return call("SetMaxBitEnumValue", [&] { max_bit_enum_value.set(Mask); }, Mask);
}
// Keeps the order of the calls and does not look for an equal Value. Duplicates stay in the list,
// and EnumValue settles which one counts.
HRESULT DDTypeSpec::AddEnumValue(LONG Value, IDDEnumValue* Entry) {
    return call("AddEnumValue", [&] {
        enum_values.push_back({Value, own<DDEnumValue>(Entry, "DDTypeSpec.AddEnumValue")});
    }, Value, Entry);
}
HRESULT DDTypeSpec::AddBitEnumValue(LONG Mask, IDDBitEnumValue* Entry) {
    return call("AddBitEnumValue", [&] {
        // Masks are not tested for overlap, so entries for 1 and 3 can stand side by side.
        bit_enum_values.push_back({Mask, own<DDBitEnumValue>(Entry, "DDTypeSpec.AddBitEnumValue")});
    }, Mask, Entry);
}
HRESULT DDTypeSpec::EnumValue(LONG Value, IDDEnumValue** result) {
    return call("EnumValue", [&] {
        require_out(result, "DDTypeSpec.EnumValue");
        // Searches from the back, so the entry added last wins: with A and then B added under 3,
        // EnumValue(3) hands out B.
        for (auto it = enum_values.rbegin(); it != enum_values.rend(); ++it)
            if (it->key == Value) return put_out(result, it->entry, "DDTypeSpec.EnumValue");
        // A value without an entry is a failure, not a null result; with an empty list that holds
        // for whatever value is asked.
        raise(DISP_E_BADINDEX, "DDTypeSpec.EnumValue: no enumeration entry has the value " + std::to_string(Value));
    }, Value);
}
HRESULT DDTypeSpec::SetIndexedArray(IDDArray* Array) {
    // Wants the array itself and not a reference to it. A module that holds only a view of the
    // item gets the typed pointer from DDItem::AsArray.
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

// Makes both parts at once, so that ClassFlags and TypeSpec have an object to hand out from the
// start. The context is copied into the base and not moved: the base is initialised first, and a
// move would leave nothing for the two parts.
DDVariable::DDVariable(std::shared_ptr<host_context> context)
    : com_object("DDVariable", kind_variable, context),
      class_flags(make_object<DDVariableClassFlags>(context)),
      type_spec(make_object<DDTypeSpec>(context)) {}
REFHOST_TEXT_SETTER(DDVariable, SetLabel, label)
REFHOST_TEXT_SETTER(DDVariable, SetHelp, help)
REFHOST_TEXT_SETTER(DDVariable, SetConstantUnit, constant_unit)
HRESULT DDVariable::ClassFlags(IDDVariableClassFlags** result) {
    // There is no setter for the flags object; a module changes the flags through the pointer it
    // gets here.
    return call("ClassFlags", [&] { return put_out(result, class_flags, "DDVariable.ClassFlags"); });
}
HRESULT DDVariable::SetHandling(LONG Index, VARIANT_BOOL Value) {
    return call("SetHandling", [&] {
        // Works on a copy, because the pair is stored as one attribute. With {true, false} stored,
        // SetHandling(1, VARIANT_TRUE) writes back {true, true}. A bad index raises in set_flag,
        // before the attribute is set, and leaves the stored pair alone.
        std::array<bool, 2> flags = handling.get();
        set_flag(flags, Index, is_true(Value), "DDVariable.SetHandling");
        handling.set(flags);
    }, Index, boolean_arg{Value});
}
HRESULT DDVariable::SetValidity(VARIANT_BOOL Value) {
    return call("SetValidity", [&] { validity.set(is_true(Value)); }, boolean_arg{Value});
}
// The bool is translated explicitly because VARIANT_TRUE is -1: converting true directly would
// give 1, which a caller comparing with VARIANT_TRUE would not recognise.
HRESULT DDVariable::Validity(VARIANT_BOOL* result) {
    return call("Validity", [&] {
        require_out(result, "DDVariable.Validity");
        *result = validity.get() ? VARIANT_TRUE : VARIANT_FALSE;
        return trace_value(validity.get());
    });
}
HRESULT DDVariable::TypeSpec(IDDTypeSpec** result) {
    return call("TypeSpec", [&] { return put_out(result, type_spec.get(), "DDVariable.TypeSpec"); });
}
HRESULT DDVariable::SetTypeSpec(IDDTypeSpec* TypeSpec) {
    // Puts another spec in place of the one made with the variable. A pointer fetched earlier
    // through TypeSpec still leads to the old spec, and changes made through it no longer reach
    // this variable.
    return call("SetTypeSpec", [&] { type_spec.set(own_or_null<DDTypeSpec>(TypeSpec, "DDVariable.SetTypeSpec")); }, TypeSpec);
}
HRESULT DDVariable::SetPostEditActions(IDDItemRefList* List) {
    return call("SetPostEditActions", [&] {
        // Only stores the list; none of its actions is run here.
        post_edit_actions.set(own_or_null<DDItemRefList>(List, "DDVariable.SetPostEditActions"));
    }, List);
}
HRESULT DDVariable::SetPostReadActions(IDDItemRefList* List) {
    return call("SetPostReadActions", [&] {
        post_read_actions.set(own_or_null<DDItemRefList>(List, "DDVariable.SetPostReadActions"));
    }, List);
}
REFHOST_ITEM_BINDING(DDVariable)
HRESULT DDVariable::Value(VARIANT* result) {
    return call("Value", [&] {
        require_out(result, "DDVariable.Value");
        // Starts empty, and stays so when there is no context or no value under the item's name.
        // The caller then receives an empty VARIANT and no failure is raised.
        platform::variant current;
        // found points into the data set, so the value is copied into current. The detach below
        // then gives away the copy and leaves the stored value in place.
        if (const platform::variant* found = context() ? context()->values.find(name()) : nullptr) current = *found;
        // Has to come before the detach, which empties current and would leave nothing to
        // describe.
        trace_value described = describe_variant(current.get());
        // An out VARIANT may arrive uninitialised. VariantClear would be wrong here, since it
        // would try to free whatever the leftover bytes seem to describe.
        VariantInit(result);
        *result = current.detach();
        return described;
    });
}

// ---- commands

DDDataItem::DDDataItem(std::shared_ptr<host_context> context) : com_object("DDDataItem", std::move(context)) {}
// The kind is set on its own: SetConstant and SetReference neither change it nor clear each
// other's field, so a module has to call SetKind as well.
HRESULT DDDataItem::SetKind(LONG* Kind) {
    return call("SetKind", [&] {
        if (!Kind) raise(E_POINTER, "DDDataItem.SetKind: null argument");
        // Reads through Kind, so it must stay behind the null test.
        if (*Kind != 0 && *Kind != 1) raise(E_INVALIDARG, "DDDataItem.SetKind: kind " + std::to_string(*Kind) + " is neither 0 (constant) nor 1 (reference)");
        kind.set(*Kind);
    }, Kind);
}
HRESULT DDDataItem::SetConstant(VARIANT Value) {
    return call("SetConstant", [&] { constant.set(stored_variant(Value)); }, Value);
}
HRESULT DDDataItem::SetReference(IDDItemRef* Ref) {
    return call("SetReference", [&] { reference.set(own_or_null<DDItemRef>(Ref, "DDDataItem.SetReference")); }, Ref);
}
HRESULT DDDataItem::SetMask(LONG Mask) { return call("SetMask", [&] { mask.set(Mask); }, Mask); }
HRESULT DDDataItem::SetInfoFlag(VARIANT_BOOL Value) {
    return call("SetInfoFlag", [&] { info_flag.set(is_true(Value)); }, boolean_arg{Value});
}
HRESULT DDDataItem::SetIndexFlag(VARIANT_BOOL Value) {
    return call("SetIndexFlag", [&] { index_flag.set(is_true(Value)); }, boolean_arg{Value});
}

DDDataItemList::DDDataItemList(std::shared_ptr<host_context> context) : com_object("DDDataItemList", std::move(context)) {}
HRESULT DDDataItemList::Add(IDDDataItem** Item, LONG* Before, LONG* After) {
    return call("Add", [&] {
        if (!Item) raise(E_POINTER, "DDDataItemList.Add: null argument");
        // The list keeps the object itself: a data item added to two lists shows a later SetMask
        // in both. If Before and After are both non-zero, insert_at raises and nothing is added.
        insert_at(entries, own<DDDataItem>(*Item, "DDDataItemList.Add"), optional_position(Before), optional_position(After));
    }, Item, Before, After);
}

DDTransaction::DDTransaction(std::shared_ptr<host_context> context) : com_object("DDTransaction", std::move(context)) {}
HRESULT DDTransaction::SetNumber(SHORT Number) { return call("SetNumber", [&] { number.set(Number); }, Number); }
HRESULT DDTransaction::SetRequest(IDDDataItemList* List) {
    return call("SetRequest", [&] { request.set(own_or_null<DDDataItemList>(List, "DDTransaction.SetRequest")); }, List);
}
HRESULT DDTransaction::SetReply(IDDDataItemList* List) {
    return call("SetReply", [&] { reply.set(own_or_null<DDDataItemList>(List, "DDTransaction.SetReply")); }, List);
}
HRESULT DDTransaction::Request(IDDDataItemList** result) {
    return call("Request", [&] { return put_out(result, request.get(), "DDTransaction.Request"); });
}
HRESULT DDTransaction::Reply(IDDDataItemList** result) {
    return call("Reply", [&] { return put_out(result, reply.get(), "DDTransaction.Reply"); });
}

DDTransactionList::DDTransactionList(std::shared_ptr<host_context> context) : com_object("DDTransactionList", std::move(context)) {}
HRESULT DDTransactionList::Add(IDDTransaction* Transaction) {
    // A transaction may be listed first and filled afterwards, because the list holds the object
    // and not a snapshot. Its number is not looked at here.
    return call("Add", [&] { append(entries, own<DDTransaction>(Transaction, "DDTransactionList.Add")); }, Transaction);
}

DDResponseCode::DDResponseCode(std::shared_ptr<host_context> context) : com_object("DDResponseCode", std::move(context)) {}
HRESULT DDResponseCode::SetCode(SHORT Code) { return call("SetCode", [&] { code.set(Code); }, Code); }
HRESULT DDResponseCode::SetType(LONG Type) { return call("SetType", [&] { type.set(Type); }, Type); }
REFHOST_TEXT_SETTER(DDResponseCode, SetDescription, description)
REFHOST_TEXT_SETTER(DDResponseCode, SetHelp, help)

DDResponseCodeList::DDResponseCodeList(std::shared_ptr<host_context> context) : com_object("DDResponseCodeList", std::move(context)) {}
HRESULT DDResponseCodeList::Add(IDDResponseCode* Code) {
    // Codes stay in the order of the calls, and entries with equal codes are not merged.
    return call("Add", [&] { append(entries, own<DDResponseCode>(Code, "DDResponseCodeList.Add")); }, Code);
}

// The transaction list is made with the command and has no setter, so modules fill the list that
// Transactions hands out, whereas response codes are attached as a finished or growing list. The
// context is copied, as transactions still needs it after the base.
DDHartCommand::DDHartCommand(std::shared_ptr<host_context> context)
    : com_object("DDHartCommand", kind_command, context), transactions(make_object<DDTransactionList>(context)) {}
HRESULT DDHartCommand::SetNumber(SHORT Number) { return call("SetNumber", [&] { number.set(Number); }, Number); }
HRESULT DDHartCommand::SetOperation(LONG Operation) { return call("SetOperation", [&] { operation.set(Operation); }, Operation); }
HRESULT DDHartCommand::Transactions(IDDTransactionList** result) {
    return call("Transactions", [&] { return put_out(result, transactions, "DDHartCommand.Transactions"); });
}
HRESULT DDHartCommand::SetResponseCodes(IDDResponseCodeList* List) {
    return call("SetResponseCodes", [&] {
        response_codes.set(own_or_null<DDResponseCodeList>(List, "DDHartCommand.SetResponseCodes"));
    }, List);
}
HRESULT DDHartCommand::ResponseCodes(IDDResponseCodeList** result) {
    return call("ResponseCodes", [&] { return put_out(result, response_codes.get(), "DDHartCommand.ResponseCodes"); });
}
REFHOST_ITEM_BINDING(DDHartCommand)

// ---- menus

DDMenuItem::DDMenuItem(std::shared_ptr<host_context> context) : com_object("DDMenuItem", std::move(context)) {}
HRESULT DDMenuItem::SetItemRef(IDDItemRef* Ref) {
    return call("SetItemRef", [&] { item_ref.set(own_or_null<DDItemRef>(Ref, "DDMenuItem.SetItemRef")); }, Ref);
}
// The number is read during the call and the pointer is not kept, so a caller can reuse one LONG
// for several qualifiers.
HRESULT DDMenuItem::SetQualifier(LONG* Index, VARIANT_BOOL Value) {
    return call("SetQualifier", [&] {
        if (!Index) raise(E_POINTER, "DDMenuItem.SetQualifier: null argument");
        if (*Index < 0) raise(E_INVALIDARG, "DDMenuItem.SetQualifier: qualifier index " + std::to_string(*Index) + " is negative");
        // A repeated index keeps the later value. False is stored as a value and does not remove
        // the qualifier.
        qualifiers[*Index] = is_true(Value);
    }, Index, boolean_arg{Value});
}

DDMenuItemList::DDMenuItemList(std::shared_ptr<host_context> context) : com_object("DDMenuItemList", std::move(context)) {}
HRESULT DDMenuItemList::Add(IDDMenuItem** Item, LONG* Before, LONG* After) {
    return call("Add", [&] {
        if (!Item) raise(E_POINTER, "DDMenuItemList.Add: null argument");
        // With items A and B in the list, After pointing to 1 places the new item between them.
        insert_at(entries, own<DDMenuItem>(*Item, "DDMenuItemList.Add"), optional_position(Before), optional_position(After));
    }, Item, Before, After);
}

// The context can be moved here, since no member initialiser uses it afterwards; DDMethod and
// DDHartCommand have to copy it.
DDMenu::DDMenu(std::shared_ptr<host_context> context) : com_object("DDMenu", kind_menu, std::move(context)) {}
HRESULT DDMenu::Items(IDDMenuItemList** result) {
    return call("Items", [&] { return put_out(result, items.get(), "DDMenu.Items"); });
}
HRESULT DDMenu::SetItems(IDDMenuItemList* List) {
    // The conversion is evaluated before set is entered, so if it throws, the menu keeps its
    // earlier items.
    return call("SetItems", [&] { items.set(own_or_null<DDMenuItemList>(List, "DDMenu.SetItems")); }, List);
}
REFHOST_TEXT_SETTER(DDMenu, SetLabel, label)
REFHOST_ITEM_BINDING(DDMenu)

// ---- relations

DDUnitRelation::DDUnitRelation(std::shared_ptr<host_context> context)
    : com_object("DDUnitRelation", kind_unit_relation, std::move(context)) {}
HRESULT DDUnitRelation::Dependents(IDDItemRefSet** result) {
    return call("Dependents", [&] { return put_out(result, dependents.get(), "DDUnitRelation.Dependents"); });
}
HRESULT DDUnitRelation::SetDependents(IDDItemRefSet* Set) {
    return call("SetDependents", [&] { dependents.set(own_or_null<DDItemRefSet>(Set, "DDUnitRelation.SetDependents")); }, Set);
}
HRESULT DDUnitRelation::SetUnitVariable(IDDItemRef** Ref) {
    return call("SetUnitVariable", [&] {
        if (!Ref) raise(E_POINTER, "DDUnitRelation.SetUnitVariable: null argument");
        // The reference comes by address as in SetRef, but the inner pointer goes through
        // own_or_null, where SetRef uses own.
        unit_variable.set(own_or_null<DDItemRef>(*Ref, "DDUnitRelation.SetUnitVariable"));
    }, Ref);
}
REFHOST_ITEM_BINDING(DDUnitRelation)

DDRefreshRelation::DDRefreshRelation(std::shared_ptr<host_context> context)
    : com_object("DDRefreshRelation", kind_refresh_relation, std::move(context)) {}
HRESULT DDRefreshRelation::Refreshed(IDDItemRefSet** result) {
    return call("Refreshed", [&] { return put_out(result, refreshed.get(), "DDRefreshRelation.Refreshed"); });
}
HRESULT DDRefreshRelation::SetRefreshed(IDDItemRefSet* Set) {
    // The relation only records its two sets, and setting one leaves the other as it is. Nothing
    // is refreshed by this call.
    return call("SetRefreshed", [&] { refreshed.set(own_or_null<DDItemRefSet>(Set, "DDRefreshRelation.SetRefreshed")); }, Set);
}
HRESULT DDRefreshRelation::Triggers(IDDItemRefSet** result) {
    return call("Triggers", [&] { return put_out(result, triggers.get(), "DDRefreshRelation.Triggers"); });
}
HRESULT DDRefreshRelation::SetTriggers(IDDItemRefSet* Set) {
    return call("SetTriggers", [&] { triggers.set(own_or_null<DDItemRefSet>(Set, "DDRefreshRelation.SetTriggers")); }, Set);
}
REFHOST_ITEM_BINDING(DDRefreshRelation)

// ---- methods

DDMethodClassFlags::DDMethodClassFlags(std::shared_ptr<host_context> context)
    : com_object("DDMethodClassFlags", std::move(context)) {}
HRESULT DDMethodClassFlags::Set(LONG* Index, VARIANT_BOOL Value) {
    return call("Set", [&] {
        // Unlike DDVariableClassFlags::Set, this method gets the index by pointer and so needs a
        // null test before set_flag can read it.
        if (!Index) raise(E_POINTER, "DDMethodClassFlags.Set: null argument");
        set_flag(flags, *Index, is_true(Value), "DDMethodClassFlags.Set");
        touched = true;
    }, Index, boolean_arg{Value});
}

// The flags object exists from construction on, so a module can call ClassFlags and set flags
// without attaching anything first.
DDMethod::DDMethod(std::shared_ptr<host_context> context)
    : com_object("DDMethod", kind_method, context), class_flags(make_object<DDMethodClassFlags>(context)) {}
HRESULT DDMethod::ClassFlags(IDDMethodClassFlags** result) {
    return call("ClassFlags", [&] { return put_out(result, class_flags, "DDMethod.ClassFlags"); });
}
REFHOST_TEXT_SETTER(DDMethod, SetLabel, label)
HRESULT DDMethod::Validity(VARIANT_BOOL* result) {
    // A module can read a method's validity here but finds no setter for it, whereas DDVariable
    // has SetValidity.
    return call("Validity", [&] {
        require_out(result, "DDMethod.Validity");
        *result = validity.get() ? VARIANT_TRUE : VARIANT_FALSE;
        return trace_value(validity.get());
    });
}
REFHOST_ITEM_BINDING(DDMethod)

DDByteString::DDByteString(std::shared_ptr<host_context> context) : com_object("DDByteString", std::move(context)) {}
HRESULT DDByteString::SetLength(LONG Count) {
    return call("SetLength", [&] {
        // Both limits are tested on the signed Count. As a std::size_t, -1 would ask resize for an
        // enormous string.
        if (Count < 0 || Count > max_length)
            raise(E_INVALIDARG, "DDByteString.SetLength: length " + std::to_string(Count) + " is outside 0.." + std::to_string(max_length));
        // Bytes that fit the new length survive: {7, 9} with SetLength(4) becomes {7, 9, 0, 0},
        // and SetLength(1) then leaves {7}.
        bytes.resize(static_cast<std::size_t>(Count), 0);
    }, Count);
}
HRESULT DDByteString::SetByte(LONG Index, BYTE Value) {
    return call("SetByte", [&] {
        // SetByte does not grow the string, so SetLength has to come first. The size set there is
        // at most max_length, so it fits the LONG it is cast to.
        if (Index < 0 || Index >= static_cast<LONG>(bytes.size()))
            raise(DISP_E_BADINDEX, "DDByteString.SetByte: index " + std::to_string(Index) + " is outside a string of " + std::to_string(bytes.size()) + " bytes");
        bytes[static_cast<std::size_t>(Index)] = Value;
    }, Index, Value);
}
HRESULT DDByteString::Length(LONG* result) {
    return call("Length", [&] {
        require_out(result, "DDByteString.Length");
        *result = static_cast<LONG>(bytes.size());
        return trace_arg(*result);
    });
}
HRESULT DDByteString::Byte(LONG Index, BYTE* result) {
    return call("Byte", [&] {
        require_out(result, "DDByteString.Byte");
        // Reading past the end raises instead of giving 0, so loop from 0 to Length - 1. The lists
        // differ: their positions start at 1.
        if (Index < 0 || Index >= static_cast<LONG>(bytes.size()))
            raise(DISP_E_BADINDEX, "DDByteString.Byte: index " + std::to_string(Index) + " is outside a string of " + std::to_string(bytes.size()) + " bytes");
        *result = bytes[static_cast<std::size_t>(Index)];
        return trace_arg(*result);
    }, Index);
}

}  // namespace refhost
