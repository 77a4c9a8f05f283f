// What DllRegisterServer writes to the class registration database, and what
// DllUnregisterServer removes: the type library, both classes, their programmatic identifiers
// and their default interfaces.
#pragma once

#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/registration_store.h"

namespace qrv {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string format_guid(const GUID& guid);

std::vector<platform::registration_edit> registration_edits(const std::string& library_file);
// Removes exactly the keys that registration_edits writes.
std::vector<platform::registration_edit> unregistration_edits();

}  // namespace qrv
