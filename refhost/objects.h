// The host object model as refhost implements it: one COM class per host class, storing what the
// module sets, with its state readable (and, for test fixtures, writable) as public members.
//
// Every attribute remembers whether it was ever set (attribute<T>::touched), so that "never set"
// and "set to the initial value" differ. Objects that another object owns from its creation
// (a variable's class flags and first type description, a command's transaction list, a
// method's class flags) are made together with it. Object-valued setters accept only refhost
// objects (E_INVALIDARG for others); lists keep the order and positions that Add asks for.
//
// The COM methods are the module's way in: each one is a host call, counted, traced and subject
// to fault injection (see trace.h). The tool and the tests read the public members instead, which
// leaves the trace alone.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/host_model.h"
#include "platform/com_ptr.h"
#include "platform/variant.h"
#include "refhost/trace.h"

namespace refhost {

using platform::com_ptr;

class host_context;
class item_object;

// Item kind codes of item references.
inline constexpr LONG kind_variable = 0;
inline constexpr LONG kind_command = 1;
inline constexpr LONG kind_menu = 2;
inline constexpr LONG kind_method = 4;
inline constexpr LONG kind_refresh_relation = 5;
inline constexpr LONG kind_unit_relation = 6;
inline constexpr LONG kind_array = 8;
inline constexpr LONG kind_collection = 9;
// The host class name of an item kind ("DDVariable"), or "" for a code that names no item kind.
const char* item_class_name(LONG kind) noexcept;

// A stored attribute that knows whether it was ever set.
template <class T>
class attribute {
public:
    attribute() = default;
    explicit attribute(T initial) : value_(std::move(initial)) {}
    const T& get() const noexcept { return value_; }
    const T& operator*() const noexcept { return value_; }
    const T* operator->() const noexcept { return &value_; }
    bool touched() const noexcept { return touched_; }
    void set(T value) {
        value_ = std::move(value);
        touched_ = true;
    }

private:
    T value_{};
    bool touched_ = false;
};

// Number of refhost COM objects alive in this process (for leak checks in tests).
long live_objects() noexcept;

// The C++ side of every refhost COM object: its host class name and the session context whose
// recorder and data set it uses.
class host_object {
public:
    host_object(const host_object&) = delete;
    host_object& operator=(const host_object&) = delete;
    virtual ~host_object();

    // Host class name as the trace shows it ("DDVariable").
    const char* class_name() const noexcept { return class_name_; }
    const std::shared_ptr<host_context>& context() const noexcept { return context_; }
    // The object's IUnknown (its one interface).
    virtual IUnknown* unknown() noexcept = 0;
    template <class T>
    T* as() noexcept {
        return dynamic_cast<T*>(this);
    }

protected:
    host_object(const char* class_name, std::shared_ptr<host_context> context);
    // Runs one host operation through the session's recorder (defined in host_call.h).
    template <class Body, class... Args>
    HRESULT call(const char* op, Body&& body, const Args&... args) noexcept;

private:
    const char* class_name_;
    std::shared_ptr<host_context> context_;
};

// The IDDItem view of an item object (defined below).
com_ptr<IDDItem> make_item_view(item_object& item);

// Reference counting and QueryInterface for a class with one interface (and the IDDItem view
// for item classes).
template <class Interface, class Base = host_object>
class com_object : public Interface, public Base {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid == platform::iid_of<IUnknown>() || riid == platform::iid_of<Interface>()) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        if constexpr (std::is_base_of_v<item_object, Base>) {
            if (riid == platform::iid_of<IDDItem>()) {
                try {
                    *object = make_item_view(*this).detach();
                    return S_OK;
                } catch (...) {
                    return E_OUTOFMEMORY;
                }
            }
        }
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
    STDMETHOD_(ULONG, Release)() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    IUnknown* unknown() noexcept override { return static_cast<Interface*>(this); }

protected:
    using Base::Base;

private:
    std::atomic<ULONG> references_{1};
};

// A new refhost object with its one reference held by the result.
template <class T, class... Args>
com_ptr<T> make_object(Args&&... args) {
    return com_ptr<T>::attach(new T(std::forward<Args>(args)...));
}

