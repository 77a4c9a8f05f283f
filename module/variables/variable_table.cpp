// The variable dispatch table, made from the variable list: per variable, its attribute
// procedure (the validity rule first, then the description) and its validity procedure (the
// rule alone, or none).
#include "module/variables/variable_table.h"

#include "module/variables/validity_rules.h"
#include "module/variables/variable_procedures.h"

namespace qrv {
namespace {

template <void (*Describe)(variable&), validity::rule Rule>
void attributes(const call_context& context, IDDVariable* obj) {
    variable v(context, obj);
    if constexpr (Rule != nullptr) Rule(v);
    Describe(v);
}

template <validity::rule Rule>
void validity_of(const call_context& context, IDDVariable* obj) {
    variable v(context, obj);
    Rule(v);
}

template <validity::rule Rule>
constexpr variable_procedure validity_procedure() {
    if constexpr (Rule == nullptr)
        return nullptr;
    else
        return &validity_of<Rule>;
}

#define QRV_VARIABLE_ROW(item, rule)                              \
    {.name = var::item.name.view(),                               \
     .attributes = &attributes<&variables::item, validity::rule>, \
     .validity = validity_procedure<validity::rule>()},

constexpr variable_entry variable_rows[] = {QRV_VARIABLES(QRV_VARIABLE_ROW)};

#undef QRV_VARIABLE_ROW

}  // namespace

std::span<const variable_entry> variable_table() { return variable_rows; }

}  // namespace qrv
