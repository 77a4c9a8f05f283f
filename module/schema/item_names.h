// The module's schema: the names of the device's items as typed constants, made from the item
// lists. A procedure names another item as var::sensor_type or method::reset_measured_unit, so
// that a misspelt name does not compile and a name of the wrong kind cannot be passed where
// another kind is expected; a command's name carries its number (command::read_pv.number is 1).
#pragma once

#include "host/contract_codes.h"
#include "module/schema/command_list.h"
#include "module/schema/method_list.h"
#include "module/schema/array_list.h"
#include "module/schema/collection_list.h"
#include "module/schema/menu_list.h"
#include "module/schema/relation_list.h"
#include "module/util/static_text.h"
#include "module/schema/variable_list.h"

namespace qrv {

// The name of an item of one kind.
template <host::item_kind Kind>
struct item_name {
    static constexpr host::item_kind kind = Kind;
    text name;
};

using variable_name = item_name<host::item_kind::variable>;
struct command_name : item_name<host::item_kind::command> {
    SHORT number;
};
using menu_name = item_name<host::item_kind::menu>;
using method_name = item_name<host::item_kind::method>;
using array_name = item_name<host::item_kind::array>;
using collection_name = item_name<host::item_kind::collection>;
using unit_relation_name = item_name<host::item_kind::unit_relation>;
using refresh_relation_name = item_name<host::item_kind::refresh_relation>;

#define QRV_NAME_CONSTANT(type, name, ...) inline constexpr type name{text_of<#name>()};
#define QRV_VARIABLE_NAME(name, ...) QRV_NAME_CONSTANT(variable_name, name)
#define QRV_COMMAND_NAME(name, command_number) inline constexpr command_name name{{text_of<#name>()}, command_number};
#define QRV_MENU_NAME(name) QRV_NAME_CONSTANT(menu_name, name)
#define QRV_METHOD_NAME(name) QRV_NAME_CONSTANT(method_name, name)
#define QRV_ARRAY_NAME(name) QRV_NAME_CONSTANT(array_name, name)
#define QRV_COLLECTION_NAME(name) QRV_NAME_CONSTANT(collection_name, name)
#define QRV_UNIT_RELATION_NAME(name) QRV_NAME_CONSTANT(unit_relation_name, name)
#define QRV_REFRESH_RELATION_NAME(name) QRV_NAME_CONSTANT(refresh_relation_name, name)

namespace var { QRV_VARIABLES(QRV_VARIABLE_NAME) }
namespace command { QRV_COMMANDS(QRV_COMMAND_NAME) }
namespace menu { QRV_MENUS(QRV_MENU_NAME) }
namespace method { QRV_METHODS(QRV_METHOD_NAME) }
namespace array { QRV_ARRAYS(QRV_ARRAY_NAME) }
namespace collection { QRV_COLLECTIONS(QRV_COLLECTION_NAME) }
namespace relation {
QRV_UNIT_RELATIONS(QRV_UNIT_RELATION_NAME)
QRV_REFRESH_RELATIONS(QRV_REFRESH_RELATION_NAME)
}  // namespace relation

#undef QRV_VARIABLE_NAME
#undef QRV_COMMAND_NAME
#undef QRV_MENU_NAME
#undef QRV_METHOD_NAME
#undef QRV_ARRAY_NAME
#undef QRV_COLLECTION_NAME
#undef QRV_UNIT_RELATION_NAME
#undef QRV_REFRESH_RELATION_NAME
#undef QRV_NAME_CONSTANT

}  // namespace qrv
