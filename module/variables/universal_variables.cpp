// The universal HART variables: status bytes, identity, user texts, communication settings.
#include "module/variables/variable_procedures.h"

namespace qrv::variables {

void response_code(variable&) {}

void comm_status(variable&) {}

void device_status(variable& v) {
    v.label("Device status|de|Gerätestatus"_t);
    v.help("Field Device Status- Data indicating that the Field Device has detected condition(s) in the Field Device "
           "relating to: its hardware / the validity of a variable / its operating status / an internal process."
           "|fr|État de l'instrument- Données indiquant que l'instrument a détecté en lui-même une ou plusieurs "
           "conditions concernant : son matériel / la validité d'une variable / son état de fonctionnement / un "
           "processus interne."
           "|de|Feldgerätestatus- Daten, die anzeigen, dass das Feldgerät in sich einen oder mehrere Zustände erkannt "
           "hat, die Folgendes betreffen: seine Hardware / die Gültigkeit einer Variablen / seinen Betriebszustand / "
           "einen internen Prozess."
           "|kt|fwi-rudodebaisu sute-tasu- fwi-rudodebaisuga tugini kannsuru zyoutaiwo kenntisitakotowo simesu de-ta: "
           "ha-dowhea / hennsuuno yuukousei / dousa zyoutai / naibu purosesu."_t);
    v.class_flags({7, 9, 10});
    v.handling(access::read_only);
    v.bit_enumerated(128, {
        {.mask = 1,
         .description = "Process applied to the primary variable is outside the operating limits of the field device"
                        "|fr|Variable primaire hors limites"
                        "|de|Prozeß der Hauptvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
                        "|kt|purosesuno itizinyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu"_t,
         .output_classes = {{.kind = 0, .flag0 = false, .flag1 = true}}},
        {.mask = 2,
         .description = "Process applied to the non-primary variable is outside the operating limits of the field device"
                        "|fr|Variable non primaire hors lim."
                        "|de|Prozeß der Nebenvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
                        "|kt|purosesuno itiziigainonyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu"_t,
         .output_classes = {{.kind = 0, .flag0 = false, .flag1 = true}}},
        {.mask = 4,
         .description = "Analog output 1 and its digital representation are outside the operating range limits, and not "
                        "responding to input"
                        "|fr|Var prim & sortie analog 1 sat"
                        "|de|Analogausgang 1 und der digitale Wert sind außerhalb Meßbereich, keine Reaktion auf Eingangswert"
                        "|kt|anarogusyuturyoku1to dezitaruhyouziga opere-thinngurennzirimiltutowo koeteimasu, "
                        "nyuuryokuni outousimasenn"_t,
         .output_classes = {{.kind = 2, .flag0 = false, .flag1 = true}}},
        {.mask = 8,
         .description = "Analog output 1 and its digital representation are in fixed mode, and not responsive to input "
                        "changes"
                        "|fr|Var prim & sortie analog 1 const"
                        "|de|Analogausgang 1 und der digitale Wert sind auf Festwert, keine Uebereinstimmung mit Eingangswert"
                        "|kt|anarogusyuturyoku1to dezitaruhyouziga koteimo-doni naltuteimasu, nyuuryokuga hennkasitemo "
                        "outousimasenn"_t,
         .output_classes = {{.kind = 2, .flag0 = true, .flag1 = false}}},
        {.mask = 16,
         .description = "Field device has more status available|fr|Il y a d'autres infos d'état"
                        "|de|Feldgerät hat mehr Statusinformationen|kt|fwi-rudodebaisuniha madasute-tasuga nokoltuteimasu"_t,
         .status_flags = {13}},
        {.mask = 32,
         .description = "A reset or self test of the field device has occurred, or power has been removed and reapplied"
                        "|fr|Démarrage initial"
                        "|de|Feldgerät Kaltstart oder Selbsttest erfolgt, bzw.Energiezufuhr war unterbrochen"
                        "|kt|fwi-rudodebaisuwo riseltutomataha seruhutesutosuruka, denngennwo irenaositekudasai"_t,
         .status_flags = {5}},
        {.mask = 64,
         .description = "A modification has been made to the configuration of the field device"
                        "|fr|La configuration a changé|de|Feldgerät Konfiguration wurde verändert"_t,
         .status_flags = {5, 15}},
        {.mask = 128,
         .description = "Field device has malfunctioned due to a hardware error or failure"
                        "|fr|Mauvais fonctionnement instr.|de|Fehlfunktion Feldgerät: Gerätefehler oder Ausfall"
                        "|kt|fwi-rudodebaisuha ha-dowheaera- mataha kosyounotame seizyounidousasimasenn"_t,
         .status_flags = {13}},
    });
}

void xmtr_specific_status_0(variable&) {}

void manufacturer_id(variable&) {}

void device_type(variable&) {}

void request_preambles(variable&) {}

void universal_revision(variable&) {}

void transmitter_revision(variable&) {}

void software_revision(variable&) {}

void hardware_revision(variable&) {}

void physical_signaling_code(variable& v) {
    v.label("Physicl signl code|fr|Code signal phys|de|Code phys.Sign.|kt|fwizikaru sigunaru ko-do"_t);
    v.class_flags({8});
    v.handling(access::read_only);
    v.enumerated(1, 2);
    v.copied_entries(var::physical_signaling_codes, {0, 1, 2});
}

void device_flags(variable& v) {
    v.label("Dev flags|fr|Fanions instrument|de|Gerätekennzeichen|kt|debaisu sirusi"_t);
    v.class_flags({7});
    v.handling(access::read_only);
    v.copied_bits(4, var::flag_assignment, {1, 2, 4});
}

void device_id(variable&) {}

void final_assembly_number(variable& v) {
    v.label("Final asmbly num|fr|Numéro ens final|de|Werknummer|kt|seizoubanngou"_t);
    v.class_flags({8});
    v.unsigned_integer(3, {.edit = "8u"_t, .max = i4(16777215)});
}

void write_protect(variable&) {}

void private_label_distributor(variable&) {}

void tag(variable& v) {
    v.label("Device tag|de|Messstellenbezeichnung"_t);
    v.class_flags({8});
    v.packed_ascii(8);
    v.handling_by_rule();
}

void message(variable&) {}

void descriptor(variable&) {}

void date(variable&) {}

void polling_address(variable&) {}

void response_preambles(variable&) {}

void burst_command_number(variable&) {}

void burst_mode_select(variable&) {}

}  // namespace qrv::variables
