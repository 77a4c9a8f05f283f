// The host's transfers with the connected device, each over one online_run and each answering its
// report as data: upload, download, read and write. Each stops as operation_control asks (see its
// stop rule) and ends its run: the device kept, the data set file saved only when the transfer
// completed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host_operations/edit_check.h"
#include "host_operations/online_run.h"
#include "host_operations/transfer_report.h"
#include "host_operations/value_edit.h"

namespace host_operations {

// __XDL__abort_process := 0, __XDL__init_upload, the variables of upload_variables read with the
// fewest read requests (each variable's post-read actions after it), __XDL__post_upload; every
// variable read goes into the data set file, with the device's identity (identity_key).
transfer_report upload(online_run& run);

// Refuses (usage_error) a download that would stop on a value no request can carry, before any
// command goes out: the precheck of a download's online_run.
void check_values_to_send(presenter& view);

// __XDL__init_download, the variables of download_variables that are valid, writable and carried
// by a write request written with the fewest write requests, __XDL__post_download (also when the
// writes stopped, so that a device unlocked for the download is locked again), the written values
// read back; the data set file takes what the methods changed. A data set that upload made
// records its device's identity: into a device of another identity (command 0, sent first) it is
// refused before anything is written, unless `to_other_device`; a data set without one goes in
// unchecked, and the report says so.
transfer_report download(online_run& run, bool to_other_device = false);

// The variables `names` (registered ones: see check_readable) read from the device, command 0
// first; nothing is saved.
transfer_report read_values(online_run& run, const std::vector<std::string>& names);
// Refuses (usage_error) a name that is no variable: the precheck of a read.
void check_readable(device_host& host, const std::vector<std::string>& names);

// The variables the menu tree `menu` shows, and the values behind each (values_behind: validity,
// limits, units), read from the device with the fewest requests, command 0 first, so that the
// tree built then shows the device's values; nothing is saved.
transfer_report read_menu_values(online_run& run, const std::string& menu);

// Refuses (usage_error) what no write to the device can be, before anything is sent: the host's own
// online mode, a name that is no variable, a variable read-only for the values in force (the
// device's write protection is left to the device, which refuses with its response), a variable
// that no write command carries. The precheck of a write.
void check_write_target(presenter& view, const std::string& name);

// The variable's value and the values behind it (values_behind: its validity, limits, unit) read
// from the device, with the other values the write request carries; then the typed value checked
// against them as set checks it (a refusal is a usage_error, thrown once the connection ended),
// written, and the refresh relations followed; nothing is saved. `edit` is the edit's outcome,
// its old values the device's, when the write completed.
struct write_result {
    transfer_report report;
    std::optional<edit_outcome> edit;
};
write_result write_value(online_run& run, const std::string& name, const std::string& typed);

// What a written value means for the runs after it: a polling address other than 0 takes the device
// out of point-to-point mode (its loop current fixed), and later runs find it only by that address.
// Nothing for other writes.
std::optional<std::string> consequence_of_write(const std::string& name, const edit_outcome& written);

}  // namespace host_operations
