// The variable dispatch table, made from the variable list: per variable, its attribute
// procedure (the validity rule first, then the description) and its validity procedure (the
// rule alone, or none).
#include "module/variables/variable_table.h"

#include "module/variables/validity_rules.h"
#include "module/variables/variable_procedures.h"

namespace qrv {
namespace {

template <void (*Describe)(variable&), class Rule>
void attributes(const call_context& context, IDDVariable* obj) {
    variable v(context, obj);
    Rule::apply(v);
    Describe(v);
}

template <class Rule>
void validity_of(const call_context& context, IDDVariable* obj) {
    variable v(context, obj);
    Rule::apply(v);
}

template <class Rule>
constexpr item_procedure<IDDVariable> validity_procedure() {
    if constexpr (Rule::present)
        return &validity_of<Rule>;
    else
        return nullptr;
}

#define QRV_VARIABLE_ROW(item, rule)                              \
    {.name = var::item.name,                               \
     .attributes = &attributes<&variables::item, validity::rule>, \
     .validity = validity_procedure<validity::rule>()},

constexpr variable_entry variable_rows[] = {QRV_VARIABLES(QRV_VARIABLE_ROW)};

#undef QRV_VARIABLE_ROW

}  // namespace

std::span<const variable_entry> item_table<host::item_kind::variable>::rows() { return variable_rows; }

}  // namespace qrv