// The refhost object behind an interface pointer (also through an IDDItem view to its item), or
// null for a null pointer or an object of another class.
template <class T>
T* object_of(IUnknown* object) noexcept;

// ---- References and plain lists

class DDItemRef final : public com_object<IDDItemRef> {
public:
    explicit DDItemRef(std::shared_ptr<host_context> context);
    STDMETHOD(Init)(BSTR Name, LONG Kind) override;
    STDMETHOD(Name)(BSTR* result) override;
    STDMETHOD(Kind)(LONG* result) override;

    attribute<std::string> name;  // UTF-8
    attribute<LONG> kind{0};
};

class DDItemRefList final : public com_object<IDDItemRefList> {
public:
    explicit DDItemRefList(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDItemRef* Ref, LONG Before, LONG After) override;
    STDMETHOD(Count)(LONG* result) override;
    STDMETHOD(Item)(LONG Position, IDDItemRef** result) override;

    std::vector<com_ptr<DDItemRef>> entries;
};

class DDItemRefSet final : public com_object<IDDItemRefSet> {
public:
    explicit DDItemRefSet(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDItemRef** Ref) override;

    std::vector<com_ptr<DDItemRef>> entries;
};

// Fails the current host call with `hr`, leaving `description` as its error info.
[[noreturn]] void raise(HRESULT hr, const std::string& description);

// Inserts at the place that a host list's Add names: Before = k goes in front of the k-th entry
// (1 <= k <= count + 1, so Before = 1 also fits an empty list), After = k behind it
// (1 <= k <= count), both 0 appends; anything else (negative, out of range, both given) fails
// with E_INVALIDARG and leaves the list as it was.
template <class Entry>
void insert_at(std::vector<Entry>& entries, Entry entry, LONG before, LONG after) {
    const auto count = static_cast<long long>(entries.size());
    if (before != 0 && after != 0)
        raise(E_INVALIDARG, "Add: Before and After are both given (" + std::to_string(before) + ", " + std::to_string(after) + ")");
    if (before != 0) {
        if (before < 1 || before > count + 1)
            raise(E_INVALIDARG, "Add: Before = " + std::to_string(before) + " is no position of a list of " + std::to_string(count));
        entries.insert(entries.begin() + (before - 1), std::move(entry));
    } else if (after != 0) {
        if (after < 1 || after > count)
            raise(E_INVALIDARG, "Add: After = " + std::to_string(after) + " is no position of a list of " + std::to_string(count));
        entries.insert(entries.begin() + after, std::move(entry));
    } else {
        entries.push_back(std::move(entry));
    }
}

// ---- Items: the part common to the eight item classes

class item_object : public host_object {
public:
    // Item kind code of the class.
    LONG kind() const noexcept { return kind_; }
    // Reference bound with SetRef (null until then) and the name it gives ("" without one).
    DDItemRef* ref() const noexcept { return ref_.get(); }
    std::string name() const;
    // Whether the attributes were computed through the module (Kernel computes them on the first
    // resolve; session::compute sets it too).
    bool computed = false;
    // Set while the attributes are being computed, so that a resolve inside that computation
    // does not start it again.
    bool computing = false;

    // Binds the item to a reference directly (what SetRef does, without a host call).
    void bind_ref(com_ptr<DDItemRef> ref);

protected:
    item_object(const char* class_name, LONG kind, std::shared_ptr<host_context> context);
    void bind(IDDItemRef** ref);
    trace_value view_out(IDDItem** result);

private:
    LONG kind_;
    com_ptr<DDItemRef> ref_;
};

// The generic view of an item (IDDItem). A new view is made for every Item call; it holds its
// item. QueryInterface for anything but IDDItem goes to the item.
class DDItem final : public com_object<IDDItem> {
public:
    explicit DDItem(item_object& target);
    ~DDItem() override;
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD(Ref)(IDDItemRef** result) override;
    STDMETHOD(AsVariable)(IDDVariable** result) override;
    STDMETHOD(AsArray)(IDDArray** result) override;
    STDMETHOD(AsCollection)(IDDItemCollection** result) override;
    STDMETHOD(AsMethod)(IDDMethod** result) override;

