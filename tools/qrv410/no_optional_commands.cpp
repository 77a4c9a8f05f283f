// A build without the commands that need libraries its system lacks (qrv410 frame needs the web
// server library that Debian packages for Linux).
#include "tools/qrv410/commands.h"

namespace qrv410 {

std::span<const command_spec> optional_commands() { return {}; }

}  // namespace qrv410
