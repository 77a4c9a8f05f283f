/*
 * Compiles a recorded trace of host calls into a list of ready-made calls and runs them against
 * host objects kept in numbered slots. For each entry the constructor looks up a compiler by class
 * and operation name; the method's parameter types then pick the input and output helpers that
 * convert the recorded values ahead of time. Objects are followed by their recorded address: a
 * call's result opens a new slot, and later entries that name the address use that slot.
 * Compilation must go through the entries in trace order, since the slot map changes with each
 * one. Running makes the calls in the same order, compares each HRESULT and releases result
 * objects after their last use.
 */
#include "bench/host_call_replay.h"

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "host/host_model.h"
#include "platform/bstr.h"
#include "platform/com_ids.h"
#include "platform/utf.h"
#include "platform/variant.h"

namespace bench {
namespace {

using platform::com_ptr;
using refhost::trace_entry;
using refhost::trace_identity;
using refhost::trace_value;

// Being noreturn, it can end a function that must return a value without a dummy return after it.
[[noreturn]] void cannot_replay(const trace_entry& entry, const std::string& why) {
    throw std::runtime_error("cannot replay " + entry.receiver + "." + entry.op + ": " + why);
}

// Which slot holds each object of the recorded run as the compilation goes along: an object is
// bound by the caller or appears as a call's result (a new slot, even where a dead object's
// address comes back).
// Each slot's last use is noted, so that the replay lets go of an object where the module did no
// later than.
struct slot_map {
    host_call_replay& replay;  // where the calls' texts go
    std::map<trace_identity, std::size_t> slots;
    // Must stay declared before last_use, whose initialiser reads it. It is both the number of
    // slots given out and the next free one.
    std::size_t count = 0;
    std::size_t call = 0;  // the call being compiled
    std::vector<std::size_t> last_use = std::vector<std::size_t>(count, 0);