    item_object& target() const noexcept { return target_; }

private:
    template <class Interface>
    HRESULT as_kind(const char* op, LONG kind, Interface** result);
    item_object& target_;
};

// ---- Arrays and collections (declared before the type description, which refers to arrays)

class DDArrayElement final : public com_object<IDDArrayElement> {
public:
    explicit DDArrayElement(std::shared_ptr<host_context> context);
    STDMETHOD(Index)(LONG* result) override;
    STDMETHOD(SetIndex)(LONG Index) override;
    STDMETHOD(SetDescription)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(SetItemRef)(IDDItemRef* Ref) override;

    attribute<LONG> index{0};
    attribute<std::string> description;
    attribute<std::string> help;
    attribute<com_ptr<DDItemRef>> item_ref;
};

class DDArrayElementList final : public com_object<IDDArrayElementList> {
public:
    explicit DDArrayElementList(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDArrayElement** Element, LONG* Before, LONG* After) override;
    STDMETHOD(Count)(LONG* result) override;
    STDMETHOD(Item)(LONG Position, IDDArrayElement** result) override;

    std::vector<com_ptr<DDArrayElement>> entries;
};

class DDArray final : public com_object<IDDArray, item_object> {
public:
    explicit DDArray(std::shared_ptr<host_context> context);
    STDMETHOD(SetLabel)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(Elements)(IDDArrayElementList** result) override;
    STDMETHOD(SetElements)(IDDArrayElementList* List) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

    attribute<std::string> label;
    attribute<std::string> help;
    attribute<com_ptr<DDArrayElementList>> elements;  // null until SetElements
};

class DDItemCollectionMember final : public com_object<IDDItemCollectionMember> {
public:
    explicit DDItemCollectionMember(std::shared_ptr<host_context> context);
    STDMETHOD(SetName)(BSTR Name) override;
    STDMETHOD(SetDescription)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(SetItemRef)(IDDItemRef* Ref) override;

    attribute<std::string> name;
    attribute<std::string> description;
    attribute<std::string> help;
    attribute<com_ptr<DDItemRef>> item_ref;
};

class DDItemCollectionMemberList final : public com_object<IDDItemCollectionMemberList> {
public:
    explicit DDItemCollectionMemberList(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDItemCollectionMember** Member) override;

    std::vector<com_ptr<DDItemCollectionMember>> entries;
};

class DDItemCollection final : public com_object<IDDItemCollection, item_object> {
public:
    explicit DDItemCollection(std::shared_ptr<host_context> context);
    STDMETHOD(Members)(IDDItemCollectionMemberList** result) override;
    STDMETHOD(SetMembers)(IDDItemCollectionMemberList* List) override;
    STDMETHOD(SetLabel)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

    attribute<std::string> label;
    attribute<std::string> help;
    attribute<com_ptr<DDItemCollectionMemberList>> members;  // null until SetMembers
};

// ---- Variables

// Class flags (13, indices 0 to 12), all false at creation; "present" once any was set.
class DDVariableClassFlags final : public com_object<IDDVariableClassFlags> {
public:
    static constexpr LONG count = 13;
    explicit DDVariableClassFlags(std::shared_ptr<host_context> context);
    STDMETHOD(Set)(LONG Index, VARIANT_BOOL Value) override;

    std::array<bool, count> flags{};
    bool touched = false;
};

class DDEnumValue final : public com_object<IDDEnumValue> {
public:
    explicit DDEnumValue(std::shared_ptr<host_context> context);
    STDMETHOD(SetValue)(LONG Value) override;
    STDMETHOD(SetDescription)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(Description)(BSTR* result) override;

    attribute<LONG> value{0};
    attribute<std::string> description;
    attribute<std::string> help;
};

class DDOutputClass final : public com_object<IDDOutputClass> {
public:
    explicit DDOutputClass(std::shared_ptr<host_context> context);
    STDMETHOD(SetKind)(LONG Kind) override;
    // Index 0 or 1.
    STDMETHOD(Set)(LONG Index, VARIANT_BOOL Value) override;

