// The 3 unit relations and 7 refresh relations of the device, in registration order, as rows of
// variable names; one procedure per kind fills the host's relation object from its row.
#include "module/relations/relation_tables.h"

#include "module/util/fixed_list.h"
#include "module/schema/item_names.h"
#include "module/vocabulary/host_objects.h"
#include "module/vocabulary/references.h"

namespace qrv {
namespace {

// The most variables one relation names (reset_value_refresh).
constexpr std::size_t max_related = 25;
using variables = fixed_list<variable_name, max_related>;

// One variable holds the unit, and the dependents are the variables shown in that unit.
struct unit_relation {
    variable_name unit;
    variables dependents;
};

// The triggers come first in each definition, although fill_refresh_relation installs and fills
// the refreshed set first.
struct refresh_relation {
    variables triggers;
    variables refreshed;
};

// Adds a new reference per variable to the set the getter answers, read anew for every add.
template <class Relation, class Getter>
void add_all(Relation* relation, Getter installed_set, const char* getter_name, const variables& names) {
    for (variable_name name : names.entries()) {
        auto ref = new_item_ref(name);
        // Add takes the address of an interface pointer, so a raw copy is passed while ref keeps
        // its own.
        IDDItemRef* passed = ref.get();
        check(get(relation, installed_set, getter_name)->Add(&passed));
    }
}

// The unit is a single reference set directly; the dependents need a set of their own.
void fill_unit_relation(const call_context&, IDDUnitRelation* obj, const unit_relation& relation) {
    auto unit = new_item_ref(relation.unit);
    IDDItemRef* passed = unit.get();
    check(obj->SetUnitVariable(&passed));
    // The new set must be installed before add_all runs, because add_all adds to whatever set the
    // relation answers at that moment.
    check(obj->SetDependents(new_host_object<IDDItemRefSet>().get()));
    add_all(obj, &IDDUnitRelation::Dependents, "DDUnitrelation.Dependents", relation.dependents);
}

// Each set is installed and filled before the next one is begun, with the refreshed variables
// ahead of the triggers.
void fill_refresh_relation(const call_context&, IDDRefreshRelation* obj, const refresh_relation& relation) {
    check(obj->SetRefreshed(new_host_object<IDDItemRefSet>().get()));
    add_all(obj, &IDDRefreshRelation::Refreshed, "DDRefreshrelation.Refreshed", relation.refreshed);
    check(obj->SetTriggers(new_host_object<IDDItemRefSet>().get()));
    add_all(obj, &IDDRefreshRelation::Triggers, "DDRefreshrelation.Triggers", relation.triggers);
}

namespace definition {

// Apart from bias, these are the variables that measured_unit_refresh lists, so a new variable
// shown in this unit usually has to be added to both.
constexpr unit_relation measured_unit_relation{
    var::measured_unit,
    {var::measured_temp, var::matrix_20ma_value, var::matrix_4ma_value, var::sensor_upper_limit, var::sensor_lower_limit,
     var::sensor_minimum_span, var::min_indicator, var::max_indicator, var::temp_compensation, var::ext_rj_value}};
// A relation with a single dependent still needs the inner braces, since dependents is a list.
constexpr unit_relation unit_ohm_relation{var::unit_ohm, {var::rtd_value_2_wire}};
constexpr unit_relation current_unit_relation{var::current_unit, {var::simulation_value}};

// temp_compensation and ext_rj_value have measured_unit as their unit in measured_unit_relation,
// but a change of the variable unit refreshes them too.
constexpr refresh_relation unit_refresh{{var::unit}, {var::temp_compensation, var::ext_rj_value}};
// bias shows its unit as a constant unit of its own, so it is refreshed here but depends on no
// unit relation.
constexpr refresh_relation measured_unit_refresh{
    {var::measured_unit},
    {var::measured_temp, var::matrix_20ma_value, var::matrix_4ma_value, var::sensor_upper_limit, var::sensor_lower_limit,
     var::sensor_minimum_span, var::bias, var::min_indicator, var::max_indicator, var::temp_compensation, var::ext_rj_value}};
// Includes measured_unit, itself the trigger of measured_unit_refresh. min_indicator and
// max_indicator are not named here; they appear in measured_unit_refresh and reset_value_refresh.
constexpr refresh_relation sensor_change{
    {var::sensor_type},
    {var::measured_temp, var::measured_unit, var::sensor_upper_limit, var::sensor_lower_limit, var::sensor_minimum_span,
     var::matrix_20ma_value, var::matrix_4ma_value, var::bias, var::temp_compensation, var::ext_rj_value}};
// What a factory reset of the device changes.
constexpr refresh_relation reset_value_refresh{
    {var::default_values},
    {var::tag,              var::polling_address,   var::descriptor,      var::kv_serial_no,     var::message,
     var::date,             var::sensor_type,       var::unit,            var::measured_unit,    var::direction_output,
     var::matrix_4ma_value, var::matrix_20ma_value, var::rtd_connection,  var::rtd_value_2_wire, var::alarm_selection,
     var::input_filter,     var::rj_mode,           var::ext_rj_value,    var::bias,             var::burst_command_number,
     var::burst_mode_select, var::simulation_mode,  var::simulation_value, var::min_indicator,   var::max_indicator}};
// Works in one direction: matrix_20ma_value is refreshed after a change of matrix_4ma_value, but
// it triggers no relation itself.
constexpr refresh_relation matrix_4ma_value_refresh{{var::matrix_4ma_value}, {var::matrix_20ma_value}};
// Together with sim_mode_refresh this forms a pair in which each variable refreshes the other.
constexpr refresh_relation sim_value_refresh{{var::simulation_value}, {var::simulation_mode}};
constexpr refresh_relation sim_mode_refresh{{var::simulation_mode}, {var::simulation_value}};

}  // namespace definition

// The name comes from namespace relation and the data from namespace definition under the same
// identifier, so both must be spelt as in the relation list.
#define QRV_UNIT_RELATION_ROW(item) {.name = relation::item.name, .attributes = &fill_from_definition<fill_unit_relation, definition::item>},
// Differs from the unit row in the filling procedure, which must match the type of the definition.
#define QRV_REFRESH_RELATION_ROW(item) {.name = relation::item.name, .attributes = &fill_from_definition<fill_refresh_relation, definition::item>},
// Unit and refresh relations need separate arrays because their row types fill different host
// objects.
constexpr unit_relation_entry unit_relations[] = {QRV_UNIT_RELATIONS(QRV_UNIT_RELATION_ROW)};
constexpr refresh_relation_entry refresh_relations[] = {QRV_REFRESH_RELATIONS(QRV_REFRESH_RELATION_ROW)};
#undef QRV_UNIT_RELATION_ROW
#undef QRV_REFRESH_RELATION_ROW

}  // namespace

// Both spans view constant arrays with static storage and stay valid after the call.
std::span<const unit_relation_entry> item_table<host::item_kind::unit_relation>::rows() { return unit_relations; }
std::span<const refresh_relation_entry> item_table<host::item_kind::refresh_relation>::rows() { return refresh_relations; }

}  // namespace qrv
