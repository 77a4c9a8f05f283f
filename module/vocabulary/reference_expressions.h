// Reference expressions through arrays and collections, evaluated when an item is computed.
// Those that stand for a command's data item are checked: an element or member that does not
// resolve, or a member that is no variable, sends one message naming the expression's source
// position to the host's diagnostics and yields no reference, and the compute goes on.
#pragma once

#include "module/vocabulary/call_context.h"
#include "module/schema/item_names.h"
#include "platform/com_ptr.h"
#include "platform/variant.h"

namespace qrv {

// Where an expression stands in the device description's sources: the file's path without its
// extension, the line and the column.
struct source_position {
    text file;
    int line;
    int column;
};

// The index of an array element: a constant, or the current value of a variable.
class element_index {
public:
    constexpr element_index(SHORT constant) noexcept : constant_(constant) {}
    constexpr element_index(variable_name variable) noexcept : variable_(variable.name), by_variable_(true) {}
    // The index as ResolveArrayElement takes it: the constant as a 16-bit integer, a variable's
    // value as it comes.
    platform::variant value(const call_context& context) const;

private:
    SHORT constant_ = 0;
    text variable_{nullptr};
    bool by_variable_ = false;
};

// The reference of the array element with that index; null after a message when there is none.
platform::com_ptr<IDDItemRef> element_reference(const call_context& context, array_name array, element_index index,
                                                const source_position& position);

// The reference of the named member of an array element (a collection); null after a message
// when the element or the member does not resolve or the member is no variable.
platform::com_ptr<IDDItemRef> element_member_reference(const call_context& context, array_name array, element_index index,
                                                       text member, const source_position& position);

// The reference of a collection's named member, unchecked (menus rely on the member existing).
platform::com_ptr<IDDItemRef> collection_member_reference(const call_context& context, collection_name collection,
                                                          text member);

// The message texts, as the diagnostics receive them.
enum class reference_failure { evaluates_to_nothing, must_be_variable };
void report_reference_failure(const call_context& context, const source_position& position, reference_failure failure);

}  // namespace qrv