    attribute<LONG> kind{0};
    std::array<attribute<bool>, 2> flags{attribute<bool>(false), attribute<bool>(false)};
};

class DDOutputClassList final : public com_object<IDDOutputClassList> {
public:
    explicit DDOutputClassList(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDOutputClass* OutputClass) override;

    std::vector<com_ptr<DDOutputClass>> entries;
};

class DDStatusClass final : public com_object<IDDStatusClass> {
public:
    explicit DDStatusClass(std::shared_ptr<host_context> context);
    STDMETHOD(SetOutputClasses)(IDDOutputClassList* List) override;
    STDMETHOD(OutputClasses)(IDDOutputClassList** result) override;
    // Any index >= 0; flags never set are false.
    STDMETHOD(Set)(LONG Index, VARIANT_BOOL Value) override;

    attribute<com_ptr<DDOutputClassList>> output_classes;
    std::map<LONG, bool> flags;  // the flags that were set, by index
};

class DDBitEnumValue final : public com_object<IDDBitEnumValue> {
public:
    explicit DDBitEnumValue(std::shared_ptr<host_context> context);
    STDMETHOD(SetValue)(LONG Mask) override;
    STDMETHOD(SetDescription)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(SetActionMethod)(IDDItemRef* Method) override;
    STDMETHOD(SetFunctionalClass)(IDDVariableClassFlags* Flags) override;
    STDMETHOD(SetStatusClass)(IDDStatusClass* StatusClass) override;
    STDMETHOD(StatusClass)(IDDStatusClass** result) override;

    attribute<LONG> value{0};  // the mask
    attribute<std::string> description;
    attribute<std::string> help;
    attribute<com_ptr<DDItemRef>> action_method;                // may be set to null
    attribute<com_ptr<DDVariableClassFlags>> functional_class;  // may be set to null
    attribute<com_ptr<DDStatusClass>> status_class;             // may be set to null
};

class DDIndexValueList final : public com_object<IDDIndexValueList> {
public:
    explicit DDIndexValueList(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(VARIANT Value) override;

    std::vector<platform::variant> entries;
};

class DDTypeSpec final : public com_object<IDDTypeSpec> {
public:
    explicit DDTypeSpec(std::shared_ptr<host_context> context);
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
    STDMETHOD(IndexedArray)(IDDArray** result) override;
    STDMETHOD(SetIndexValues)(IDDIndexValueList* List) override;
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

class DDVariable final : public com_object<IDDVariable, item_object> {
public:
    explicit DDVariable(std::shared_ptr<host_context> context);
    STDMETHOD(SetLabel)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;
    STDMETHOD(SetConstantUnit)(BSTR Text) override;
    STDMETHOD(ClassFlags)(IDDVariableClassFlags** result) override;
    STDMETHOD(SetHandling)(LONG Index, VARIANT_BOOL Value) override;
    STDMETHOD(SetValidity)(VARIANT_BOOL Value) override;
    STDMETHOD(Validity)(VARIANT_BOOL* result) override;
    STDMETHOD(TypeSpec)(IDDTypeSpec** result) override;
    STDMETHOD(SetTypeSpec)(IDDTypeSpec* TypeSpec) override;
    STDMETHOD(SetPostEditActions)(IDDItemRefList* List) override;
    STDMETHOD(SetPostReadActions)(IDDItemRefList* List) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;
    // The data set's current value of the variable's name (VT_EMPTY when it has none).
    STDMETHOD(Value)(VARIANT* result) override;

    static constexpr LONG handling_write = 0;
    static constexpr LONG handling_read = 1;

