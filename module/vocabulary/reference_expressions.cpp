// Evaluating reference expressions and reporting the ones that do not resolve.
#include "module/vocabulary/reference_expressions.h"

#include <cstdint>

#include "module/vocabulary/conditions.h"
#include "module/vocabulary/references.h"

namespace qrv {

// Follows references to array elements and collection members through the host's kernel and hands
// back the reference of the item found. An index is a constant or a variable's value read at that
// moment. For the two element functions, a missing item or a member that is not a variable adds a
// diagnostics message with the source position and gives null, which callers must handle. A named
// collection's member comes without a position, so a missing one throws E_POINTER. A host call
// that fails throws in every case.
platform::variant element_index::value(const call_context& context) const {
    if (!by_variable_) return platform::variant::from_i2(constant_);
    current_value current = read(context, variable_name{variable_});
    return platform::variant(current.get());
}

namespace {

// A message built on the stack in the layout of a BSTR, so that reporting allocates nothing of
// the module's own; the host copies what it keeps.
class message_text {
public:
    void append(text part) {
        for (std::size_t i = 0; i < part.length(); ++i) put(part.chars[i]);
    }
    void append_ascii(const char* part) {
        while (*part) put(static_cast<OLECHAR>(*part++));
    }
    // The number right-aligned in `width` characters.
    void append_number(int number, int width) {
        // A 32-bit int needs at most ten digits and a minus sign, so 12 characters hold it.
        char digits[12];
        int count = 0;
        bool negative = number < 0;
        // Negating as unsigned also works for the smallest int, whose magnitude does not fit an
        // int.
        unsigned magnitude = negative ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
        // Digits are collected lowest first and written out in reverse below. The body runs at
        // least once so that 0 still gives a digit.
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative) digits[count++] = '-';
        // The minus sign counts towards the width: -7 in width 4 gets two spaces before it. A
        // number longer than the width is written whole.
        for (int pad = count; pad < width; ++pad) put(u' ');
        while (count > 0) put(static_cast<OLECHAR>(digits[--count]));
    }
    // The result points into this object, so it is valid only while the message lives and must not
    // be freed with SysFreeString. Text appended later needs a new call to update the length and
    // the terminator.
    BSTR bstr() noexcept {
        layout_.chars[length_] = 0;
        // A BSTR's length is in bytes and leaves out the terminator.
        layout_.byte_count = static_cast<std::uint32_t>(length_ * sizeof(OLECHAR));
        return layout_.chars;
    }

private:
    static constexpr std::size_t capacity = 255;
    void put(OLECHAR c) {
        // Characters past the capacity are dropped, which keeps the last slot of chars free for
        // the terminator.
        if (length_ < capacity) layout_.chars[length_++] = c;
    }
    // byte_count must sit directly before chars, because a BSTR's length is read from the four
    // bytes ahead of its first character.
    struct {
        std::uint32_t byte_count;
        OLECHAR chars[capacity + 1];
    } layout_{};
    std::size_t length_ = 0;
};

// Null means the host succeeded without an element. get() is not used for that call because it
// would throw before the caller could report the position.
platform::com_ptr<IDDItem> resolved_element(const call_context& context, array_name array, const element_index& index) {
    auto array_object = resolve_array(context, array);
    auto array_item = item_of(array_object.get());
    // A variable's index is read between Item and AsArray: the host sees the calls in this order.
    platform::variant index_value = index.value(context);
    auto as_array_object = as_array(array_item.get());
    platform::com_ptr<IDDItem> element;
    check(context.kernel->ResolveArrayElement(as_array_object.get(), index_value.get(), element.put()));
    return element;
}

platform::com_ptr<IDDItemRef> reference_of(IDDItem* item) {
    return get(item, &IDDItem::Ref, "DDItem.Ref");
}

// As with resolved_element, a null result is left to the caller, which either reports it or
// throws.
platform::com_ptr<IDDItem> resolved_member(const call_context& context, IDDItemCollection* collection, text member) {
    // The name stays the module's constant: a Variant passed by value is the callee's to read, not
    // to free, so it needs no allocated copy.
    VARIANT member_name;
    VariantInit(&member_name);
    member_name.vt = VT_BSTR;
    member_name.bstrVal = member.bstr();
    platform::com_ptr<IDDItem> found;
    check(context.kernel->ResolveCollectionMember(collection, member_name, found.put()));
    return found;
}

}  // namespace

void report_reference_failure(const call_context& context, const source_position& position, reference_failure failure) {
    message_text message;
    message.append(position.file);
    message.append_ascii(":");
    message.append_number(position.line, 4);
    message.append_ascii(",");
    message.append_number(position.column, 3);
    message.append_ascii(failure == reference_failure::evaluates_to_nothing ? ": reference evaluates to Nothing"
                                                                           : ": reference must evaluate to variable");
    auto diagnostics = get(context.component_model, &IComponentModel::Diagnostics, "ComponentModel.Diagnostics");
    check(diagnostics->AddMessage(message.bstr()));
}

platform::com_ptr<IDDItemRef> element_reference(const call_context& context, array_name array, element_index index,
                                                const source_position& position) {
    auto element = resolved_element(context, array, index);
    if (!element) {
        report_reference_failure(context, position, reference_failure::evaluates_to_nothing);
        return nullptr;
    }
    return reference_of(element.get());
}

platform::com_ptr<IDDItemRef> element_member_reference(const call_context& context, array_name array, element_index index,
                                                       text member, const source_position& position) {
    auto element = resolved_element(context, array, index);
    if (!element) {
        report_reference_failure(context, position, reference_failure::evaluates_to_nothing);
        return nullptr;
    }
    // The element must be known to be non-null before this point, since its collection view is
    // asked of the object itself.
    auto collection = as_collection(element.get());
    auto found = resolved_member(context, collection.get(), member);
    if (!found) {
        report_reference_failure(context, position, reference_failure::evaluates_to_nothing);
        return nullptr;
    }
    auto ref = reference_of(found.get());
    LONG kind = 0;
    check(ref->Kind(&kind));
    // The kind is read from the reference, so the member is fully resolved before another kind is
    // turned down.
    if (kind != host::code_of(host::item_kind::variable)) {
        report_reference_failure(context, position, reference_failure::must_be_variable);
        return nullptr;
    }
    return ref;
}

platform::com_ptr<IDDItemRef> collection_member_reference(const call_context& context, collection_name collection,
                                                          text member) {
    auto collection_object = resolve_collection(context, collection);
    auto collection_item = item_of(collection_object.get());
    auto as_collection_object = as_collection(collection_item.get());
    auto found = resolved_member(context, as_collection_object.get(), member);
    if (!found) platform::fail(E_POINTER, answered_no_object("Kernel.ResolveCollectionMember"));
    return reference_of(found.get());
}

}  // namespace qrv
