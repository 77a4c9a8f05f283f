// qrv410 json-codes (not listed in the help): writes the reference of the JSON's numeric codes and
// error kinds, which docs/json-codes.md holds, from the tables the tool names them by.
#include "tools/qrv410/commands.h"
#include "tools/qrv410/failure_json.h"

namespace qrv410 {

command_run declare_json_codes(CLI::App&, const common_options&, const typed_words&) {
    return [](std::ostream& out) { out << json_codes_reference(); };
}

}  // namespace qrv410
