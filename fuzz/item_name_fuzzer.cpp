// libFuzzer target: item names into the module's dispatch. Every compute operation of the
// module's IDDDataModel (and ExecuteMethodBody) gets a name that may hold anything: embedded NULs,
// unpaired surrogates, many thousands of characters, or a registered item's name with a piece
// spliced in. The first byte picks the operation, the second how the name is made:
//   0: the rest of the input as UTF-16 code units (little-endian pairs);
//   1: a registered item's name (chosen by the next two bytes) with the rest's units spliced in at
//      a place and over a length the following two bytes give;
//   2: the rest's units repeated to about 64 Ki units.
// A name that is no item of the kind must come back S_OK with the object handed in, untouched.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fuzz/session_fixture.h"
#include "platform/bstr.h"
#include "platform/utf.h"

namespace {

using host::item_kind;
using platform::com_ptr;

struct operation {
    item_kind kind;  // the object handed in, and whose names count as known
    enum { attrs, var_type, validity, edit_display, write_as_one, method_body } form;
};

const operation operations[] = {
    {item_kind::variable, operation::attrs},       {item_kind::variable, operation::var_type},
    {item_kind::variable, operation::validity},    {item_kind::command, operation::attrs},
    {item_kind::menu, operation::attrs},           {item_kind::method, operation::attrs},
    {item_kind::method, operation::validity},      {item_kind::method, operation::method_body},
    {item_kind::unit_relation, operation::attrs},  {item_kind::refresh_relation, operation::attrs},
    {item_kind::array, operation::attrs},          {item_kind::collection, operation::attrs},
    {item_kind::variable, operation::edit_display}, {item_kind::variable, operation::write_as_one},
};

// The registered names of a kind as UTF-16.
const std::vector<olestring>& names_of(item_kind kind) {
    static std::vector<olestring> names[16];
    auto& list = names[static_cast<int>(host::code_of(kind)) & 15];
    if (list.empty())
        for (const auto& item : fuzz::shared_session().items(kind)) list.push_back(platform::from_utf8(item.name));
    return list;
}

olestring units_of(const std::string& bytes) {
    olestring units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    return units;
}

// A compute operation of the attrs form, typed for its item interface.
template <class Item>
HRESULT compute(HRESULT (STDMETHODCALLTYPE IDDDataModel::*call)(IKernel*, IComponentModel*, BSTR*, Item**, Item**),
                refhost::session& host, BSTR* name, IUnknown* object, bool must_leave_alone) {
    com_ptr<Item> item = com_ptr<IUnknown>(object).query<Item>();
    Item* in = item.get();
    Item* out = nullptr;
    const HRESULT hr = (host.data_model().get()->*call)(&host.kernel(), &host.component_model(), name, &in, &out);
    auto result = com_ptr<Item>::attach(out);
    if (must_leave_alone && (hr != S_OK || result.get() != item.get() || in != item.get()))
        fuzz::finding("a name that is no item did not come back S_OK with the object unchanged");
    return hr;
}

template <class Item>
HRESULT validity(HRESULT (STDMETHODCALLTYPE IDDDataModel::*call)(IKernel*, IComponentModel*, BSTR*, Item**, VARIANT_BOOL*),
                 refhost::session& host, BSTR* name, IUnknown* object) {
    com_ptr<Item> item = com_ptr<IUnknown>(object).query<Item>();
    Item* in = item.get();
    VARIANT_BOOL valid = VARIANT_TRUE;
    return (host.data_model().get()->*call)(&host.kernel(), &host.component_model(), name, &in, &valid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    refhost::session& host = fuzz::shared_session();
    FuzzedDataProvider input(data, size);
    const operation& op = operations[input.ConsumeIntegralInRange<std::size_t>(0, std::size(operations) - 1)];
    const int mode = input.ConsumeIntegralInRange(0, 2);
    olestring name;
    if (mode == 1) {
        const auto& names = names_of(op.kind);
        if (!names.empty()) name = names[input.ConsumeIntegral<std::uint16_t>() % names.size()];
        const std::size_t at = std::min<std::size_t>(input.ConsumeIntegral<std::uint8_t>(), name.size());
        const std::size_t over = std::min<std::size_t>(input.ConsumeIntegral<std::uint8_t>() % 4, name.size() - at);
        name.replace(at, over, units_of(input.ConsumeRemainingBytesAsString()));
    } else {
        name = units_of(input.ConsumeRemainingBytesAsString());
        if (mode == 2 && !name.empty())
            while (name.size() < 65536) name += name;
    }
    const auto& known = names_of(op.kind);
    const bool unknown = std::find(known.begin(), known.end(), name) == known.end();

    platform::bstr bname(name);
    com_ptr<IUnknown> object = host.create_item("fuzz", op.kind);
    try {
        switch (op.form) {
        case operation::attrs:
            switch (op.kind) {
            case item_kind::variable: compute(&IDDDataModel::ComputeVarAttrs, host, bname.address(), object.get(), unknown); break;
            case item_kind::command: compute(&IDDDataModel::ComputeCmdAttrs, host, bname.address(), object.get(), unknown); break;
            case item_kind::menu: compute(&IDDDataModel::ComputeMenuAttrs, host, bname.address(), object.get(), unknown); break;
            case item_kind::method: compute(&IDDDataModel::ComputeMethodAttrs, host, bname.address(), object.get(), unknown); break;
            case item_kind::unit_relation: compute(&IDDDataModel::ComputeUnitSpecifier, host, bname.address(), object.get(), unknown); break;
            case item_kind::refresh_relation: compute(&IDDDataModel::ComputeRefreshSpecifier, host, bname.address(), object.get(), unknown); break;
            case item_kind::array: compute(&IDDDataModel::ComputeArrayAttrs, host, bname.address(), object.get(), unknown); break;
            case item_kind::collection: compute(&IDDDataModel::ComputeCollectionAttrs, host, bname.address(), object.get(), unknown); break;
            }
            break;
        case operation::var_type: compute(&IDDDataModel::ComputeVarType, host, bname.address(), object.get(), unknown); break;
        case operation::validity:
            if (op.kind == item_kind::variable) validity(&IDDDataModel::ComputeVarValidity, host, bname.address(), object.get());
            else validity(&IDDDataModel::ComputeMethodValidity, host, bname.address(), object.get());
            break;
        // The module has no edit displays and no write-as-one relations: every name is unknown.
        case operation::edit_display: compute(&IDDDataModel::ComputeEditDisplayAttrs, host, bname.address(), object.get(), true); break;
        case operation::write_as_one: compute(&IDDDataModel::ComputeWriteAsOneSpecifier, host, bname.address(), object.get(), true); break;
        case operation::method_body: {
            IUnknown* in = object.get();
            VARIANT_BOOL in_abort = VARIANT_FALSE;
            (void)host.data_model()->ExecuteMethodBody(&host.kernel(), &host.component_model(), bname.address(), &in, &in_abort);
            break;
        }
        }
    } catch (const platform::hresult_error&) {
        // A host call the reference host refused: the module's answer, not a fault.
    }
    // A method body may have changed values: the next input starts from the factory values.
    if (op.form == operation::method_body && !unknown) host.set_values(refhost::factory_data_set());
    return 0;
}
