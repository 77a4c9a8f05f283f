// The host classes of HART commands: data items and their lists, transactions, response codes
// and the command, which owns its transaction list from its creation.
#pragma once

#include <string>
#include <vector>

#include "platform/variant.h"
#include "refhost/item_object.h"

namespace refhost {

class DDDataItem final : public host_class<IDDDataItem> {
public:
    explicit DDDataItem(std::shared_ptr<call_environment> context);
    // Only host::data_item_kind codes (0 constant, 1 reference).
    STDMETHOD(SetKind)(LONG* Kind) override;
    STDMETHOD(SetConstant)(VARIANT Value) override;
    STDMETHOD(SetReference)(IDDItemRef* Ref) override;
    STDMETHOD(SetMask)(LONG Mask) override;
    STDMETHOD(SetInfoFlag)(VARIANT_BOOL Value) override;
    STDMETHOD(SetIndexFlag)(VARIANT_BOOL Value) override;

    attribute<LONG> kind{0};  // host::data_item_kind
    attribute<platform::variant> constant;
    attribute<com_ptr<DDItemRef>> reference;  // may be set to null (a reference error)
    attribute<LONG> mask{0};
    attribute<bool> info_flag{false};
    attribute<bool> index_flag{false};
};

class DDDataItemList final : public host_class<IDDDataItemList> {
public:
    explicit DDDataItemList(std::shared_ptr<call_environment> context);
    STDMETHOD(Add)(IDDDataItem** Item, LONG* Before, LONG* After) override;

    std::vector<com_ptr<DDDataItem>> entries;
};

class DDTransaction final : public host_class<IDDTransaction> {
public:
    explicit DDTransaction(std::shared_ptr<call_environment> context);
    STDMETHOD(SetNumber)(SHORT Number) override;
    STDMETHOD(SetRequest)(IDDDataItemList* List) override;
    STDMETHOD(SetReply)(IDDDataItemList* List) override;
    // The lists installed with SetRequest and SetReply: null before that (success with null).
    STDMETHOD(Request)(IDDDataItemList** result) override;
    STDMETHOD(Reply)(IDDDataItemList** result) override;

    attribute<SHORT> number{0};
    attribute<com_ptr<DDDataItemList>> request;  // null until set
    attribute<com_ptr<DDDataItemList>> reply;
};

class DDTransactionList final : public host_class<IDDTransactionList> {
public:
    explicit DDTransactionList(std::shared_ptr<call_environment> context);
    STDMETHOD(Add)(IDDTransaction* Transaction) override;

    std::vector<com_ptr<DDTransaction>> entries;
};

class DDResponseCode final : public host_class<IDDResponseCode> {
public:
    explicit DDResponseCode(std::shared_ptr<call_environment> context);
    STDMETHOD(SetCode)(SHORT Code) override;
    STDMETHOD(SetType)(LONG Type) override;
    STDMETHOD(SetDescription)(BSTR Text) override;
    STDMETHOD(SetHelp)(BSTR Text) override;

    attribute<SHORT> code{0};
    attribute<LONG> type{0};  // host::response_type
    attribute<std::string> description;
    attribute<std::string> help;
};

class DDResponseCodeList final : public host_class<IDDResponseCodeList> {
public:
    explicit DDResponseCodeList(std::shared_ptr<call_environment> context);
    STDMETHOD(Add)(IDDResponseCode* Code) override;

    std::vector<com_ptr<DDResponseCode>> entries;
};

struct command_attributes {
    attribute<SHORT> number{0};
    attribute<LONG> operation{0};              // host::command_operation
    com_ptr<DDTransactionList> transactions;  // made with the command
    attribute<com_ptr<DDResponseCodeList>> response_codes;
};

class DDHartCommand final : public item_class<IDDHartCommand>, public command_attributes {
public:
    explicit DDHartCommand(std::shared_ptr<call_environment> context);
    STDMETHOD(SetNumber)(SHORT Number) override;
    STDMETHOD(SetOperation)(LONG Operation) override;
    STDMETHOD(Transactions)(IDDTransactionList** result) override;
    STDMETHOD(SetResponseCodes)(IDDResponseCodeList* List) override;
    // The list last installed (null when none was: success with null).
    STDMETHOD(ResponseCodes)(IDDResponseCodeList** result) override;
    STDMETHOD(SetRef)(IDDItemRef** Ref) override;
    STDMETHOD(Item)(IDDItem** result) override;

private:
    void reset_attributes() override;
};

}  // namespace refhost
