// libFuzzer target: arbitrary text into the reference host's data set parser. Text it accepts is
// written back as a data set file's text and must parse again to the same names and values (the
// writer's promise); text it refuses must be refused with a data_set_error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "refhost/data_set.h"

namespace {

bool same_value(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) return false;
    switch (a.vt) {
    case VT_EMPTY: return true;
    case VT_I2: return a.iVal == b.iVal;
    case VT_I4: return a.lVal == b.lVal;
    case VT_R8: return std::memcmp(&a.dblVal, &b.dblVal, sizeof a.dblVal) == 0;
    case VT_BSTR: return SysStringLen(a.bstrVal) == SysStringLen(b.bstrVal) &&
                         std::memcmp(a.bstrVal, b.bstrVal, SysStringLen(a.bstrVal) * sizeof(OLECHAR)) == 0;
    default: return false;  // the parser makes no other type
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    refhost::data_set values;
    try {
        values = refhost::parse_data_set(text, "fuzz");
    } catch (const refhost::data_set_error&) {
        return 0;
    }
    const std::string written = refhost::write_data_set(values);
    const refhost::data_set again = refhost::parse_data_set(written, "written");
    bool same = again.size() == values.size();
    for (std::size_t i = 0; same && i < values.size(); ++i) {
        same = values.entries()[i].first == again.entries()[i].first &&
               same_value(values.entries()[i].second.get(), again.entries()[i].second.get());
    }
    if (!same) {
        std::cerr << "the written data set reads back differently:\n" << written;
        std::abort();
    }
    return 0;
}
