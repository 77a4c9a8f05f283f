// The checks every dispatch makes before it calls a procedure, and the dispatch of method bodies.
#include "module/frame/dispatch.h"

#include "module/methods/method_table.h"
#include "platform/bstr.h"

namespace qrv {

void require_host(const call_context& context) {
    if (!context.kernel) platform::fail(E_POINTER, "null Kernel");
    if (!context.component_model) platform::fail(E_POINTER, "null ComponentModel");
}

void require_item_object(const void* obj) {
    if (!obj) platform::fail(E_POINTER, "null item object");
}

void run_method_body(const method_call& call) {
    const method_entry* row = lookup_of<method_kind>().find(platform::bstr_view(call.name));
    if (!row || !row->body) return;
    require_host(call.context);
    row->body(call);
}

}  // namespace qrv
