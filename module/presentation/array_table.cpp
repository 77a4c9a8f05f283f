// The 4 arrays of the device, in registration order: one row per array, naming its attribute
// procedure.
#include "module/presentation/presentation_tables.h"

namespace qrv {
namespace {

constexpr array_entry arrays[] = {
    {.name = OLESTR("variable_array_val")},
    {.name = OLESTR("variable_array_unit")},
    {.name = OLESTR("dynamic_variables")},
    {.name = OLESTR("transmitter_variables")},
};

}  // namespace

std::span<const array_entry> array_kind::rows() { return arrays; }

}  // namespace qrv
