// The attributes a method has: a label or none, and the method class with flag 8.
#pragma once

#include <optional>

#include "module/util/static_text.h"
#include "module/vocabulary/call_context.h"

namespace qrv {

struct method_definition {
    std::optional<text> label;  // none: the host's label stays
};

// SetLabel where the method has a label, the 11 class flags false, then flag 8 true.
void fill_method(const call_context& context, IDDMethod* obj, const method_definition& definition);

}  // namespace qrv
