// The device's unit and refresh relations by name, in registration order, with their item
// procedures. InitRelations registers the unit relations before the refresh relations.
#pragma once

#include "module/frame/item_kind.h"

namespace qrv {

using unit_relation_entry = attributes_only_entry<IDDUnitRelation>;
using refresh_relation_entry = attributes_only_entry<IDDRefreshRelation>;

// Both announced in RelationList.
struct unit_relation_kind
    : item_kind_traits<unit_relation_entry, IDDUnitRelation, host::item_kind::unit_relation, CLSID_DDUnitRelation, announcement::relation_list> {
    static std::span<const row> rows();
};
struct refresh_relation_kind
    : item_kind_traits<refresh_relation_entry, IDDRefreshRelation, host::item_kind::refresh_relation, CLSID_DDRefreshRelation, announcement::relation_list> {
    static std::span<const row> rows();
};

}  // namespace qrv