    attribute<std::string> label;
    attribute<std::string> help;
    attribute<std::string> constant_unit;
    com_ptr<DDVariableClassFlags> class_flags;  // made with the variable
    attribute<std::array<bool, 2>> handling{std::array<bool, 2>{true, true}};  // [0] write, [1] read
    attribute<bool> validity{true};
    // The type description made with the variable; touched once SetTypeSpec replaced it.
    attribute<com_ptr<DDTypeSpec>> type_spec;
    attribute<com_ptr<DDItemRefList>> post_edit_actions;
    attribute<com_ptr<DDItemRefList>> post_read_actions;
};

// ---- Commands

class DDDataItem final : public com_object<IDDDataItem> {
public:
    explicit DDDataItem(std::shared_ptr<host_context> context);
    STDMETHOD(SetKind)(LONG* Kind) override;
    STDMETHOD(SetConstant)(VARIANT Value) override;
    STDMETHOD(SetReference)(IDDItemRef* Ref) override;
    STDMETHOD(SetMask)(LONG Mask) override;
    STDMETHOD(SetInfoFlag)(VARIANT_BOOL Value) override;
    STDMETHOD(SetIndexFlag)(VARIANT_BOOL Value) override;

    attribute<LONG> kind{0};  // 0 constant, 1 reference
    attribute<platform::variant> constant;
    attribute<com_ptr<DDItemRef>> reference;  // may be set to null (a reference error)
    attribute<LONG> mask{0};
    attribute<bool> info_flag{false};
    attribute<bool> index_flag{false};
};

class DDDataItemList final : public com_object<IDDDataItemList> {
public:
    explicit DDDataItemList(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDDataItem** Item, LONG* Before, LONG* After) override;

    std::vector<com_ptr<DDDataItem>> entries;
};

class DDTransaction final : public com_object<IDDTransaction> {
public:
    explicit DDTransaction(std::shared_ptr<host_context> context);
    STDMETHOD(SetNumber)(SHORT Number) override;
    STDMETHOD(SetRequest)(IDDDataItemList* List) override;
    STDMETHOD(SetReply)(IDDDataItemList* List) override;
    STDMETHOD(Request)(IDDDataItemList** result) override;
    STDMETHOD(Reply)(IDDDataItemList** result) override;

    attribute<SHORT> number{0};
    attribute<com_ptr<DDDataItemList>> request;  // null until set
    attribute<com_ptr<DDDataItemList>> reply;
};

class DDTransactionList final : public com_object<IDDTransactionList> {
public:
    explicit DDTransactionList(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDTransaction* Transaction) override;

    std::vector<com_ptr<DDTransaction>> entries;
};

class DDResponseCode final : public com_object<IDDResponseCode> {
public:
    explicit DDResponseCode(std::shared_ptr<host_context> context);
    STDMETHOD(SetCode)(SHORT Code) override;
    STDMETHOD(SetType)(LONG Type) override;
    STDMETHOD(SetDescription)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;

    attribute<SHORT> code{0};
    attribute<LONG> type{0};
    attribute<std::string> description;
    attribute<std::string> help;
};

class DDResponseCodeList final : public com_object<IDDResponseCodeList> {
public:
    explicit DDResponseCodeList(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDResponseCode* Code) override;

    std::vector<com_ptr<DDResponseCode>> entries;
};

class DDHartCommand final : public com_object<IDDHartCommand, item_object> {
public:
    explicit DDHartCommand(std::shared_ptr<host_context> context);
    STDMETHOD(SetNumber)(SHORT Number) override;
    STDMETHOD(SetOperation)(LONG Operation) override;
    STDMETHOD(Transactions)(IDDTransactionList** result) override;
    STDMETHOD(SetResponseCodes)(IDDResponseCodeList* List) override;
    // The list last installed (null when none was).
    STDMETHOD(ResponseCodes)(IDDResponseCodeList** result) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

    attribute<SHORT> number{0};
    attribute<LONG> operation{0};  // 0 read, 1 write, 2 command
    com_ptr<DDTransactionList> transactions;  // made with the command
    attribute<com_ptr<DDResponseCodeList>> response_codes;
};

// ---- Menus

class DDMenuItem final : public com_object<IDDMenuItem> {
public:
    explicit DDMenuItem(std::shared_ptr<host_context> context);
    STDMETHOD(SetItemRef)(IDDItemRef* Ref) override;
    STDMETHOD(SetQualifier)(LONG* Index, VARIANT_BOOL Value) override;

