// Host-side variables: the exchange variables of host and module, and the single stored values of the data set.
#include "module/variables/variable_procedures.h"

namespace qrv::variables {

void __XDL__OnlineMode(variable&) {}

void __XDL__DynAvailTime(variable&) {}

void __XDL__StaticAvailTime(variable&) {}

void __XDL__RefreshOnConnect(variable&) {}

void __XDL__InterfaceVersion(variable&) {}

void __XDL__PatchRev(variable&) {}

void __XDL__abort_process(variable&) {}

void __XDL__INVOKEFUNCTIONID(variable&) {}

void __XDLsingleStorage_write_protect_offline(variable&) {}

void XDLsingleStorage__security_locking_OFFLINE(variable&) {}

void __XDL__XDLsingleStorage_loc_product_code(variable&) {}

void __XDL__XDLsingleStorage_local_firmware_version(variable&) {}

void __XDLsingleStorage_DeviceWasLockedBeforeDownload(variable&) {}

void __XDLsingleStorage_DownloadActive(variable&) {}

void __XDLsingleStorage_DTMWasLockedBeforeDownload(variable&) {}

}  // namespace qrv::variables
