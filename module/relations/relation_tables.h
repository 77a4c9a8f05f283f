// The device's unit and refresh relations by name, in registration order, with their item
// procedures. InitRelations registers the unit relations before the refresh relations.
#pragma once

#include "module/vocabulary/item_kind.h"

namespace qrv {

using unit_relation_entry = attributes_only_entry<IDDUnitRelation>;
using refresh_relation_entry = attributes_only_entry<IDDRefreshRelation>;

// Both announced in RelationList.
template <>
struct item_table<host::item_kind::unit_relation> {
    using row = unit_relation_entry;
    static constexpr announcement announced_in = announcement::relation_list;
    static std::span<const row> rows();
};
using unit_relation_kind = kind_description<host::item_kind::unit_relation>;
template <>
struct item_table<host::item_kind::refresh_relation> {
    using row = refresh_relation_entry;
    static constexpr announcement announced_in = announcement::relation_list;
    static std::span<const row> rows();
};
using refresh_relation_kind = kind_description<host::item_kind::refresh_relation>;

}  // namespace qrv
