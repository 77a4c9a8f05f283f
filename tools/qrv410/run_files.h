// The files one run keeps: the data set it edits, the file of the simulated device and the capture
// it writes. They are checked together before anything is opened for writing, and the run's locks
// are taken together, so that no set of runs can wait for each other in a circle.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "refhost/data_set.h"

namespace qrv410 {

// A file named on the command line, by the option that names it.
struct named_file {
    std::string option;  // "--dataset"
    std::optional<std::string> path;
};

// Refuses (usage_error) a run in which two options name one file: a data set read and a capture
// written over it, or two files a run locks, would lose data or wait for itself.
void require_distinct_files(const std::vector<named_file>& files);

// The files a run edits, locked together: the data set file (`dataset`, read once locked) and
// the device's file (`device_lock`, handed to the device's store). Either may be absent.
struct run_files {
    std::optional<refhost::data_set_file_edit> dataset;
    std::optional<platform::file_edit_lock> device_lock;
};
// Locks `dataset` and `device_file` together (platform::file_edit_lock::acquire_all) and reads
// the data set. A file that cannot be locked or read is a usage_error naming it.
run_files lock_run_files(const std::optional<std::string>& dataset, const std::optional<std::string>& device_file);

}  // namespace qrv410
