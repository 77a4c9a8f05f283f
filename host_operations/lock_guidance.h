// What a person is told when the device's lock refuses something: how to release the lock. The
// device refuses writes with response 7 while security_locking holds another code than the
// release code; the module shows variables read-only while the write protection in force is set.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "refhost/method_run.h"
#include "host_operations/presenter.h"

namespace host_operations {

// "the device is locked: release it with qrv410 write security_locking 583 --online 1 (the
// release code) and the device options of this run".
std::string lock_release_text();

// Whether a response code is the device's lock refusal ("In write protect mode").
bool is_lock_refusal(int response_code) noexcept;

// Why `name` cannot be edited when its being read-only is the lock's doing (the module would let
// it be written were the write protection in force clear): "the device is locked (write_protect
// 1): release it ..."; nothing when it is not read-only or read-only for another reason.
std::optional<std::string> locked_variable_text(presenter& view, const std::string& name);

// The release text when a reply among `exchanges` was the lock's refusal ("command 145 refused:
// ..."); nothing otherwise.
std::optional<std::string> lock_refusal_text(presenter& view, std::span<const refhost::exchange_record> exchanges);

}  // namespace host_operations
