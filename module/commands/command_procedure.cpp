// The one procedure every command follows, in the host's call order.
#include "module/commands/command_definition.h"

#include "module/vocabulary/host_objects.h"
#include "module/vocabulary/references.h"

namespace qrv {
namespace {

using namespace text_literals;

// These stay out of the definitions' reply lists and so do not count against max_data_items: a
// reply of 11 items becomes a host list of 13.
constexpr data_item status_items[] = {item(var::response_code), item(var::device_status)};

// Gives null only for a constant, which refers to nothing; built_item returns before it would ask
// for that.
platform::com_ptr<IDDItemRef> reference_of(const call_context& context, const data_item& item) {
    switch (item.shape) {
        case data_item::form::variable: return new_item_ref(item.variable, host::item_kind::variable);
        case data_item::form::element_member:
            return element_member_reference(context, item.array, item.element, item.member, item.position);
        case data_item::form::selected_element: return element_reference(context, item.array, item.element, item.position);
        case data_item::form::constant: break;
    }
    return nullptr;
}

// A constant item takes only its kind and value from the definition; a mask or flag on it would
// not reach the host.
platform::com_ptr<IDDDataItem> built_item(const call_context& context, const data_item& item) {
    auto object = new_host_object<IDDDataItem>();
    bool constant = item.shape == data_item::form::constant;
    LONG kind = host::code_of(constant ? host::data_item_kind::constant : host::data_item_kind::reference);
    check(object->SetKind(&kind));
    if (constant) {
        check(object->SetConstant(platform::variant::from_i2(item.constant).get()));
        return object;
    }
    check(object->SetReference(reference_of(context, item).get()));
    check(object->SetMask(item.mask));
    // The flags are only ever switched on, so an item without them keeps whatever the new host
    // object starts with.
    if (item.info) check(object->SetInfoFlag(VARIANT_TRUE));
    if (item.index) check(object->SetIndexFlag(VARIANT_TRUE));
    return object;
}

// Each item goes in front of those added before it, so adding from the last to the first leaves
// the list in wire order.
void add_in_front(IDDDataItemList* list, IDDDataItem* item) {
    LONG before = 1;
    LONG after = 0;
    check(list->Add(&item, &before, &after));
}

using list_getter = HRESULT (STDMETHODCALLTYPE IDDTransaction::*)(IDDDataItemList**);

// The caller must have installed the list first, because it is fetched from the transaction again
// for each item. The getter is a parameter so that one loop serves request and reply; an empty
// span adds nothing.
void add_items(const call_context& context, IDDTransaction* transaction, list_getter installed_list,
               const char* getter_name, std::span<const data_item> items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto object = built_item(context, *it);
        add_in_front(get(transaction, installed_list, getter_name).get(), object.get());
    }
}

}  // namespace

void fill_command(const call_context& context, IDDHartCommand* command, const command_name& name,
                  const command_definition& definition) {
    check(command->SetNumber(name.number));
    check(command->SetOperation(host::code_of(definition.operation)));

    auto transaction = new_host_object<IDDTransaction>();
    check(transaction->SetNumber(0));
    // Installed even when the definition has no request items, so the transaction then carries an
    // empty list.
    check(transaction->SetRequest(new_host_object<IDDDataItemList>().get()));
    add_items(context, transaction.get(), &IDDTransaction::Request, "DDTransaction.Request", definition.request.entries());
    check(transaction->SetReply(new_host_object<IDDDataItemList>().get()));
    add_items(context, transaction.get(), &IDDTransaction::Reply, "DDTransaction.Reply", definition.reply.entries());
    // This has to follow the reply's own items, since whatever is added later stands further in
    // front. For a reply {tag, descriptor} the additions run descriptor, tag, device_status,
    // response_code, and the list ends as response_code, device_status, tag, descriptor.
    add_items(context, transaction.get(), &IDDTransaction::Reply, "DDTransaction.Reply", status_items);
    check(get(command, &IDDHartCommand::Transactions, "DDHartCommand.Transactions")->Add(transaction.get()));

    check(command->SetResponseCodes(new_host_object<IDDResponseCodeList>().get()));
    // Unlike the data items, these are added first to last, in the definition's ascending order.
    for (const response_code& code : definition.response_codes.entries()) {
        auto object = new_host_object<IDDResponseCode>();
        check(object->SetCode(code.code));
        check(object->SetType(host::code_of(code.type)));
        check(object->SetDescription(code.description.bstr()));
        check(object->SetHelp(""_t.bstr()));
        check(get(command, &IDDHartCommand::ResponseCodes, "DDHartCommand.ResponseCodes")->Add(object.get()));
    }
}

}  // namespace qrv
