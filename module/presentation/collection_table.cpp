// The 3 collections of the device, in registration order: one row per collection, naming its attribute
// procedure.
#include "module/presentation/presentation_tables.h"

namespace qrv {
namespace {

constexpr collection_entry collections[] = {
    {.name = OLESTR("DTMData")},
    {.name = OLESTR("pv")},
    {.name = OLESTR("sv")},
};

}  // namespace

std::span<const collection_entry> collection_kind::rows() { return collections; }

}  // namespace qrv
