// Windows libraries carry real version, string and icon resources; reading them from the file is
// not built yet.
#include "../hresult_error.h"
#include "../module_resources.h"

namespace platform {

std::map<std::string, std::string> read_module_resources(const std::string& file) {
    throw hresult_error(E_NOTIMPL, "reading the resources of " + file);
}

}  // namespace platform