    attribute<com_ptr<DDItemRef>> item_ref;
    std::map<LONG, bool> qualifiers;  // the qualifiers that were set, by index
};

class DDMenuItemList final : public com_object<IDDMenuItemList> {
public:
    explicit DDMenuItemList(std::shared_ptr<host_context> context);
    STDMETHOD(Add)(IDDMenuItem** Item, LONG* Before, LONG* After) override;

    std::vector<com_ptr<DDMenuItem>> entries;
};

class DDMenu final : public com_object<IDDMenu, item_object> {
public:
    explicit DDMenu(std::shared_ptr<host_context> context);
    STDMETHOD(Items)(IDDMenuItemList** result) override;
    STDMETHOD(SetItems)(IDDMenuItemList* List) override;
    STDMETHOD(SetLabel)(BSTR Text) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

    attribute<com_ptr<DDMenuItemList>> items;  // null until SetItems
    attribute<std::string> label;
};

// ---- Relations

class DDUnitRelation final : public com_object<IDDUnitRelation, item_object> {
public:
    explicit DDUnitRelation(std::shared_ptr<host_context> context);
    STDMETHOD(Dependents)(IDDItemRefSet** result) override;
    STDMETHOD(SetDependents)(IDDItemRefSet* Set) override;
    STDMETHOD(SetUnitVariable)(IDDItemRef** Ref) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

    attribute<com_ptr<DDItemRefSet>> dependents;  // null until SetDependents
    attribute<com_ptr<DDItemRef>> unit_variable;
};

class DDRefreshRelation final : public com_object<IDDRefreshRelation, item_object> {
public:
    explicit DDRefreshRelation(std::shared_ptr<host_context> context);
    STDMETHOD(Refreshed)(IDDItemRefSet** result) override;
    STDMETHOD(SetRefreshed)(IDDItemRefSet* Set) override;
    STDMETHOD(Triggers)(IDDItemRefSet** result) override;
    STDMETHOD(SetTriggers)(IDDItemRefSet* Set) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

    attribute<com_ptr<DDItemRefSet>> refreshed;  // null until set
    attribute<com_ptr<DDItemRefSet>> triggers;
};

// ---- Methods

// Method class flags (11, indices 0 to 10), all false at creation; "present" once any was set.
class DDMethodClassFlags final : public com_object<IDDMethodClassFlags> {
public:
    static constexpr LONG count = 11;
    explicit DDMethodClassFlags(std::shared_ptr<host_context> context);
    STDMETHOD(Set)(LONG* Index, VARIANT_BOOL Value) override;

    std::array<bool, count> flags{};
    bool touched = false;
};

class DDMethod final : public com_object<IDDMethod, item_object> {
public:
    explicit DDMethod(std::shared_ptr<host_context> context);
    STDMETHOD(ClassFlags)(IDDMethodClassFlags** result) override;
    STDMETHOD(SetLabel)(BSTR Text) override;
    STDMETHOD(Validity)(VARIANT_BOOL* result) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

    com_ptr<DDMethodClassFlags> class_flags;  // made with the method
    attribute<std::string> label;
    attribute<bool> validity{true};
};

// A byte string the module builds for a builtin call.
class DDByteString final : public com_object<IDDByteString> {
public:
    // Longest string SetLength accepts (HART byte strings are far shorter).
    static constexpr LONG max_length = 65535;
    explicit DDByteString(std::shared_ptr<host_context> context);
    // Count bytes: kept bytes stay, new ones are 0.
    STDMETHOD(SetLength)(LONG Count) override;
    STDMETHOD(SetByte)(LONG Index, BYTE Value) override;  // 0-based
    STDMETHOD(Length)(LONG* result) override;
    STDMETHOD(Byte)(LONG Index, BYTE* result) override;

    std::vector<std::uint8_t> bytes;
};

// ---- Implementation of the templates declared above

template <class T>
T* object_of(IUnknown* object) noexcept {
    if (!object) return nullptr;
    if (T* found = dynamic_cast<T*>(object)) return found;
    if (auto* view = dynamic_cast<DDItem*>(object)) return dynamic_cast<T*>(&view->target());
    return nullptr;
}

}  // namespace refhost