    // Called for receivers and object arguments. Calls are compiled in order, so overwriting the
    // entry leaves the latest use standing.
    std::size_t of(trace_identity identity, const trace_entry& entry) {
        auto found = slots.find(identity);
        if (found == slots.end()) cannot_replay(entry, "an object that no earlier call produced and no binding names");
        last_use[found->second] = call;
        return found->second;
    }
    // Points the identity at a new slot even if it already had one. If an address held slot 12 and
    // comes back as a result when count is 15, calls compiled earlier keep 12 and later ones get
    // 15. Each slot thus owns the one reference its call returned. The last use starts as the
    // producing call, so a result nobody uses is released right after it.
    std::size_t fresh(trace_identity identity) {
        slots[identity] = count;
        last_use.push_back(call);
        return count++;
    }
};

// The identity of an object argument or result (zero: nothing, a null pointer).
trace_identity identity_of(const trace_value& value, const trace_entry& entry) {
    // Zero stands for "no object" in the callers, which then leave the slot unset and pass or keep
    // nothing.
    if (value.is_nothing()) return 0;
    if (auto* object = value.get_if<refhost::trace_object>()) return object->identity;
    if (auto* ref = value.get_if<refhost::trace_ref>()) return ref->identity;
    if (auto* bytes = value.get_if<refhost::trace_bytes>()) return bytes->identity;
    cannot_replay(entry, "an object argument recorded as something else");
}

// A boolean gives its raw value, not 0 or 1, so the callee receives the same number as in the
// recorded run.
std::int64_t integer_of(const trace_value& value, const trace_entry& entry) {
    if (auto* integer = value.get_if<refhost::trace_integer>()) return integer->value;
    if (auto* boolean = value.get_if<refhost::trace_boolean>()) return boolean->raw;
    cannot_replay(entry, "an integer argument recorded as something else");
}

// An integer is accepted as well: a recorded 5 is passed as 5.0.
double real_of(const trace_value& value, const trace_entry& entry) {
    if (auto* real = value.get_if<refhost::trace_real>()) return real->value;
    if (auto* integer = value.get_if<refhost::trace_integer>()) return static_cast<double>(integer->value);
    cannot_replay(entry, "a floating-point argument recorded as something else");
}

// Rebuilds the VARIANT from its recorded type tag and content. The tag decides which kind of
// content is required, and a mismatch stops the compilation instead of replaying a different
// value.
platform::variant variant_of(const trace_value& value, const trace_entry& entry) {
    auto* recorded = value.get_if<refhost::trace_variant>();
    if (!recorded) cannot_replay(entry, "a VARIANT argument recorded as something else");
    auto number = [&]() -> std::int64_t {
        if (auto* integer = std::get_if<std::int64_t>(&recorded->content)) return *integer;
        cannot_replay(entry, "an integer VARIANT without its value");
    };
    auto real = [&]() -> double {
        if (auto* stored = std::get_if<double>(&recorded->content)) return *stored;
        cannot_replay(entry, "a floating-point VARIANT without its value");
    };
    switch (recorded->type) {
    case VT_EMPTY: return {};
    case VT_NULL: return platform::variant::null();
    case VT_I2: return platform::variant::from_i2(static_cast<SHORT>(number()));
    case VT_I4: return platform::variant::from_i4(static_cast<LONG>(number()));
    case VT_UI1: return platform::variant::from_ui1(static_cast<BYTE>(number()));
    case VT_R4: return platform::variant::from_r4(static_cast<FLOAT>(real()));
    case VT_R8: return platform::variant::from_r8(real());
    case VT_BOOL:
        // A nonzero raw value becomes true. Content of another kind falls out of the switch to the
        // error below, as a text without its string does.
        if (auto* boolean = std::get_if<refhost::trace_boolean>(&recorded->content)) return platform::variant::from_bool(boolean->raw != 0);
        break;
    case VT_BSTR:
        if (auto* text = std::get_if<std::string>(&recorded->content)) return platform::variant::from_string(platform::from_utf8(*text));
        break;
    default: break;
    }
    // Reached for types with no case above and for a boolean or text whose content does not fit
    // its tag.
    cannot_replay(entry, "a VARIANT of type " + std::to_string(recorded->type) + ", which the replay does not make");
}

// True for a pointer to an interface but not for a pointer to such a pointer, which keeps the
// specialisations for P and P* apart. BSTR is a pointer too, but to a character, so it does not
// match.
template <class T>
constexpr bool is_interface_pointer = std::is_pointer_v<T> && std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>;
// The number types the helpers pass by value. VARIANT_BOOL is a SHORT and is covered by it.
template <class T>
constexpr bool is_scalar_value = std::is_same_v<T, LONG> || std::is_same_v<T, SHORT> || std::is_same_v<T, BYTE> ||
                                 std::is_same_v<T, FLOAT> || std::is_same_v<T, DOUBLE>;

// ---- arguments, made ready at compilation; get() hands the argument to one call

// The primary templates stand for the types a call cannot have in that place.
template <class P>
struct input {
    // Lets compile() rule out a call shape at compile time; without the flag, the missing
    // constructor and get() would break the build.
    static constexpr bool supported = false;
};

template <class P>
    requires is_scalar_value<P>
struct input<P> {
    static constexpr bool supported = true;
    P value;
    input(const trace_value& recorded, const trace_entry& entry, slot_map&) {
        if constexpr (std::is_floating_point_v<P>)
            value = static_cast<P>(real_of(recorded, entry));
        else
            value = static_cast<P>(integer_of(recorded, entry));
    }
    P get(object_slots&) const { return value; }
};

// An optional value by reference (LONG* Before): null when the recorded run passed none.
template <class P>
    requires is_scalar_value<P>
struct input<P*> {
    // A pointer to a number can also be a result. This form is chosen when the trace holds as many
    // arguments as the method has parameters.
    static constexpr bool supported = true;
    std::optional<P> value;
    P passed{};
    input(const trace_value& recorded, const trace_entry& entry, slot_map& slots) {
        if (!recorded.is_nothing()) value = input<P>(recorded, entry, slots).value;
    }
    P* get(object_slots&) {
        if (!value) return nullptr;
        // Refilled on each call, so a callee that writes through the pointer does not change what
        // the next run passes.
        passed = *value;
        return &passed;
    }
};

template <>
struct input<BSTR> {
    static constexpr bool supported = true;
    // Points into the replay's arena and is not owned here. Copying the helper into a call copies
    // just the pointer, and passing the text allocates nothing.
    BSTR text;
    input(const trace_value& recorded, const trace_entry& entry, slot_map& slots) {
        auto* utf8 = recorded.get_if<std::string>();
        if (!utf8) cannot_replay(entry, "a text argument recorded as something else");
        text = slots.replay.place_text(platform::from_utf8(*utf8));
    }
    BSTR get(object_slots&) const { return text; }
};

// A text by reference: the callee reads (or replaces) it, so each call gets its own copy.
template <>
struct input<BSTR*> {
    static constexpr bool supported = true;
    BSTR text;
    platform::bstr passed;
    input(const trace_value& recorded, const trace_entry& entry, slot_map& slots) : text(input<BSTR>(recorded, entry, slots).text) {}
    BSTR* get(object_slots&) {
        // The copy is made anew on each call from the arena text. The arena text itself must not
        // be handed out this way, since a callee that replaces a BSTR by reference frees the old
        // one.
        passed = platform::bstr(platform::bstr_view(text));
        return passed.address();
    }
};

template <>
struct input<VARIANT> {
    static constexpr bool supported = true;
    platform::variant value;
    input(const trace_value& recorded, const trace_entry& entry, slot_map&) : value(variant_of(recorded, entry)) {}
    // Hands out the plain struct while the member keeps ownership of what it points to; by COM's
    // rules a callee does not free an argument passed by value.
    VARIANT get(object_slots&) const { return value.get(); }
};

template <class P>
    requires is_interface_pointer<P>
struct input<P> {
    static constexpr bool supported = true;
    // Unset when the trace recorded a null pointer, which is then replayed as null.
    std::optional<std::size_t> slot;
    input(const trace_value& recorded, const trace_entry& entry, slot_map& slots) {
        if (trace_identity identity = identity_of(recorded, entry)) slot = slots.of(identity, entry);
    }
    // The object is fetched at call time, because the slots are filled as the replay goes along.
    // The cast does no QueryInterface, so the slot must hold a pointer that is valid as P.
    P get(object_slots& objects) const { return slot ? static_cast<P>(objects[*slot].get()) : nullptr; }
};

// An object by reference (IDDDataItem** Item): the callee reads the pointer.
template <class P>
    requires is_interface_pointer<P>
struct input<P*> {
    static constexpr bool supported = true;
    input<P> object;
    P passed = nullptr;
    input(const trace_value& recorded, const trace_entry& entry, slot_map& slots) : object(recorded, entry, slots) {}
    P* get(object_slots& objects) {
        // Read from the slot again on each call: another run has other objects, and the callee may
        // have written to the pointer.
        passed = object.get(objects);
        return &passed;
    }
};

// ---- the result, taken from the call and released or kept in its slot

template <class P>
struct output {
    static constexpr bool supported = false;
};

template <class P>
    requires is_scalar_value<P>
struct output<P*> {
    // The recorded value is not kept. A replayed call is judged by its HRESULT, and the number it
    // writes is dropped.
    static constexpr bool supported = true;
    P value{};
    output(const trace_value&, const trace_entry&, slot_map&) {}
    P* get() { return &value; }
    void finish(object_slots&) {}
};

template <>
struct output<BSTR*> {
    static constexpr bool supported = true;
    BSTR value = nullptr;
    output(const trace_value&, const trace_entry&, slot_map&) {}
    BSTR* get() {
        // Reset before each call, so that a call which fails without writing leaves null, which
        // SysFreeString accepts. Otherwise finish() would free the text of the previous run a
        // second time.
        value = nullptr;
        return &value;
    }
    void finish(object_slots&) { SysFreeString(value); }
};

template <>
struct output<VARIANT*> {
    static constexpr bool supported = true;
    platform::variant value;
    output(const trace_value&, const trace_entry&, slot_map&) {}
    VARIANT* get() { return value.address(); }
    // Clears whatever the call returned, so the next run hands over an empty VARIANT again.
    void finish(object_slots&) { value = platform::variant(); }
};

template <class P>
    requires is_interface_pointer<P>
struct output<P*> {
    static constexpr bool supported = true;
    std::optional<std::size_t> slot;
    P value = nullptr;
    output(const trace_value& recorded, const trace_entry& entry, slot_map& slots) {
        // Takes a new slot, so it must be constructed after the call's inputs; they have to see
        // the map as it was before the call.
        if (trace_identity identity = identity_of(recorded, entry)) slot = slots.fresh(identity);
    }
    P* get() {
        value = nullptr;
        return &value;
    }
    void finish(object_slots& objects) {
        // Takes over the reference the call returned, without adding one. With no slot, because
        // the trace recorded a null result, the reference is released on leaving this function.
        com_ptr<IUnknown> taken = com_ptr<IUnknown>::attach(value);
        if (slot) objects[*slot] = std::move(taken);
    }
};

// Carries a parameter pack as an argument, so that make_inputs can deduce it next to a second pack
// of indices.
template <class... P>
struct type_list {};

// The call of `method` on the receiver's slot with the recorded arguments: all of them inputs,
// or the last one the result.
template <class I, class Method, class... Inputs, std::size_t... K>
auto make_call(Method method, std::size_t receiver, HRESULT expected, std::tuple<Inputs...> inputs,
                                          std::index_sequence<K...>) {
    // Captures by copy, since the call outlives its compilation, and is mutable because some
    // inputs refill a buffer of their own in get().
    return [=](object_slots& objects) mutable {
        I* self = static_cast<I*>(objects[receiver].get());
        return (self->*method)(std::get<K>(inputs).get(objects)...) == expected;
    };
}

template <class I, class Method, class Output, class... Inputs, std::size_t... K>
auto make_call(Method method, std::size_t receiver, HRESULT expected, std::tuple<Inputs...> inputs, Output result,
                                          std::index_sequence<K...>) {
    return [=](object_slots& objects) mutable {
        I* self = static_cast<I*>(objects[receiver].get());
        const HRESULT hr = (self->*method)(std::get<K>(inputs).get(objects)..., result.get());
        // Done before the comparison is returned, so the result is stored or released on a
        // mismatching HRESULT too.
        result.finish(objects);
        return hr == expected;
    };
}

// The inputs of the first sizeof...(K) parameters of P.
template <class... P, std::size_t... K>
auto make_inputs(type_list<P...>, const trace_entry& entry, slot_map& slots, std::index_sequence<K...>) {
    using parameters = std::tuple<P...>;
    // Braced initialisation runs from left to right, so lookups and placed texts follow the order
    // of the arguments.
    return std::tuple<input<std::tuple_element_t<K, parameters>>...>{input<std::tuple_element_t<K, parameters>>(entry.args[K], entry, slots)...};
}

template <std::size_t N, class... P, std::size_t... K>
constexpr bool inputs_supported(std::index_sequence<K...>) {
    // The fold over no parameters is true, so a method without any passes as "all inputs".
    return (input<std::tuple_element_t<K, std::tuple<P...>>>::supported && ...);
}

// Deduces the parameter types from the method pointer and the call's shape from the number of
// recorded arguments. For a method with two parameters, two recorded arguments mean both are
// inputs; one means the last parameter is the result, as 1 + 1 == 2; any other number ends in
// cannot_replay.
template <class I, class... P>
void compile(HRESULT (STDMETHODCALLTYPE I::*method)(P...), const trace_entry& entry, slot_map& slots, host_call_replay& replay) {
    constexpr std::size_t count = sizeof...(P);
    const std::size_t receiver = slots.of(entry.receiver_identity, entry);
    // A parameter type without an input form, such as VARIANT*, removes this shape at compile
    // time. The argument count can be tested just at run time, hence the second check inside.
    if constexpr (inputs_supported<count, P...>(std::make_index_sequence<count>{})) {
        if (entry.args.size() == count) {
            auto inputs = make_inputs(type_list<P...>{}, entry, slots, std::make_index_sequence<count>{});
            return replay.append(make_call<I>(method, receiver, entry.hr, std::move(inputs), std::make_index_sequence<count>{}));
        }
    }
    // Without this guard, count - 1 would wrap around for a method with no parameters.
    if constexpr (count > 0) {
        using result_type = std::tuple_element_t<count - 1, std::tuple<P...>>;
        if constexpr (output<result_type>::supported && inputs_supported<count - 1, P...>(std::make_index_sequence<count - 1>{})) {
            if (entry.args.size() + 1 == count) {
                // Inputs come before the output on purpose. If the result has the same address as
                // an argument, the argument must still resolve to the old slot; making the output
                // first would point it at a slot that is empty when the call is made.
                auto inputs = make_inputs(type_list<P...>{}, entry, slots, std::make_index_sequence<count - 1>{});
                output<result_type> result(entry.result, entry, slots);
                return replay.append(
                    make_call<I>(method, receiver, entry.hr, std::move(inputs), std::move(result), std::make_index_sequence<count - 1>{}));
            }
        }
    }
    cannot_replay(entry, std::to_string(entry.args.size()) + " arguments recorded for " + std::to_string(count) + " parameters");
}

// A creation through the class factory, as the module makes it.
template <class I>
void compile_creation(const CLSID& clsid, const trace_entry& entry, slot_map& slots, host_call_replay& replay) {
    const trace_identity identity = identity_of(entry.result, entry);
    std::optional<std::size_t> slot;
    if (identity) slot = slots.fresh(identity);
    const HRESULT expected = entry.hr;
    // The clsid is captured by reference, so it has to outlive the replay; the table passes the
    // CLSID constants. The created object goes into its slot as a call's result would.
    replay.append([&clsid, slot, expected](object_slots& objects) {
        I* made = nullptr;
        const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<I>(), reinterpret_cast<void**>(&made));
        com_ptr<IUnknown> taken = com_ptr<IUnknown>::attach(made);
        if (slot) objects[*slot] = std::move(taken);
        return hr == expected;
    });
}

using compiler = void (*)(const trace_entry&, slot_map&, host_call_replay&);

// Builds the lookup key and the method pointer from the same two words: DDItem and Ref give the
// key "DDItem.Ref" and &IDDItem::Ref. The lambda captures nothing, so it converts to the plain
// function pointer that the table stores.
#define REPLAY_OPERATION(Class, Op) \
    {#Class "." #Op, [](const trace_entry& entry, slot_map& slots, host_call_replay& replay) { compile(&I##Class::Op, entry, slots, replay); }},
// DDMenu gives the key "DDMenu.CreateInstance", the interface IDDMenu and the class id
// CLSID_DDMenu.
#define REPLAY_CREATION(Class) \
    {#Class ".CreateInstance",                                                                           \
     [](const trace_entry& entry, slot_map& slots, host_call_replay& replay) { compile_creation<I##Class>(CLSID_##Class, entry, slots, replay); }},

// Every host operation an item procedure or a registration makes, by "class.operation".
const std::unordered_map<std::string, compiler>& compilers() {
    // Built on first use. An operation that appears in a trace but not here makes the constructor
    // throw, so a host operation newly used by the module needs its entry added.
    static const std::unordered_map<std::string, compiler> table{
        // clang-format off
        REPLAY_CREATION(DDItemRef) REPLAY_CREATION(DDItemRefList) REPLAY_CREATION(DDVariable) REPLAY_CREATION(DDTypeSpec)
        REPLAY_CREATION(DDEnumValue) REPLAY_CREATION(DDBitEnumValue) REPLAY_CREATION(DDStatusClass) REPLAY_CREATION(DDOutputClassList)
        REPLAY_CREATION(DDOutputClass) REPLAY_CREATION(DDIndexValueList) REPLAY_CREATION(DDHartCommand) REPLAY_CREATION(DDTransaction)
        REPLAY_CREATION(DDDataItemList) REPLAY_CREATION(DDDataItem) REPLAY_CREATION(DDResponseCodeList) REPLAY_CREATION(DDResponseCode)
        REPLAY_CREATION(DDMenu) REPLAY_CREATION(DDMenuItemList) REPLAY_CREATION(DDMenuItem) REPLAY_CREATION(DDArray)
        REPLAY_CREATION(DDArrayElementList) REPLAY_CREATION(DDArrayElement) REPLAY_CREATION(DDItemCollection)
        REPLAY_CREATION(DDItemCollectionMemberList) REPLAY_CREATION(DDItemCollectionMember) REPLAY_CREATION(DDUnitRelation)
        REPLAY_CREATION(DDRefreshRelation) REPLAY_CREATION(DDItemRefSet) REPLAY_CREATION(DDMethod) REPLAY_CREATION(DDByteString)

        REPLAY_OPERATION(DDItemRef, Init) REPLAY_OPERATION(DDItemRef, Name) REPLAY_OPERATION(DDItemRef, Kind)
        REPLAY_OPERATION(DDItem, Ref) REPLAY_OPERATION(DDItem, AsVariable) REPLAY_OPERATION(DDItem, AsArray)
        REPLAY_OPERATION(DDItem, AsCollection) REPLAY_OPERATION(DDItem, AsMethod)
        REPLAY_OPERATION(DDItemRefList, Add) REPLAY_OPERATION(DDItemRefList, Count) REPLAY_OPERATION(DDItemRefList, Item)
        REPLAY_OPERATION(DDItemRegistry, Add) REPLAY_OPERATION(DDItemRegistry, Item)
        REPLAY_OPERATION(DDDiagnostics, AddMessage)
        REPLAY_OPERATION(ComponentModel, Registry) REPLAY_OPERATION(ComponentModel, Diagnostics)
        REPLAY_OPERATION(Kernel, ResolveVariable) REPLAY_OPERATION(Kernel, ResolveArray) REPLAY_OPERATION(Kernel, ResolveCollection)
        REPLAY_OPERATION(Kernel, ResolveMethod) REPLAY_OPERATION(Kernel, ResolveArrayElement) REPLAY_OPERATION(Kernel, ResolveCollectionMember)
        REPLAY_OPERATION(DDVariableClassFlags, Set)
        REPLAY_OPERATION(DDEnumValue, SetValue) REPLAY_OPERATION(DDEnumValue, SetDescription) REPLAY_OPERATION(DDEnumValue, SetHelp)
        REPLAY_OPERATION(DDEnumValue, Description)
        REPLAY_OPERATION(DDOutputClass, SetKind) REPLAY_OPERATION(DDOutputClass, Set)
        REPLAY_OPERATION(DDOutputClassList, Add)
        REPLAY_OPERATION(DDStatusClass, SetOutputClasses) REPLAY_OPERATION(DDStatusClass, OutputClasses) REPLAY_OPERATION(DDStatusClass, Set)
        REPLAY_OPERATION(DDBitEnumValue, SetValue) REPLAY_OPERATION(DDBitEnumValue, SetDescription) REPLAY_OPERATION(DDBitEnumValue, SetHelp)
        REPLAY_OPERATION(DDBitEnumValue, SetActionMethod) REPLAY_OPERATION(DDBitEnumValue, SetFunctionalClass)
        REPLAY_OPERATION(DDBitEnumValue, SetStatusClass) REPLAY_OPERATION(DDBitEnumValue, StatusClass)
        REPLAY_OPERATION(DDIndexValueList, Add)
        REPLAY_OPERATION(DDTypeSpec, SetTypeCode) REPLAY_OPERATION(DDTypeSpec, SetSize) REPLAY_OPERATION(DDTypeSpec, SetScalingFactor)
        REPLAY_OPERATION(DDTypeSpec, SetDisplayFormat) REPLAY_OPERATION(DDTypeSpec, SetEditFormat) REPLAY_OPERATION(DDTypeSpec, SetNumericFlags)
        REPLAY_OPERATION(DDTypeSpec, SetMinValue) REPLAY_OPERATION(DDTypeSpec, SetMaxValue) REPLAY_OPERATION(DDTypeSpec, SetMaxEnumValue)
        REPLAY_OPERATION(DDTypeSpec, SetMaxBitEnumValue) REPLAY_OPERATION(DDTypeSpec, AddEnumValue) REPLAY_OPERATION(DDTypeSpec, AddBitEnumValue)
        REPLAY_OPERATION(DDTypeSpec, EnumValue) REPLAY_OPERATION(DDTypeSpec, SetIndexedArray) REPLAY_OPERATION(DDTypeSpec, IndexedArray)
        REPLAY_OPERATION(DDTypeSpec, SetIndexValues) REPLAY_OPERATION(DDTypeSpec, IndexValues)
        REPLAY_OPERATION(DDVariable, SetLabel) REPLAY_OPERATION(DDVariable, SetHelp) REPLAY_OPERATION(DDVariable, SetConstantUnit)
        REPLAY_OPERATION(DDVariable, ClassFlags) REPLAY_OPERATION(DDVariable, SetHandling) REPLAY_OPERATION(DDVariable, SetValidity)
        REPLAY_OPERATION(DDVariable, Validity) REPLAY_OPERATION(DDVariable, TypeSpec) REPLAY_OPERATION(DDVariable, SetTypeSpec)
        REPLAY_OPERATION(DDVariable, SetPostEditActions) REPLAY_OPERATION(DDVariable, SetPostReadActions) REPLAY_OPERATION(DDVariable, SetRef)
        REPLAY_OPERATION(DDVariable, Item) REPLAY_OPERATION(DDVariable, Value)
        REPLAY_OPERATION(DDDataItem, SetKind) REPLAY_OPERATION(DDDataItem, SetConstant) REPLAY_OPERATION(DDDataItem, SetReference)
        REPLAY_OPERATION(DDDataItem, SetMask) REPLAY_OPERATION(DDDataItem, SetInfoFlag) REPLAY_OPERATION(DDDataItem, SetIndexFlag)
        REPLAY_OPERATION(DDDataItemList, Add)
        REPLAY_OPERATION(DDTransaction, SetNumber) REPLAY_OPERATION(DDTransaction, SetRequest) REPLAY_OPERATION(DDTransaction, SetReply)
        REPLAY_OPERATION(DDTransaction, Request) REPLAY_OPERATION(DDTransaction, Reply)
        REPLAY_OPERATION(DDTransactionList, Add)
        REPLAY_OPERATION(DDResponseCode, SetCode) REPLAY_OPERATION(DDResponseCode, SetType) REPLAY_OPERATION(DDResponseCode, SetDescription)
        REPLAY_OPERATION(DDResponseCode, SetHelp)
        REPLAY_OPERATION(DDResponseCodeList, Add)
        REPLAY_OPERATION(DDHartCommand, SetNumber) REPLAY_OPERATION(DDHartCommand, SetOperation) REPLAY_OPERATION(DDHartCommand, Transactions)
        REPLAY_OPERATION(DDHartCommand, SetResponseCodes) REPLAY_OPERATION(DDHartCommand, ResponseCodes) REPLAY_OPERATION(DDHartCommand, SetRef)
        REPLAY_OPERATION(DDHartCommand, Item)
        REPLAY_OPERATION(DDMenuItem, SetItemRef) REPLAY_OPERATION(DDMenuItem, SetQualifier)
        REPLAY_OPERATION(DDMenuItemList, Add)
        REPLAY_OPERATION(DDMenu, Items) REPLAY_OPERATION(DDMenu, SetItems) REPLAY_OPERATION(DDMenu, SetLabel) REPLAY_OPERATION(DDMenu, SetRef)
        REPLAY_OPERATION(DDMenu, Item)
        REPLAY_OPERATION(DDArrayElement, Index) REPLAY_OPERATION(DDArrayElement, SetIndex) REPLAY_OPERATION(DDArrayElement, SetDescription)
        REPLAY_OPERATION(DDArrayElement, SetHelp) REPLAY_OPERATION(DDArrayElement, SetItemRef)
        REPLAY_OPERATION(DDArrayElementList, Add) REPLAY_OPERATION(DDArrayElementList, Count) REPLAY_OPERATION(DDArrayElementList, Item)
        REPLAY_OPERATION(DDArray, SetLabel) REPLAY_OPERATION(DDArray, SetHelp) REPLAY_OPERATION(DDArray, Elements)
        REPLAY_OPERATION(DDArray, SetElements) REPLAY_OPERATION(DDArray, SetRef) REPLAY_OPERATION(DDArray, Item)
        REPLAY_OPERATION(DDItemCollectionMember, SetName) REPLAY_OPERATION(DDItemCollectionMember, SetDescription)
        REPLAY_OPERATION(DDItemCollectionMember, SetHelp) REPLAY_OPERATION(DDItemCollectionMember, SetItemRef)
        REPLAY_OPERATION(DDItemCollectionMemberList, Add)
        REPLAY_OPERATION(DDItemCollection, Members) REPLAY_OPERATION(DDItemCollection, SetMembers) REPLAY_OPERATION(DDItemCollection, SetLabel)
        REPLAY_OPERATION(DDItemCollection, SetHelp) REPLAY_OPERATION(DDItemCollection, SetRef) REPLAY_OPERATION(DDItemCollection, Item)
        REPLAY_OPERATION(DDItemRefSet, Add)
        REPLAY_OPERATION(DDUnitRelation, Dependents) REPLAY_OPERATION(DDUnitRelation, SetDependents)
        REPLAY_OPERATION(DDUnitRelation, SetUnitVariable) REPLAY_OPERATION(DDUnitRelation, SetRef) REPLAY_OPERATION(DDUnitRelation, Item)
        REPLAY_OPERATION(DDRefreshRelation, Refreshed) REPLAY_OPERATION(DDRefreshRelation, SetRefreshed)
        REPLAY_OPERATION(DDRefreshRelation, Triggers) REPLAY_OPERATION(DDRefreshRelation, SetTriggers)
        REPLAY_OPERATION(DDRefreshRelation, SetRef) REPLAY_OPERATION(DDRefreshRelation, Item)
        REPLAY_OPERATION(DDMethodClassFlags, Set)
        REPLAY_OPERATION(DDMethod, ClassFlags) REPLAY_OPERATION(DDMethod, SetLabel) REPLAY_OPERATION(DDMethod, Validity)
        REPLAY_OPERATION(DDMethod, SetRef) REPLAY_OPERATION(DDMethod, Item)
        REPLAY_OPERATION(DDByteString, SetLength) REPLAY_OPERATION(DDByteString, SetByte) REPLAY_OPERATION(DDByteString, Length)
        REPLAY_OPERATION(DDByteString, Byte)
        // clang-format on
    };
    return table;
}

#undef REPLAY_OPERATION
#undef REPLAY_CREATION

}  // namespace

host_call_replay::host_call_replay(const std::vector<refhost::trace_entry>& entries, const std::map<trace_identity, std::size_t>& bound,
                                   std::size_t bound_slots) {
    // The bindings are copied, because results may point a bound address at a new slot during
    // compilation. New slots are numbered from bound_slots up.
    slot_map slots{*this, bound, bound_slots};
    slots.last_use.assign(bound_slots, entries.size());  // the caller's objects stay
    calls_.reserve(entries.size());
    names_.reserve(entries.size());
    try {
        for (const trace_entry& entry : entries) {
            // The key uses the class name, not the receiver's own name, which serves for messages.
            std::string name = entry.class_name + "." + entry.op;
            auto found = compilers().find(name);
            if (found == compilers().end()) cannot_replay(entry, "an operation the replay does not know");
            found->second(entry, slots, *this);
            names_.push_back(std::move(name));
            // Advanced after the entry is compiled, so the last uses noted meanwhile carry the
            // index of that entry.
            ++slots.call;
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the call states
        // built so far have to be destroyed here.
        for (const compiled_call& call : calls_) call.destroy(call.state);
        throw;
    }
    slot_count_ = slots.count;
    // The objects to let go of after each call, grouped by call.
    std::vector<std::vector<std::uint32_t>> released(entries.size());
    // Starting at bound_slots is what keeps the caller's objects: of() overwrites their last use
    // like any other, but they are not looked at here.
    for (std::size_t slot = bound_slots; slot < slots.count; ++slot) released[slots.last_use[slot]].push_back(static_cast<std::uint32_t>(slot));
    release_begin_.reserve(entries.size() + 1);
    for (const auto& group : released) {
        // Flattens the groups into one array with start offsets. If three calls release nothing,
        // slots 5 and 6, and slot 7, the offsets are 0, 0, 2, 3 and the slots 5, 6, 7.
        release_begin_.push_back(static_cast<std::uint32_t>(release_slots_.size()));
        release_slots_.insert(release_slots_.end(), group.begin(), group.end());
    }
    // The closing offset lets run() read the end of the last call's group as it does for the
    // others.
    release_begin_.push_back(static_cast<std::uint32_t>(release_slots_.size()));
}

// Hands out memory that stays put until the replay is destroyed: blocks are added, not resized,
// and what is left of a full block goes unused. A request larger than a block gets its own
// allocation and leaves the current block as it was.
std::byte* host_call_replay::reserve(std::size_t size, std::size_t alignment) {
    if (size > arena_block) return oversized_.emplace_back(std::make_unique<std::byte[]>(size)).get();
    // Rounds up to the next multiple: with 13 bytes used and an alignment of 4, the offset is 16.
    // It is counted from the start of the block, so the alignment must not exceed what new[] gives
    // the block itself.
    std::size_t offset = (arena_used_ + alignment - 1) / alignment * alignment;
    if (arena_.empty() || offset + size > arena_block) {
        arena_.push_back(std::make_unique<std::byte[]>(arena_block));
        offset = 0;
    }
    arena_used_ = offset + size;
    return arena_.back().get() + offset;
}

// Lays the text out as a BSTR: a byte count, the characters, a terminator that the count leaves
// out. With two-byte characters "abc" takes 4 + 6 + 2 = 12 bytes, the count says 6, and the
// returned pointer is 4 bytes in. The arena owns the memory, so the text must not go to
// SysFreeString.
BSTR host_call_replay::place_text(olestring_view text) {
    const auto byte_count = static_cast<std::uint32_t>(text.size() * sizeof(OLECHAR));
    std::byte* place = reserve(sizeof byte_count + byte_count + sizeof(OLECHAR), alignof(std::uint32_t));
    std::memcpy(place, &byte_count, sizeof byte_count);
    auto* chars = reinterpret_cast<OLECHAR*>(place + sizeof byte_count);
    std::memcpy(chars, text.data(), byte_count);
    chars[text.size()] = 0;
    return chars;
}

// The body runs before the members are destroyed, so the states go while the arena that holds
// their texts still exists.
host_call_replay::~host_call_replay() {
    for (const compiled_call& call : calls_) call.destroy(call.state);
}

// Needs slot_count() slots with the bound ones filled. After a complete run the result slots are
// empty again and the bound ones untouched, so the same slots can serve another run. Although
// const, it lets the calls write to buffers in their own states, so two threads must not run one
// replay at once.
void host_call_replay::run(object_slots& slots) const {
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        // Stops at the first HRESULT that differs, since later calls may depend on what this one
        // should have produced. The position in the message counts from 1.
        if (!calls_[i].invoke(calls_[i].state, slots)) throw std::runtime_error("replayed call " + std::to_string(i + 1) + ", " + names_[i] + ", returned another HRESULT than recorded");
        // Assigning null drops the slot's reference, right after the last call that used the
        // object.
        for (std::uint32_t k = release_begin_[i]; k < release_begin_[i + 1]; ++k) slots[release_slots_[k]] = nullptr;
    }
}

}  // namespace bench
