// qrv410 download: a data set written into the device as a host downloads it. Online for the run
// only, __XDL__init_download, the variables of download_variables that are valid, writable and
// carried by a write request written with the fewest write requests, __XDL__post_download (also
// when the writes stopped, so that a device unlocked for the download is locked again), the written
// values read back, and the data set file saved with what the methods changed only when all of it
// completed.
#include <memory>

#include "tools/qrv410/commands.h"
#include "tools/qrv410/online_options.h"
#include "host_operations/transfers.h"

namespace qrv410 {

command_run declare_download(CLI::App& command, const common_options& common, const typed_words&) {
    auto to_other_device = std::make_shared<bool>(false);
    command.add_flag("--to-other-device", *to_other_device,
                     "Download a data set that upload made from another device (another manufacturer, device type or device id)");
    return declare_transfer(command, common,
                            {.operation = "download",
                             .title = "Download",
                             .transfer = [to_other_device](online_run& run) { return download(run, *to_other_device); },
                             .before_sending = check_values_to_send,
                             .needs_data_set = true,
                             .calls_counted = "the methods', the writes' and the read-back's calls",
                             .footer = "Runs online (__XDL__OnlineMode 1 for this run only, never saved) against the device (the simulated\n"
                                       "one, or the one --hart-ip or --serial reaches):\n"
                                       "__XDL__abort_process := 0, __XDL__init_download, the variables of download_variables that are\n"
                                       "valid, writable and carried by a write command written with the fewest write commands (the others\n"
                                       "listed as skipped), __XDL__post_download (also after a refused write, so that a device unlocked for\n"
                                       "the download is locked again; not for a device of another type, which gets no write), and the\n"
                                       "written values read back. A download of a freshly uploaded data set locks an unlocked device with\n"
                                       "code 0: set XDLsingleStorage__security_locking_OFFLINE first (583 leaves it unlocked). With\n"
                                       "--dataset FILE what the methods changed is saved into FILE only when the download completed; a\n"
                                       "failure half-way leaves FILE as it was and names the variable and command (exit 1).\n"
                                       "--dataset FILE is required. A data set that upload made records its device (manufacturer, device\n"
                                       "type, device id): the device is identified with command 0 first, and a device of another identity\n"
                                       "gets nothing (exit 1) unless --to-other-device; a data set made offline goes in after a note.\n\n"});
}

}  // namespace qrv410
