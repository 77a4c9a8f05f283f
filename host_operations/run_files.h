// The files one run keeps: the data set it edits, the file of the simulated device and the capture
// it writes. They are checked together before anything is opened for writing, and the run's locks
// are taken together, so that no set of runs can wait for each other in a circle.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "refhost/data_set.h"

namespace host_operations {

// The files a run edits, locked together: the data set file (`dataset`, read once locked) and
// the device's file (`device_lock`, handed to the device's store). Either may be absent.
struct run_files {
    std::optional<refhost::data_set_file_edit> dataset;
    std::optional<platform::file_edit_lock> device_lock;
};

// Opens the files of one run before anything is sent or written. Refuses (usage_error) two of
// `dataset`, `device_file` and `capture` naming one file (a capture written over the data set, or
// two locks of one file, would lose data or wait for ever). Then locks the device file and, when
// the run saves into it (`edit_dataset`), the data set together (platform::file_edit_lock::
// acquire_all, telling `waiting` of a file another run holds), reads the data set and checks that
// it can be saved. A file that cannot be locked, read or saved is a usage_error naming it.
run_files open_run_files(const std::optional<std::string>& dataset, bool edit_dataset, const std::optional<std::string>& device_file,
                         const std::optional<std::string>& capture, const platform::lock_wait_notice& waiting = {});

}  // namespace host_operations
