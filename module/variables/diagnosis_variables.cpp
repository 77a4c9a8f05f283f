// Diagnosis, status, simulation, lock, release and serial number variables, and the parameter selector.
#include <iterator>

#include "module/variables/shared_texts.h"
#include "module/variables/variable_procedures.h"

namespace qrv::variables {

namespace {

// Help text shared by codes 11 and 12, since a short circuit and an open cable call for the same
// action. Rows that give no third member keep the empty help that enum_entry supplies by default.
constexpr text check_sensor = "Check sensor|de|Sensor überprüfen"_t;

// The device's own codes, as all three diagnosis enumerations list them: errors 10 to 14,
// warnings 106 and 201 to 203.
constexpr enum_entry device_diagnoses[] = {
    {0, "No fault|de|kein Fehler"_t},
    {10, "Hardware fault (unit defective)|de|Hardware Fehler (Gerät defekt)"_t,
     "Replace head transmitter|de|Kopftransmitter ersetzen"_t},
    {11, "Sensor short circuit|de|Sensor Kurzschluss"_t, check_sensor},
    {12, "Sensor cable open circuit|de|Sensor Leitungsbruch"_t, check_sensor},
    {13, "Reference measurement point.|de| Referenzmessstelle defekt."_t},
    {14, "Unit not calibrated.|de|Gerät nicht kalibriert."_t,
     "Return head transmitter to manufacturer|de|Kopftransmitter zurück an den Lieferanten"_t},
    {106, "Up-/Download active|de|Up-/Download aktiv."_t},
    {201, "Warning: Measured value too small|de|Warnung: Messwert zu klein"_t,
     "Enter other values for measured value range start.|de|Andere Werte für Messber.-anfang eingeben."_t},
    {202, "Warning: Measured value too large|de|Warnung: Messwert zu groß"_t,
     "Enter other values for measured value range end.|de|Andere Werte für Messber.-endwert eingeben."_t},
    {203, "Unit is reset (to factory default settings)|de|Gerät wird rückgesetzt (auf Werkseinstellungen)"_t},
};

// 1000 is no code of the device: diagnostic_code's post-read action puts it in place of the code
// while the current output is simulated, so that the simulation shows.
constexpr LONG simulation_active = 1000;

// Codes and texts of configuration_changed. Its largest value, 1, is written out there, so a
// further row here also needs that number raised.
constexpr enum_entry no_yes[] = {{0, "No|de|Nein"_t}, {1, "Yes|de|Ja"_t}};
// Codes and texts of simulation_mode: 0 is normal measuring, 1 is simulation of the current
// output.
constexpr enum_entry off_on[] = {{0, "Off|de|Aus"_t}, {1, "On|de|Ein"_t}};

}  // namespace

// Built from two sources: the device's own codes and the extra code 1000 that stands for a running
// simulation. That is why the size and largest value are set first and the entries are added in
// two further calls.
void diagnostic_code(variable& v) {
    v.label("Error code|de|Fehlercode"_t);
    v.help("Shows the actual diagnostic message of the field device."
           "|de|Zeigt die aktuelle Diagnosemeldung des Feldgeräts."_t);
    v.class_flags({cls::dynamic});
    v.handling(access::read_only);
    // The largest value has to cover 1000 and not just the device's highest code, 203. The size is
    // 2 because 1000 does not fit into one byte, which ends at 255.
    v.enumerated(2, simulation_active);
    v.entries(device_diagnoses);
    // Entries keep the order in which they are added, so the simulation row follows 203. Without
    // this row the value that the post-read action puts in would have no text.
    v.entries({{simulation_active, "Simulation current output|de|Simulation Stromausgang"_t}});
    // Runs after each read of the code. It is the only source of 1000 for this variable, so the
    // action, the extra entry and the largest value belong together.
    v.post_read_actions({method::merge_diagnostic_code_and_simulation_mode});
}

// Lists the device's codes alone. There is no post-read action here, so 1000 cannot come in that
// way and needs neither an entry nor a higher limit.
void last_diagnostic_code(variable& v) {
    v.label("Last diagnostic |de|Letzter Fehlercode"_t);
    v.help("Shows the last occurred device status message."
           "|de|Zeigt die zuletzt aufgetretene Gerätestatusmeldung."_t);
    v.class_flags({cls::dynamic});
    v.handling(access::read_only);
    // The largest value is taken from the last row: the table has ten rows, so index 9 gives 203.
    // This holds only while the table stays in ascending order; a higher code inserted further up
    // would leave the limit too low.
    v.enumerated(2, {.largest_value = device_diagnoses[std::size(device_diagnoses) - 1].value, .entries = device_diagnoses});
}

// Local counterpart of diagnostic_code with the same codes and the same limit of 1000, but its own
// wording for the simulation row. It has no read action, so its value must be set by other means
// than a read from the device.
void ne107_diagnostic(variable& v) {
    v.class_flags({cls::local});
    v.handling(access::read_only);
    v.enumerated(2, simulation_active);
    v.entries(device_diagnoses);
    v.entries({{simulation_active, "Check: Simulation current output|de|Check: Simulation Stromausgang"_t}});
}

// Dynamic like the diagnosis codes, yet not fixed to read_only: the common handling rule decides
// whether it can be written.
void configuration_changed(variable& v) {
    v.label("Config. changed |de|Einstell. geändert"_t);
    v.help("Shows if the unit set-up has been changed."
           "|de|Zeigt an, ob die Einstellungen des Geräts geändert wurden."_t);
    v.class_flags({cls::dynamic});
    v.handling_by_rule();
    v.enumerated(1, {.largest_value = 1, .entries = no_yes});
}

// Read only, so it has a display format but neither an edit format nor limits. The same holds for
// max_indicator.
void min_indicator(variable& v) {
    v.label("Min Indication|de|Min Prozesswert"_t);
    v.help("Shows the minimum process value of sensor 1. |de|Zeigt den kleinsten Prozesswert von Sensor 1."_t);
    v.class_flags({cls::dynamic});
    v.handling(access::read_only);
    v.floating({.display = ".2f"_t});
}

void max_indicator(variable& v) {
    v.label("Max Indication|de|Max. Prozesswert"_t);
    v.help("Shows the maximum process value of sensor 1. |de|Zeigt den größten Prozesswert von Sensor 1."_t);
    v.class_flags({cls::dynamic});
    v.handling(access::read_only);
    v.floating({.display = ".2f"_t});
}

// A value to be written rather than watched, hence the edit format and the limits. The range 0 to
// 9999 is what four digits can show in the format "4d".
void default_values(variable& v) {
    v.label("Default values|de|Werkseinstellung"_t);
    v.help("Parameters reset function default settings of transmitter datas."
           "|de|Rücksetzfunktion: setzt die Parameter des Transmitters auf die Werkseinstellungen zurück."_t);
    v.class_flags({cls::dynamic});
    v.handling_by_rule();
    v.integer(2, {.display = "4d"_t, .edit = "4d"_t, .min = i2(0), .max = i2(9999)});
}

// Switches the output between measuring and simulation. While it is on, simulation_value gives the
// current and diagnostic_code shows 1000.
void simulation_mode(variable& v) {
    v.label("Simulation mode|de|Sim. Stromausgang"_t);
    v.help("Simulation mode is used to change the device's operating mode.OFF for normal measure operation. ON for "
           "analog output simulation.The value of analog output can be inserted in the pageSimulation value."
           "|de|Mit dem Simulationsmodus wird die Betriebsart des Geräts umgeschaltet. AUS für den normalen "
           "Messbetrieb, EIN für die Simulation des Analogausgangs. Der Wert des Analogausgangs wird im Parameter "
           "Ausg.-strom (Sim.) eingegeben."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    v.enumerated(1, {.largest_value = 1, .entries = off_on});
}

void simulation_value(variable& v) {
    v.label("Simulation value|de|Ausg.-strom (Sim.)"_t);
    v.help("Current at the output when simulation is set to ON."
           "|de|Strom am Ausgang, wenn die Simulation eingeschaltet (EIN) ist."_t);
    v.class_flags({cls::device});
    v.handling_by_rule();
    // The limits reach past the 4 to 20 mA signal on both sides, so currents outside the normal
    // range can be simulated too. They are given as r8 because they have fractions; "5.2f" just
    // holds 21.70, which is five characters.
    v.floating({.display = "5.2f"_t, .edit = "5.2f"_t, .min = r8(3.58), .max = r8(21.7)});
}

void security_locking(variable& v) {
    v.label(security_locking_label);
    v.help("Release code for setting up|de|Eingabe des Codes für die Entriegelung des Geräts"_t);
    v.class_flags({cls::device});
    // The release code must stay enterable while the device is locked.
    v.handling(access::read_write);
    // The upper limit is 9990, not the 9999 that four digits would allow.
    // XDLsingleStorage__security_locking_OFFLINE repeats these formats and limits, so a change
    // here has to be made there as well.
    v.unsigned_integer(2, {.display = "4d"_t, .edit = "4d"_t, .min = i2(0), .max = i2(9990)});
}

// Has the same type and size as security_locking, so each value from 0 to 9990 fits. It has no
// label, formats or limits.
void backup_security_locking(variable& v) {
    v.class_flags({cls::local});
    v.handling(access::read_write);
    v.unsigned_integer(2);
}

void product_code(variable& v) {
    v.label(device_release_label);
    v.help(device_release_help);
    v.class_flags({cls::device});
    v.handling(access::read_only);
    // A floating value on the device, while the host-side copy with the same label and help is a
    // text of eight characters.
    v.floating();
}

void software_version(variable& v) {
    v.label(firmware_version_label);
    v.class_flags({cls::dynamic});
    v.handling(access::read_only);
    // Numeric here, whereas the host-side firmware version with the same label is a text.
    v.integer(2, {.display = "4d"_t});
}

void kv_serial_no(variable& v) {
    v.label("Serial number|de|Seriennummer"_t);
    v.help("Serialno. of device.|de|Seriennummer des Transmitters"_t);
    v.class_flags({cls::device});
    v.handling(access::read_only);
    // Packed ASCII stores four characters in three bytes, so the eight characters take six bytes
    // in the device's data.
    v.packed_ascii(8);
    // Each goes in front: the host runs post_read_firmware_version first.
    v.post_read_actions({method::method_loc_product_code, method::post_read_firmware_version});
}

void variable_array_index(variable& v) {
    v.label(""_t);
    // Ties the index to variable_array_val, so its valid values follow from that array and no
    // limits are given here.
    v.index_type(array::variable_array_val);
    v.class_flags({cls::local});
}

}  // namespace qrv::variables
