// Checking and locking the files of one run together.
#include "host_operations/run_files.h"

#include "host_operations/errors.h"

namespace host_operations {
namespace {

// A file named on the command line, by the option that names it.
struct named_file {
    std::string option;  // "--dataset"
    std::optional<std::string> path;
};

// Compares each pair once and skips files that were not given. The test is platform::same_file on
// the two paths, and the message quotes the second.
void require_distinct_files(const std::vector<named_file>& files) {
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (files[i].path && files[j].path && platform::same_file(*files[i].path, *files[j].path))
                throw usage_error(files[i].option + " and " + files[j].option + " name the same file (" + *files[j].path +
                                  "); each file of a run must be a file of its own");
}

run_files lock_run_files(const std::optional<std::string>& dataset, const std::optional<std::string>& device_file,
                         const platform::lock_wait_notice& waiting) {
    // The order matters: the locks are handed out below by position, data set first, then device
    // file.
    std::vector<std::string> paths;
    if (dataset) {
        if (dataset->empty()) throw usage_error("no data set file given");
        paths.push_back(*dataset);
    }
    if (device_file) {
        if (device_file->empty()) throw usage_error("no device file given");
        paths.push_back(*device_file);
    }
    std::vector<platform::file_edit_lock> locks;
    try {
        locks = platform::file_edit_lock::acquire_all(paths, waiting);
    } catch (const platform::file_error& failure) {
        // Turned into a usage_error, so callers meet one kind of refusal for all the files.
        throw usage_error(failure.what());
    }
    run_files files;
    // Advances only when a data set took its lock. With a device file alone it stays 0, and the
    // device gets the first lock.
    std::size_t next = 0;
    if (dataset) {
        try {
            // The lock moves into the edit object, which then holds it for as long as the file is
            // being edited.
            files.dataset.emplace(*dataset, std::move(locks[next++]));
        } catch (const refhost::data_set_error& failure) {
            throw usage_error(failure.what());
        }
    }
    if (device_file) files.device_lock.emplace(std::move(locks[next]));
    return files;
}

}  // namespace

run_files open_run_files(const std::optional<std::string>& dataset, bool edit_dataset, const std::optional<std::string>& device_file,
                         const std::optional<std::string>& capture, const platform::lock_wait_notice& waiting) {
    // Runs before any lock is taken and includes a data set that is only read, so a capture cannot
    // overwrite that one either.
    require_distinct_files({{"--dataset", dataset}, {"--device", device_file}, {"--pcap", capture}});
    // A data set that is not edited is passed as absent: it is neither locked nor opened here, and
    // `dataset` in the result stays empty.
    run_files files = lock_run_files(edit_dataset ? dataset : std::nullopt, device_file, waiting);
    if (files.dataset) {
        try {
            // Asked now, while a refusal costs nothing, and not after the device has been worked
            // on.
            files.dataset->check_savable();
        } catch (const refhost::data_set_error& failure) {
            throw usage_error(failure.what());
        }
    }
    return files;
}

}  // namespace host_operations
