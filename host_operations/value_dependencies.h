// The values an item's display and checks depend on, found as a host finds them: by recording
// which variables' values the module reads while the host computes the item, and the unit
// variable that a unit relation names for it. Online operations read these from the device
// before they check a value or report one, so that rules, limits and units follow the device.
#pragma once

#include <string>
#include <vector>

#include "host_operations/device_transfers.h"
#include "host_operations/operation_control.h"
#include "host_operations/presenter.h"

namespace host_operations {

// Which values behind a variable: those of everything shown about it, or all but those its
// handling alone depends on (a write leaves the device's write protection to the device).
enum class behind { display_and_handling, checks_of_a_write };

// `name` first, then the variables whose values the module reads while computing its attributes
// and validity for the values in force, then its unit variable; each once.
std::vector<std::string> values_behind(presenter& view, const std::string& name, behind which = behind::display_and_handling);

// Reads `wanted` from the device with the fewest requests (read_from_device), then what the values
// just read make `more` name besides (the values behind an item depend on the values in force:
// a condition may read other operands once a value changed), until nothing new is named. Each
// variable is asked for once; the result is one read of them all.
using names_for = std::function<std::vector<std::string>()>;
device_read read_with_values_behind(presenter& view, const std::vector<std::string>& wanted, const names_for& more,
                                    const operation_control& control);

}  // namespace host_operations
