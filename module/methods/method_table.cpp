// The 15 methods of the device, in registration order: one row per method, naming its
// attribute procedure, validity procedure and body.
#include "module/methods/method_table.h"

#include "module/schema/item_names.h"

namespace qrv {
namespace {

#define QRV_METHOD_ROW(item) {.name = method::item.name},
constexpr method_entry methods[] = {QRV_METHODS(QRV_METHOD_ROW)};
#undef QRV_METHOD_ROW

}  // namespace

std::span<const method_entry> item_table<host::item_kind::method>::rows() { return methods; }

}  // namespace qrv
