// New host objects by the interface the module uses them through: new_host_object<IDDEnumValue>()
// creates the host's DDEnumValue class.
#pragma once

#include "host/host_model.h"
#include "module/util/host_call.h"

namespace qrv {

template <class Interface>
inline constexpr const CLSID* host_class_of = nullptr;

template <> inline constexpr const CLSID* host_class_of<IDDItemRef> = &CLSID_DDItemRef;
template <> inline constexpr const CLSID* host_class_of<IDDItemRefList> = &CLSID_DDItemRefList;
template <> inline constexpr const CLSID* host_class_of<IDDVariable> = &CLSID_DDVariable;
template <> inline constexpr const CLSID* host_class_of<IDDTypeSpec> = &CLSID_DDTypeSpec;
template <> inline constexpr const CLSID* host_class_of<IDDEnumValue> = &CLSID_DDEnumValue;
template <> inline constexpr const CLSID* host_class_of<IDDBitEnumValue> = &CLSID_DDBitEnumValue;
template <> inline constexpr const CLSID* host_class_of<IDDStatusClass> = &CLSID_DDStatusClass;
template <> inline constexpr const CLSID* host_class_of<IDDOutputClassList> = &CLSID_DDOutputClassList;
template <> inline constexpr const CLSID* host_class_of<IDDOutputClass> = &CLSID_DDOutputClass;
template <> inline constexpr const CLSID* host_class_of<IDDIndexValueList> = &CLSID_DDIndexValueList;
template <> inline constexpr const CLSID* host_class_of<IDDHartCommand> = &CLSID_DDHartCommand;
template <> inline constexpr const CLSID* host_class_of<IDDTransaction> = &CLSID_DDTransaction;
template <> inline constexpr const CLSID* host_class_of<IDDDataItemList> = &CLSID_DDDataItemList;
template <> inline constexpr const CLSID* host_class_of<IDDDataItem> = &CLSID_DDDataItem;
template <> inline constexpr const CLSID* host_class_of<IDDResponseCodeList> = &CLSID_DDResponseCodeList;
template <> inline constexpr const CLSID* host_class_of<IDDResponseCode> = &CLSID_DDResponseCode;
template <> inline constexpr const CLSID* host_class_of<IDDMenu> = &CLSID_DDMenu;
template <> inline constexpr const CLSID* host_class_of<IDDMenuItemList> = &CLSID_DDMenuItemList;
template <> inline constexpr const CLSID* host_class_of<IDDMenuItem> = &CLSID_DDMenuItem;
template <> inline constexpr const CLSID* host_class_of<IDDArray> = &CLSID_DDArray;
template <> inline constexpr const CLSID* host_class_of<IDDArrayElementList> = &CLSID_DDArrayElementList;
template <> inline constexpr const CLSID* host_class_of<IDDArrayElement> = &CLSID_DDArrayElement;
template <> inline constexpr const CLSID* host_class_of<IDDItemCollection> = &CLSID_DDItemCollection;
template <> inline constexpr const CLSID* host_class_of<IDDItemCollectionMemberList> = &CLSID_DDItemCollectionMemberList;
template <> inline constexpr const CLSID* host_class_of<IDDItemCollectionMember> = &CLSID_DDItemCollectionMember;
template <> inline constexpr const CLSID* host_class_of<IDDUnitRelation> = &CLSID_DDUnitRelation;
template <> inline constexpr const CLSID* host_class_of<IDDRefreshRelation> = &CLSID_DDRefreshRelation;
template <> inline constexpr const CLSID* host_class_of<IDDItemRefSet> = &CLSID_DDItemRefSet;
template <> inline constexpr const CLSID* host_class_of<IDDMethod> = &CLSID_DDMethod;
template <> inline constexpr const CLSID* host_class_of<IDDByteString> = &CLSID_DDByteString;

// A new object of the host class behind Interface.
template <class Interface>
platform::com_ptr<Interface> new_host_object(const std::source_location& where = std::source_location::current()) {
    static_assert(host_class_of<Interface> != nullptr, "no host class is known for this interface");
    platform::com_ptr<Interface> object;
    check(CoCreateInstance(*host_class_of<Interface>, nullptr, CLSCTX_INPROC_SERVER, platform::iid_of<Interface>(),
                           object.put_void()),
          where);
    return checked(std::move(object), where);
}

}  // namespace qrv
