// Who the module and its device are: the constants that KernelInformation answers and that
// registration writes.
#pragma once

#include "host/host_model.h"
#include "platform/automation.h"
#include "platform/com.h"

namespace qrv::identity {

inline constexpr char module_name[] = "XDLKVS_H9ed40201";
inline constexpr olestring_view server_name = OLESTR("XDLKVS_H9ed40201.dll");
// The leading blank is part of the version text that hosts show.
inline constexpr olestring_view local_version = OLESTR(" 1.4.188.39");
inline constexpr olestring_view device_name = OLESTR("Calvex / QRV 410 / V1.1");
inline constexpr olestring_view device_description = OLESTR("Temperature (DIN Rail)");
inline constexpr olestring_view manufacturer_name = OLESTR("Korvanta");
// The module has no external help file.
inline constexpr olestring_view external_help_file = OLESTR("");

// The host's type library, through whose descriptions of IKernelInformation and IDDDataModel
// script clients call the two classes by name.
// It is language-neutral (locale 0).
inline constexpr platform::type_library_id host_type_library{LIBID_XDLHartTypes, XDLHartTypes_version_major,
                                                             XDLHartTypes_version_minor, 0};

inline constexpr int manufacturer_icon_id = 100;
inline constexpr int device_icon_id = 101;

// Sources named in the error info that failing calls leave behind.
inline constexpr olestring_view library_source = OLESTR("XDLKVS_H9ed40201");
inline constexpr olestring_view kernel_information_source = OLESTR("XDLKVS_H9ed40201.KernelInformation");
inline constexpr olestring_view data_model_source = OLESTR("XDLKVS_H9ed40201.DDDataModel");

}  // namespace qrv::identity
