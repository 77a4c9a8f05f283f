// New host objects by the interface the module uses them through: new_host_object<IDDEnumValue>()
// creates the host's DDEnumValue class.
#pragma once

#include "host/host_model.h"
#include "module/util/host_objects.h"

namespace qrv {

// The host class behind each interface the module creates objects through; an interface
// without one does not compile.
template <class Interface>
struct host_class;

#define QRV_HOST_CLASS(iface, clsid) \
    template <>                       \
    struct host_class<iface> {        \
        static constexpr const CLSID& id = clsid; \
    };
QRV_HOST_CLASS(IDDItemRef, CLSID_DDItemRef)
QRV_HOST_CLASS(IDDItemRefList, CLSID_DDItemRefList)
QRV_HOST_CLASS(IDDVariable, CLSID_DDVariable)
QRV_HOST_CLASS(IDDTypeSpec, CLSID_DDTypeSpec)
QRV_HOST_CLASS(IDDEnumValue, CLSID_DDEnumValue)
QRV_HOST_CLASS(IDDBitEnumValue, CLSID_DDBitEnumValue)
QRV_HOST_CLASS(IDDStatusClass, CLSID_DDStatusClass)
QRV_HOST_CLASS(IDDOutputClassList, CLSID_DDOutputClassList)
QRV_HOST_CLASS(IDDOutputClass, CLSID_DDOutputClass)
QRV_HOST_CLASS(IDDIndexValueList, CLSID_DDIndexValueList)
QRV_HOST_CLASS(IDDHartCommand, CLSID_DDHartCommand)
QRV_HOST_CLASS(IDDTransaction, CLSID_DDTransaction)
QRV_HOST_CLASS(IDDDataItemList, CLSID_DDDataItemList)
QRV_HOST_CLASS(IDDDataItem, CLSID_DDDataItem)
QRV_HOST_CLASS(IDDResponseCodeList, CLSID_DDResponseCodeList)
QRV_HOST_CLASS(IDDResponseCode, CLSID_DDResponseCode)
QRV_HOST_CLASS(IDDMenu, CLSID_DDMenu)
QRV_HOST_CLASS(IDDMenuItemList, CLSID_DDMenuItemList)
QRV_HOST_CLASS(IDDMenuItem, CLSID_DDMenuItem)
QRV_HOST_CLASS(IDDArray, CLSID_DDArray)
QRV_HOST_CLASS(IDDArrayElementList, CLSID_DDArrayElementList)
QRV_HOST_CLASS(IDDArrayElement, CLSID_DDArrayElement)
QRV_HOST_CLASS(IDDItemCollection, CLSID_DDItemCollection)
QRV_HOST_CLASS(IDDItemCollectionMemberList, CLSID_DDItemCollectionMemberList)
QRV_HOST_CLASS(IDDItemCollectionMember, CLSID_DDItemCollectionMember)
QRV_HOST_CLASS(IDDUnitRelation, CLSID_DDUnitRelation)
QRV_HOST_CLASS(IDDRefreshRelation, CLSID_DDRefreshRelation)
QRV_HOST_CLASS(IDDItemRefSet, CLSID_DDItemRefSet)
QRV_HOST_CLASS(IDDMethod, CLSID_DDMethod)
QRV_HOST_CLASS(IDDByteString, CLSID_DDByteString)
#undef QRV_HOST_CLASS

// A new object of the host class behind Interface; never null.
template <class Interface>
platform::com_ptr<Interface> new_host_object(platform::call_site where = "CoCreateInstance") {
    return create_host_object<Interface>(host_class<Interface>::id, where);
}

}  // namespace qrv
