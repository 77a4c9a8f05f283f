// Host-side variables: the exchange variables of host and module, and the single stored values of the data set.
#include "module/variables/shared_texts.h"
#include "module/variables/variable_procedures.h"

namespace qrv::variables {

namespace {

// The values 0 to 2 match the largest value given in __XDL__OnlineMode. Rows without a "|de|" part
// have one text for all languages.
constexpr enum_entry online_modes[] = {
    {0, "Offline"_t},
    {1, "Online"_t},
    {2, "Online Synchronous|de|Online (synchron)"_t},
};

// Shared by the dynamic and the static intervals, where the value 0 switches the timed refresh
// off.
constexpr text no_refresh = "No Refresh|de|keine Aktualisierung"_t;

// Refresh intervals in seconds.
constexpr enum_entry dynamic_refresh_times[] = {
    {0, no_refresh},
    {5, "after 5 sec|de|nach 5 Sek."_t},
    {10, "after 10 sec|de|nach 10 Sek."_t},
    {20, "after 20 sec|de|nach 20 Sek."_t},
    {30, "after 30 sec|de|nach 30 Sek."_t},
    {60, "after 60 sec|de|nach 60 Sek."_t},
};

// Also in seconds although the texts speak of minutes: 2 min is 120 and 60 min is 3600. The last
// value is repeated as the largest value in __XDL__StaticAvailTime.
constexpr enum_entry static_refresh_times[] = {
    {0, no_refresh},
    {120, "after 2 min|de|nach 2 Min."_t},
    {300, "after 5 min|de|nach 5 Min."_t},
    {600, "after 10 min|de|nach 10 Min."_t},
    {1200, "after 20 min|de|nach 20 Min."_t},
    {1800, "after 30 min|de|nach 30 Min."_t},
    {3600, "after 60 min|de|nach 60 Min."_t},
};

// Refreshing comes first; this "No Refresh" text ends in a blank, unlike the refresh times'.
constexpr enum_entry refresh_on_connect_choices[] = {
    {1, "Refresh Data Set|de|Datensatz Aktualisieren"_t},
    {0, "No Refresh|de|keine Aktualisierung "_t},
};

// The code 252 for an unknown interface is listed first, so the rows are not ascending and the
// last row does not give the largest value.
constexpr enum_entry interface_versions[] = {
    {252, "unknown"_t},
    {0, "PACTware IDL"_t},
    {1, "FDT 1.2"_t},
};

// There is a single revision with the value 0, which is why __XDL__PatchRev has a largest value of
// 0.
constexpr enum_entry patch_revisions[] = {{0, "P1"_t}};

// The reasons the upload and download framing stops for; the host shows the text of the reason.
constexpr enum_entry abort_reasons[] = {
    {0, "Continue"_t},
    {1, "Download aborted, selected value in parameter \"Device specification\" does not fit to the connected device"
        "|de|Das Schreiben an das Gerät wurde abgebrochen, die Einstellung im Parameter \"Geräteausprägung\" passt "
        "nicht zum angeschlossenen Gerät."_t},
    {2, "Download aborted, device is locked."_t},
    {3, "Download aborted, device has activated the WHG- overfill protection."
        "|de|Das Schreiben an das Gerät wurde abgebrochen, im Gerät ist die Überfüllsicherung (WHG- Mode) "
        "aktiviert."_t},
    {4, "pre_download is not in online mode"_t},
    {5, "Download aborted, a wrong device is connected."
        "|de|Das Schreiben an das Gerät wurde abgebrochen, es ist ein falsches Gerät angeschlossen."_t},
};

// Picks the entries that the offline write protection copies from write_protect_code; other codes
// of that table are left out.
constexpr LONG write_protect_values[] = {0, 1};

// The flags the download framing keeps between its steps.
void download_flag(variable& v, text label) {
    // The label is the only thing that differs between the three flags, so it comes in as a
    // parameter.
    v.label(label);
    v.class_flags({cls::local});
    v.handling(access::read_write);
    // A plain number without entries: the flag has no texts for its states and shows as a number.
    v.unsigned_integer(1);
}

}  // namespace

void __XDL__OnlineMode(variable& v) {
    v.label("Online Mode|de|Online Modus"_t);
    v.class_flags({cls::local});
    v.enumerated(1, {.largest_value = 2, .entries = online_modes});
}

void __XDL__DynAvailTime(variable& v) {
    v.label("Dynamic Parameter Refresh|de|Aktualisierung dynamischer Parameter"_t);
    v.help("timer interval for refresh of dynamic parameters|de|Zeitintervall für die Aktualisierung dynamischer "
           "Parameter"_t);
    v.class_flags({cls::local});
    // The limit of 60 would fit into one byte; the size of 2 matches the static interval, whose
    // values need it.
    v.enumerated(2, {.largest_value = 60, .entries = dynamic_refresh_times});
}

void __XDL__StaticAvailTime(variable& v) {
    v.label("Static Parameter Refresh|de|Aktualisierung statischer Parameter"_t);
    v.help("timer interval for refresh of static parameters|de|Zeitintervall für die Aktualisierung statischer "
           "Parameter"_t);
    v.class_flags({cls::local});
    // The size has to be 2, since 300 and all longer intervals exceed 255.
    v.enumerated(2, {.largest_value = 3600, .entries = static_refresh_times});
}

// Chooses whether connecting reloads data that an earlier session already read. With 0, such data
// changes only when one of the two refresh intervals runs out.
void __XDL__RefreshOnConnect(variable& v) {
    v.label("Refresh on Connect|de|Aktualisierung beim Verbindungsaufbau"_t);
    v.help("Sets the behavior for the connect.\r\n"
           "If refresh is switched off, data that was loaded from the device in a previous session is not loaded from "
           "the device again. Update of the data is then dependend only from the refresh intervalls.\r\n"
           "If refresh is switched on, all data will be loaded from the device."
           "|de|Legt das Verhalten beim Verbindungsaufbau fest.\r\n"
           "Ist die Aktualisierung ausgeschaltet, werden Daten, die in einer früheren Sitzung aus dem Gerät geladen "
           "wurden, nicht erneut aus dem Gerät geladen. Die Daten werden dann nur in den Aktualisierungsintervallen "
           "aktualisiert.\r\n"
           "Ist die Aktualisierung eingeschaltet, werden alle Daten aus dem Gerät geladen."_t);
    v.class_flags({cls::local});
    // The largest value is 1 although the last row is 0, because the rows are in order of choice
    // and not of value.
    v.enumerated(1, {.largest_value = 1, .entries = refresh_on_connect_choices});
}

void __XDL__InterfaceVersion(variable& v) {
    v.label("Interface Version"_t);
    v.class_flags({cls::local});
    // 252 comes from the first row of the table and still fits into one byte.
    v.enumerated(1, {.largest_value = 252, .entries = interface_versions});
}

void __XDL__PatchRev(variable& v) {
    v.label("Patch Rev."_t);
    v.class_flags({cls::local});
    v.handling(access::read_only);
    v.enumerated(1, {.largest_value = 0, .entries = patch_revisions});
}

// Carries the reason from the framing to the host. 0 lets the transfer go on and 1 to 5 each name
// a cause for stopping; a new reason needs its row and a higher largest value.
void __XDL__abort_process(variable& v) {
    v.label("abort"_t);
    v.class_flags({cls::local});
    v.enumerated(1, {.largest_value = 5, .entries = abort_reasons});
}

// Uses its own name as the label. It is a signed one-byte number, so it can hold -128 to 127.
void __XDL__INVOKEFUNCTIONID(variable& v) {
    v.label("__XDL__INVOKEFUNCTIONID"_t);
    v.class_flags({cls::local});
    v.handling(access::read_write);
    v.integer(1);
}

void __XDLsingleStorage_write_protect_offline(variable& v) {
    v.label(write_protect_label);
    v.help(write_protect_help);
    v.class_flags({cls::local});
    v.handling(access::read_only);
    v.enumerated(1, 1);
    // The texts come from write_protect_code and are not written out again, so both variables show
    // the same wording for 0 and 1. The largest value set just before has to match the highest
    // copied code.
    v.copied_entries(var::write_protect_code, write_protect_values);
}

// Host-side copy of the release code. The label, size, formats and limits equal those of
// security_locking, so a code accepted here is also in range for the device.
void XDLsingleStorage__security_locking_OFFLINE(variable& v) {
    v.label(security_locking_label);
    v.class_flags({cls::local});
    v.handling(access::read_write);
    v.unsigned_integer(2, {.display = "4d"_t, .edit = "4d"_t, .min = i2(0), .max = i2(9990)});
    // Only the host-side copy has an action after editing; security_locking itself has none.
    v.post_edit_actions({method::post_edit_security_locking_OFFLINE});
}

void __XDL__XDLsingleStorage_loc_product_code(variable& v) {
    v.label(device_release_label);
    v.help(device_release_help);
    v.class_flags({cls::local});
    v.handling(access::read_only);
    // Holds the release as up to eight characters, while product_code delivers it as a floating
    // value, so a conversion lies between the two.
    v.ascii(8);
}

void __XDL__XDLsingleStorage_local_firmware_version(variable& v) {
    v.label(firmware_version_label);
    v.class_flags({cls::local});
    v.handling(access::read_only);
    // Text form of the firmware version, for which software_version holds an integer.
    v.ascii(8);
}

// This flag and the two below differ only in name; size, class and access come from download_flag.
void __XDLsingleStorage_DeviceWasLockedBeforeDownload(variable& v) { download_flag(v, "DeviceWasLockedBeforeDownload"_t); }

void __XDLsingleStorage_DownloadActive(variable& v) { download_flag(v, "DownloadActive"_t); }

void __XDLsingleStorage_DTMWasLockedBeforeDownload(variable& v) { download_flag(v, "DTMWasLockedBeforeDownload"_t); }

}  // namespace qrv::variables
