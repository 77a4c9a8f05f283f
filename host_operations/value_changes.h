// What a run changed in the values in force, and what a save of it writes into a data set file.
#pragma once

#include <string>
#include <vector>

#include "refhost/data_set.h"

namespace host_operations {

// Names whose value differs between two data sets (compared as their JSON forms), in the order of
// `after`, then the names that `after` lacks.
std::vector<std::string> changed_names(const refhost::data_set& before, const refhost::data_set& after);

// What a save writes: the file's values (the factory values for a new file) with the named values
// as `after` holds them (a name `after` lacks is removed). Values that --online and --set put in
// force for the run stay out of the file unless they are named.
refhost::data_set saved_values(const refhost::data_set* file_values, const std::vector<std::string>& written, const refhost::data_set& after);

}  // namespace host_operations
