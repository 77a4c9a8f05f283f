// libFuzzer target: values of any VARIANT type in the data set that the module's rules read. Each
// input starts from the factory values and sets a few registered variables to values it picks
// (empty, null, integers of every width, single and double floats from any bit pattern, so NaN
// and infinities too, Booleans, currency, dates, texts of any UTF-16 units), then computes a few
// registered items (variables and their validity, commands, menus, unit and refresh relations)
// through the reference host. A refused host call or a failure the module reports is an answer
// (platform::hresult_error); a crash, undefined behaviour, a leak or another exception is a finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/session_fixture.h"

namespace {

using host::item_kind;

const std::vector<refhost::registered_item>& registered(item_kind kind) {
    static std::vector<refhost::registered_item> items[16];
    auto& list = items[static_cast<int>(host::code_of(kind)) & 15];
    if (list.empty()) list = fuzz::shared_session().items(kind);
    return list;
}

template <class T>
T bits(FuzzedDataProvider& input) {
    T value;
    const auto raw = input.ConsumeIntegral<std::uint64_t>();
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

platform::variant value_of(FuzzedDataProvider& input) {
    platform::variant value;
    VARIANT& v = *value.put();
    const VARTYPE types[] = {VT_EMPTY, VT_NULL, VT_I1,  VT_UI1, VT_I2, VT_UI2, VT_I4,   VT_UI4, VT_I8,
                             VT_UI8,   VT_INT,  VT_UINT, VT_R4, VT_R8, VT_BOOL, VT_CY, VT_DATE, VT_BSTR};
    v.vt = input.PickValueInArray(types);
    switch (v.vt) {
    case VT_I1: v.cVal = bits<CHAR>(input); break;
    case VT_UI1: v.bVal = bits<BYTE>(input); break;
    case VT_I2: v.iVal = bits<SHORT>(input); break;
    case VT_UI2: v.uiVal = bits<USHORT>(input); break;
    case VT_I4: v.lVal = bits<LONG>(input); break;
    case VT_UI4: v.ulVal = bits<ULONG>(input); break;
    case VT_I8: v.llVal = bits<LONGLONG>(input); break;
    case VT_UI8: v.ullVal = bits<ULONGLONG>(input); break;
    case VT_INT: v.intVal = bits<INT>(input); break;
    case VT_UINT: v.uintVal = bits<UINT>(input); break;
    case VT_R4: v.fltVal = bits<FLOAT>(input); break;
    case VT_R8: v.dblVal = bits<DOUBLE>(input); break;
    case VT_BOOL: v.boolVal = bits<VARIANT_BOOL>(input); break;
    case VT_CY: v.cyVal.int64 = bits<LONGLONG>(input); break;
    case VT_DATE: v.date = bits<DOUBLE>(input); break;
    case VT_BSTR: {
        const std::string bytes = input.ConsumeRandomLengthString(80);
        std::u16string units;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
        v.bstrVal = SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
        break;
    }
    default: break;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    refhost::session& host = fuzz::shared_session();
    static const refhost::data_set factory = refhost::factory_data_set();
    FuzzedDataProvider input(data, size);

    refhost::data_set values = factory;
    const auto& variables = registered(item_kind::variable);
    for (int n = input.ConsumeIntegralInRange(1, 4); n > 0 && input.remaining_bytes() > 0; --n) {
        const auto& name = variables[input.ConsumeIntegralInRange<std::size_t>(0, variables.size() - 1)].name;
        values.set(name, value_of(input));
    }
    host.set_values(std::move(values));

    const item_kind kinds[] = {item_kind::variable, item_kind::command, item_kind::menu, item_kind::unit_relation,
                               item_kind::refresh_relation};
    for (int n = input.ConsumeIntegralInRange(1, 4); n > 0 && input.remaining_bytes() > 0; --n) {
        const auto& items = registered(input.PickValueInArray(kinds));
        if (items.empty()) continue;
        refhost::item_object& item = *items[input.ConsumeIntegralInRange<std::size_t>(0, items.size() - 1)].item;
        try {
            host.compute(item);
            if (item.kind() == item_kind::variable) (void)host.compute_validity(item);
        } catch (const platform::hresult_error&) {
            // The module's answer to a value it cannot take, or a host call it made refused.
        }
    }
    return 0;
}
