// qrv410 upload: the device's configuration read into the data set as a host uploads it. Online
// for the run only, __XDL__init_upload, the variables of upload_variables read with the fewest read
// requests (each variable's post-read actions after it), __XDL__post_upload, and the data set file
// saved only when all of it completed.
#include "tools/qrv410/commands.h"
#include "tools/qrv410/online_options.h"
#include "host_operations/transfers.h"

namespace qrv410 {

command_run declare_upload(CLI::App& command, const common_options& common, const typed_words&) {
    return declare_transfer(command, common,
                            {.operation = "upload",
                             .title = "Upload",
                             .transfer = upload,
                             .before_sending = nullptr,
                             .calls_counted = "the methods', the reads' and the post-read actions' calls",
                             .footer = "Runs online (__XDL__OnlineMode 1 for this run only, never saved) against the device (the simulated\n"
                                       "one, or the one --hart-ip or --serial reaches):\n"
                                       "__XDL__abort_process := 0, __XDL__init_upload, the variables of upload_variables read with\n"
                                       "the fewest read commands (each variable's post-read actions after it), __XDL__post_upload.\n"
                                       "With --dataset FILE the values are saved into FILE only when the upload completed; a failure\n"
                                       "half-way leaves FILE as it was and names the variable and command (exit 1).\n\n"});
}

}  // namespace qrv410
