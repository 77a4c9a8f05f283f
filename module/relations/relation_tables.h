// The device's unit and refresh relations by name, in registration order, with their item
// procedures. InitRelations registers the unit relations before the refresh relations.
#pragma once

#include "module/frame/item_kind.h"

namespace qrv {

// A procedure still null leaves the object as the host holds it.
struct unit_relation_entry {
    olestring_view name;
    item_procedure<IDDUnitRelation> attributes = nullptr;
};
struct refresh_relation_entry {
    olestring_view name;
    item_procedure<IDDRefreshRelation> attributes = nullptr;
};

// Both announced in RelationList.
struct unit_relation_kind {
    using row = unit_relation_entry;
    using item = IDDUnitRelation;
    static constexpr host::item_kind code = host::item_kind::unit_relation;
    static constexpr const CLSID& host_class = CLSID_DDUnitRelation;
    static constexpr announcement announced_in = announcement::relation_list;
    static std::span<const row> rows();
};
struct refresh_relation_kind {
    using row = refresh_relation_entry;
    using item = IDDRefreshRelation;
    static constexpr host::item_kind code = host::item_kind::refresh_relation;
    static constexpr const CLSID& host_class = CLSID_DDRefreshRelation;
    static constexpr announcement announced_in = announcement::relation_list;
    static std::span<const row> rows();
};

}  // namespace qrv
