// HART commands and their parts: every COM method stores or hands out the object's state through
// the one host-call path (host_call.h).
#include "refhost/commands.h"

#include "refhost/host_call.h"

namespace refhost {

// Holds the description of a HART command as a tree: a command has transactions and response
// codes, a transaction has a request and a reply list, and those lists hold data items. Each
// method here passes its name, its work as a lambda, and usually its arguments to call. Setters
// check or convert an argument before storing it; getters hand out the stored object through
// put_out. exchange_command later reads this tree to build the request, choose whether to resend
// and decode the reply.
DDDataItem::DDDataItem(std::shared_ptr<call_environment> context) : host_class("DDDataItem", std::move(context)) {}
HRESULT DDDataItem::SetKind(LONG* Kind) {
    return call("SetKind", [&] {
        if (!Kind) platform::fail(E_POINTER, "DDDataItem.SetKind: null argument");
        // A rejected kind leaves the earlier one in place. The check does not look at whether a
        // constant or a reference has been set, so the setters may come in either order.
        if (*Kind != host::code_of(host::data_item_kind::constant) && *Kind != host::code_of(host::data_item_kind::reference))
            platform::fail(E_INVALIDARG, "DDDataItem.SetKind: kind " + std::to_string(*Kind) + " is neither 0 (constant) nor 1 (reference)");
        kind.set(*Kind);
    }, Kind);
}
HRESULT DDDataItem::SetConstant(VARIANT Value) {
    return call("SetConstant", [&] { constant.set(stored_variant(Value, "DDDataItem.SetConstant")); }, Value);
}
HRESULT DDDataItem::SetReference(IDDItemRef* Ref) {
    return call("SetReference", [&] { reference.set(own_or_null<DDItemRef>(Ref, "DDDataItem.SetReference")); }, Ref);
}
HRESULT DDDataItem::SetMask(LONG Mask) { return call("SetMask", [&] { mask.set(Mask); }, Mask); }
HRESULT DDDataItem::SetInfoFlag(VARIANT_BOOL Value) {
    // VARIANT_BOOL is a typedef of short, so boolean_arg is what distinguishes this argument from
    // a number such as the one SetNumber passes.
    return call("SetInfoFlag", [&] { info_flag.set(boolean_value(Value, "DDDataItem.SetInfoFlag")); }, boolean_arg{Value});
}
HRESULT DDDataItem::SetIndexFlag(VARIANT_BOOL Value) {
    return call("SetIndexFlag", [&] { index_flag.set(boolean_value(Value, "DDDataItem.SetIndexFlag")); }, boolean_arg{Value});
}

DDDataItemList::DDDataItemList(std::shared_ptr<call_environment> context) : host_class("DDDataItemList", std::move(context)) {}
HRESULT DDDataItemList::Add(IDDDataItem** Item, LONG* Before, LONG* After) {
    return call("Add", [&] {
        // Item points to an interface pointer, so the outer pointer must be checked before it is
        // dereferenced for own.
        if (!Item) platform::fail(E_POINTER, "DDDataItemList.Add: null argument");
        insert_at(entries, own<DDDataItem>(*Item, "DDDataItemList.Add"), optional_position(Before), optional_position(After));
    }, Item, Before, After);
}

DDTransaction::DDTransaction(std::shared_ptr<call_environment> context) : host_class("DDTransaction", std::move(context)) {}
HRESULT DDTransaction::SetNumber(SHORT Number) { return call("SetNumber", [&] { number.set(Number); }, Number); }
HRESULT DDTransaction::SetRequest(IDDDataItemList* List) {
    return call("SetRequest", [&] { request.set(own_or_null<DDDataItemList>(List, "DDTransaction.SetRequest")); }, List);
}
HRESULT DDTransaction::SetReply(IDDDataItemList* List) {
    return call("SetReply", [&] { reply.set(own_or_null<DDDataItemList>(List, "DDTransaction.SetReply")); }, List);
}
HRESULT DDTransaction::Request(IDDDataItemList** result) {
    // Unlike the setters' lambdas, this one returns a value: what put_out gives for the list
    // handed out.
    return call("Request", [&] { return put_out(result, request.get(), "DDTransaction.Request"); });
}
HRESULT DDTransaction::Reply(IDDDataItemList** result) {
    return call("Reply", [&] { return put_out(result, reply.get(), "DDTransaction.Reply"); });
}

DDTransactionList::DDTransactionList(std::shared_ptr<call_environment> context) : host_class("DDTransactionList", std::move(context)) {}
HRESULT DDTransactionList::Add(IDDTransaction* Transaction) {
    // Order matters: transaction_of takes the last entry and ignores the transaction numbers.
    // After two calls, the second transaction is the one exchanged.
    return call("Add", [&] { entries.push_back(own<DDTransaction>(Transaction, "DDTransactionList.Add")); }, Transaction);
}

DDResponseCode::DDResponseCode(std::shared_ptr<call_environment> context) : host_class("DDResponseCode", std::move(context)) {}
HRESULT DDResponseCode::SetCode(SHORT Code) { return call("SetCode", [&] { code.set(Code); }, Code); }
// carries_data looks for the success, misc_warning and data_entry_warning types; a listed nonzero
// code of another type makes the reply an error, whose data is not decoded.
HRESULT DDResponseCode::SetType(LONG Type) { return call("SetType", [&] { type.set(Type); }, Type); }
REFHOST_TEXT_SETTER(DDResponseCode, SetDescription, description)
REFHOST_TEXT_SETTER(DDResponseCode, SetHelp, help)

DDResponseCodeList::DDResponseCodeList(std::shared_ptr<call_environment> context) : host_class("DDResponseCodeList", std::move(context)) {}
HRESULT DDResponseCodeList::Add(IDDResponseCode* Code) {
    // Duplicate codes are not rejected here. carries_data stops at the first match, so of two
    // entries for code 8 the one added first decides.
    return call("Add", [&] { entries.push_back(own<DDResponseCode>(Code, "DDResponseCodeList.Add")); }, Code);
}

DDHartCommand::DDHartCommand(std::shared_ptr<call_environment> context)
    : item_class(std::move(context)) {
    // Creates the transaction list, so that Transactions has one to hand out from the start.
    reset_attributes();
}
void DDHartCommand::reset_attributes() {
    // Assigning a fresh base part resets its attributes together, including one added to
    // command_attributes later.
    static_cast<command_attributes&>(*this) = command_attributes();
    // A new list rather than an emptied one: a pointer obtained earlier through Transactions
    // refers to the old list, and adding to that no longer changes this command.
    transactions = make_object<DDTransactionList>(context());
}
HRESULT DDHartCommand::SetNumber(SHORT Number) { return call("SetNumber", [&] { number.set(Number); }, Number); }
// exchange_command compares this with the read code: only a read is sent again after a lost reply,
// and any other value is treated as a write.
HRESULT DDHartCommand::SetOperation(LONG Operation) { return call("SetOperation", [&] { operation.set(Operation); }, Operation); }
HRESULT DDHartCommand::Transactions(IDDTransactionList** result) {
    // The module fills the command through this list; if it stays empty, transaction_of fails with
    // E_UNEXPECTED.
    return call("Transactions", [&] { return put_out(result, transactions, "DDHartCommand.Transactions"); });
}
HRESULT DDHartCommand::SetResponseCodes(IDDResponseCodeList* List) {
    return call("SetResponseCodes", [&] {
        // Without a list, carries_data accepts only codes 0 and 24 to 27 as carrying data. A list
        // can override that: code 30 listed as misc_warning has its reply decoded.
        response_codes.set(own_or_null<DDResponseCodeList>(List, "DDHartCommand.SetResponseCodes"));
    }, List);
}
HRESULT DDHartCommand::ResponseCodes(IDDResponseCodeList** result) {
    return call("ResponseCodes", [&] { return put_out(result, response_codes.get(), "DDHartCommand.ResponseCodes"); });
}
REFHOST_ITEM_BINDING(DDHartCommand)

}  // namespace refhost
