// The universal HART variables: status bytes, identity, user texts, communication settings.
#include <cstddef>

#include "module/variables/code_tables.h"
#include "module/variables/shared_texts.h"
#include "module/variables/variable_procedures.h"

namespace qrv::variables {

namespace {

// The status text layout of the device's own status bits: three fields filled with blanks to
// 21 characters and a fourth as it is, joined without separator.
constexpr std::size_t status_field_width = 21;

// Bytes count characters only in ASCII, and the padding counts bytes.
template <detail::utf8_literal Field>
consteval bool is_ascii() {
    // The cast matters where char is signed: the byte 0xC3 would be negative there, compare as
    // less than 0x80 and pass. As an unsigned value it is 195 and is rejected. A letter such as Ü
    // takes two bytes in UTF-8, so it would count as two columns in the padding although it is one
    // character.
    for (std::size_t i = 0; i < Field.size; ++i)
        if (static_cast<unsigned char>(Field.bytes[i]) >= 0x80) return false;
    // An empty field also ends here, because the loop has nothing to test. It would be laid out as
    // 21 blanks in one of the first three places.
    return true;
}

// The four fields are template arguments, not function parameters, because their sizes must be
// constants for the assertions and for the array bound below. The return type is auto since the
// size of the resulting literal depends on the length of F4.
template <detail::utf8_literal F1, detail::utf8_literal F2, detail::utf8_literal F3, detail::utf8_literal F4>
consteval auto status_layout() {
    // A field with a letter outside ASCII stops the build here, before a misaligned text can
    // arise.
    static_assert(is_ascii<F1>() && is_ascii<F2>() && is_ascii<F3>() && is_ascii<F4>(), "status texts are ASCII");
    // Exactly 21 characters are allowed. "MEASUREMENT INCORRECT" has 21, so it gets no blank and
    // the next field follows directly after its last letter. The fourth field has no limit because
    // nothing is aligned after it.
    static_assert(F1.size <= status_field_width && F2.size <= status_field_width && F3.size <= status_field_width,
                  "the first three fields of a status text hold at most 21 characters");
    // The extra byte is the terminating zero. For "ERROR   NO. 14" with 14 characters the array
    // has 3 * 21 + 14 + 1 = 78 bytes. The empty braces set them to zero, and that is what provides
    // the terminator, because the writes below stop one byte before the end.
    char bytes[3 * status_field_width + F4.size + 1]{};
    std::size_t at = 0;
    // The lambda works on at and bytes by reference, so each call continues where the previous one
    // stopped.
    auto put = [&](const auto& field, std::size_t width) {
        // The end must be computed before the copy loop, because that loop moves at. For "DEVICE
        // NOT" at position 0 the end is 21; the copy takes at to 10 and the padding adds 11
        // blanks.
        const std::size_t end = at + width;
        // The copy relies on the field being no longer than width. A longer one would carry at
        // past the end, the padding would add nothing and the later fields would shift, which the
        // assertion on the sizes rules out.
        for (std::size_t i = 0; i < field.size; ++i) bytes[at++] = field.bytes[i];
        while (at < end) bytes[at++] = ' ';
    };
    // The order of the four calls is the order of the fields in the text. This one fills bytes 0
    // to 20.
    put(F1, status_field_width);
    // The second field starts at byte 21, whatever the length of the first.
    put(F2, status_field_width);
    // The third field fills bytes 42 to 62.
    put(F3, status_field_width);
    // With its own size as the width the last field gets no trailing blanks. It starts at byte 63,
    // and at then stands on the terminating zero.
    put(F4, F4.size);
    // The literal type is deduced from the array bound, so texts with fourth fields of 14 and 15
    // characters have different types.
    return detail::utf8_literal(bytes);
}

// This wrapper gives the different literal types one common type, text, so that the descriptions
// of one bit list can be built from fields of differing length.
template <detail::utf8_literal F1, detail::utf8_literal F2, detail::utf8_literal F3, detail::utf8_literal F4>
constexpr text status_text() {
    // The finished layout is itself a template argument. Such an object has static storage, so the
    // characters outlive this call, and the joining and padding cost nothing at run time.
    return text_of<status_layout<F1, F2, F3, F4>()>();
}

}  // namespace

// The variable knows one value by text, zero for success. Other codes depend on the command that
// was sent, so they get no text in this list.
void response_code(variable& v) {
    v.help("Command Specific Response Code- Data that is returned in the Field Device response, that indicates the "
           "relative success of the Command sent in the Host request. This information may relate to the Data of the "
           "Host request or to the command itself."
           "|fr|Code de réponse spécifique à la commande- Données renvoyées dans la réponse de l'instrument, qui "
           "indiquent dans quelle mesure la commande envoyée dans la requête de l'hôte a réussi. Cette information peut "
           "concerner les données de la requête de l'hôte ou la commande elle-même."
           "|de|Kommandospezifischer Antwortcode- Daten, die in der Antwort des Feldgeräts zurückgegeben werden und "
           "angeben, inwieweit das in der Anfrage des Hosts gesendete Kommando erfolgreich war. Diese Information kann "
           "sich auf die Daten der Anfrage des Hosts oder auf das Kommando selbst beziehen."_t);
    // It is the one variable in this file with the local class, and it has neither the hart nor
    // the device class. No handling is set here, so the variable keeps the one it starts with.
    v.class_flags({cls::diagnostic, cls::local});
    // The value takes one byte. The second argument, 0, is also the highest value listed in the
    // entries.
    v.enumerated(1, 0);
    // The outer braces are the list and the inner ones a single entry, so a further code is added
    // as another inner pair.
    v.entries({{0, "Success|fr|Succès|de|Erfolg|kt|seikou"_t}});
}

// In HART the first status byte of a reply reports either a communication error or a response
// code. This variable covers the first case and response_code the second, which is why the help
// text says that the command was not accepted.
void comm_status(variable& v) {
    v.help("Communications Error Summary- The Field Device has detected the following error condition while "
           "attempting to receive the Host request. Therefore the Command was not accepted, and the Host request "
           "caused no change to occur in the Field Device."
           "|fr|Résumé des erreurs de communication- L'instrument a détecté l'erreur suivante en essayant de recevoir "
           "la requête de l'hôte. La commande n'a donc pas été acceptée et la requête de l'hôte n'a entraîné aucune "
           "modification dans l'instrument."
           "|de|Übersicht der Kommunikationsfehler- Das Feldgerät hat beim Empfang der Anfrage des Hosts den folgenden "
           "Fehlerzustand erkannt. Das Kommando wurde deshalb nicht angenommen, und die Anfrage des Hosts hat im "
           "Feldgerät keine Änderung bewirkt."
           "|kt|tuusinn era-no gaiyou- fwi-rudodebaisuga hosutono rikuesutowo zyusinnsiyoutosita aidani tugino "
           "era-wo kenntisimasita. sonotame komanndoha zyurisarezu, hosutono rikuesutoniyoru fwi-rudodebaisuno "
           "hennkouha okorimasenndesita."_t);
    // The dynamic class marks a value that changes without being written, so a value read earlier
    // says nothing about the next exchange.
    v.class_flags({cls::hart, cls::dynamic, cls::diagnostic});
    // The masks are single bits and can occur together: 72 is 64 + 8 and means a vertical and a
    // longitudinal parity error in the same request. The bits 1, 4 and 128 have no entry. The five
    // conditions carry the same two status flags, so they differ in their text but not in their
    // flags. The first argument, 64, equals the highest mask in the list.
    v.bit_enumerated(64, {
        {.mask = 2,
         .description = "Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- o-ba-huro-"_t,
         .status_flags = {status_flag::unidentified_0, status_flag::unidentified_9}},
        {.mask = 8,
         .description = "Longitudinal parity error|fr|Erreur parité longitudinale|de|Längsparitätsfehler"_t,
         .status_flags = {status_flag::unidentified_0, status_flag::unidentified_9}},
        {.mask = 16,
         .description = "Framing error|fr|Erreur trame|de|Formfehler|kt|hure-mu era-"_t,
         .status_flags = {status_flag::unidentified_0, status_flag::unidentified_9}},
        {.mask = 32,
         .description = "Overrun error|fr|Erreur cadence|de|Ueberlauffehler|kt|o-ba-rann era-"_t,
         .status_flags = {status_flag::unidentified_0, status_flag::unidentified_9}},
        {.mask = 64,
         .description = "Vertical parity error|fr|Erreur parité verticale|de|Vertikalparitätsfehl"_t,
         .status_flags = {status_flag::unidentified_0, status_flag::unidentified_9}},
    });
}

// This is the second status byte of a HART reply, whose bits have the same meaning in devices of
// different manufacturers. The bits for one manufacturer's device are in xmtr_specific_status_0.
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
    // The classes are those of comm_status, since both bytes arrive with a reply. The device's own
    // status byte has the device class in place of hart.
    v.class_flags({cls::hart, cls::dynamic, cls::diagnostic});
    // The bits report conditions that the device itself detects, so there is nothing for a user to
    // write.
    v.handling(access::read_only);
    // The list falls into two halves. Bits 1 to 8 carry an output class, which says whether the
    // process value or the analog output is affected and whether it is fixed or out of limits;
    // bits 16 to 128 carry status flags instead. The bits combine: 72 is 64 + 8, a changed
    // configuration while the analog output is fixed. Zero matches no entry. Bits 4 and 8 concern
    // the same output and differ in their flags: 4 means out of limits and not fixed, 8 the
    // reverse.
    v.bit_enumerated(128, {
        {.mask = 1,
         .description = "Process applied to the primary variable is outside the operating limits of the field device"
                        "|fr|Variable primaire hors limites"
                        "|de|Prozeß der Hauptvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
                        "|kt|purosesuno itizinyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu"_t,
         .output_classes = {{.kind = output_kind::process_variable, .fixed = false, .out_of_limits = true}}},
        {.mask = 2,
         .description = "Process applied to the non-primary variable is outside the operating limits of the field device"
                        "|fr|Variable non primaire hors lim."
                        "|de|Prozeß der Nebenvariablen ist außerhalb des Arbeitsbereiches des Feldgeräts"
                        "|kt|purosesuno itiziigainonyuuryokuga fwi-rudodebaisuno opere-thinngurimiltutowo koeteimasu"_t,
         .output_classes = {{.kind = output_kind::process_variable, .fixed = false, .out_of_limits = true}}},
        {.mask = 4,
         .description = "Analog output 1 and its digital representation are outside the operating range limits, and not "
                        "responding to input"
                        "|fr|Var prim & sortie analog 1 sat"
                        "|de|Analogausgang 1 und der digitale Wert sind außerhalb Meßbereich, keine Reaktion auf Eingangswert"
                        "|kt|anarogusyuturyoku1to dezitaruhyouziga opere-thinngurennzirimiltutowo koeteimasu, "
                        "nyuuryokuni outousimasenn"_t,
         .output_classes = {{.kind = output_kind::analog_output, .fixed = false, .out_of_limits = true}}},
        {.mask = 8,
         .description = "Analog output 1 and its digital representation are in fixed mode, and not responsive to input "
                        "changes"
                        "|fr|Var prim & sortie analog 1 const"
                        "|de|Analogausgang 1 und der digitale Wert sind auf Festwert, keine Uebereinstimmung mit Eingangswert"
                        "|kt|anarogusyuturyoku1to dezitaruhyouziga koteimo-doni naltuteimasu, nyuuryokuga hennkasitemo "
                        "outousimasenn"_t,
         .output_classes = {{.kind = output_kind::analog_output, .fixed = true, .out_of_limits = false}}},
        {.mask = 16,
         .description = "Field device has more status available|fr|Il y a d'autres infos d'état"
                        "|de|Feldgerät hat mehr Statusinformationen|kt|fwi-rudodebaisuniha madasute-tasuga nokoltuteimasu"_t,
         .status_flags = {status_flag::unidentified_13}},
        {.mask = 32,
         .description = "A reset or self test of the field device has occurred, or power has been removed and reapplied"
                        "|fr|Démarrage initial"
                        "|de|Feldgerät Kaltstart oder Selbsttest erfolgt, bzw.Energiezufuhr war unterbrochen"
                        "|kt|fwi-rudodebaisuwo riseltutomataha seruhutesutosuruka, denngennwo irenaositekudasai"_t,
         .status_flags = {status_flag::unidentified_5}},
        {.mask = 64,
         .description = "A modification has been made to the configuration of the field device"
                        "|fr|La configuration a changé|de|Feldgerät Konfiguration wurde verändert"_t,
         .status_flags = {status_flag::unidentified_5, status_flag::unidentified_15}},
        {.mask = 128,
         .description = "Field device has malfunctioned due to a hardware error or failure"
                        "|fr|Mauvais fonctionnement instr.|de|Fehlfunktion Feldgerät: Gerätefehler oder Ausfall"
                        "|kt|fwi-rudodebaisuha ha-dowheaera- mataha kosyounotame seizyounidousasimasenn"_t,
         .status_flags = {status_flag::unidentified_13}},
    });
}

// The descriptions are assembled at compile time by status_text, so an overlong or non-ASCII field
// is a build error. The first entry becomes "DEVICE NOT" and 11 blanks, "CALIBRATED" and 11
// blanks, "REFER TO MANUAL" and 6 blanks, then "ERROR   NO. 14". The three blanks after ERROR make
// that word as wide as WARNING with one blank, so the numbers start in the same column. They
// belong to the text and must stay.
void xmtr_specific_status_0(variable& v) {
    v.label("Status group 1|fr|Groupe états 1|de|Zustandsgruppe 1|kt|sute-tasu guru-pu1"_t);
    // The label and this help text are translated, while the bit texts below are English without
    // language parts.
    v.help("Field Device Specific Status Byte 1- Data that has Field Device status information relating to: failures / "
           "warnings / status of process's."
           "|fr|Octet d'état spécifique à l'instrument 1- Données contenant des informations d'état de l'instrument "
           "concernant : les défaillances / les avertissements / l'état des processus."
           "|de|Gerätespezifisches Statusbyte 1- Daten mit Statusinformationen des Feldgeräts zu: Ausfällen / "
           "Warnungen / Prozesszuständen."
           "|kt|fwi-rudodebaisu koyuu sute-tasu baito 1- tugini kannsuru fwi-rudodebaisuno sute-tasu zyouhouwo motu "
           "de-ta: kosyou / keikoku / purosesuno zyoutai."_t);
    // With the device class in place of hart, the variable is marked as specific to this device,
    // as its bit meanings are.
    v.class_flags({cls::device, cls::dynamic, cls::diagnostic});
    // The byte is a report from the device. Eight masks from 128 down to 1 use all its bits, so
    // 160 is 128 + 32: not calibrated, with an upload or download active. The eight entries share
    // one status flag, and errors and warnings are told apart by the fourth field of the text.
    v.handling(access::read_only);
    // The fourth field names the device's diagnosis code of the condition.
    v.bit_enumerated(128, {
        {.mask = 128,
         .description = status_text<"DEVICE NOT", "CALIBRATED", "REFER TO MANUAL", "ERROR   NO. 14">(),
         .status_flags = {status_flag::unidentified_0}},
        {.mask = 64,
         .description = status_text<"REVERENCE JUNCTION", "MEASUREMENT INCORRECT", "REFER TO MANUAL", "ERROR   NO. 13">(),
         .status_flags = {status_flag::unidentified_0}},
        {.mask = 32,
         .description = status_text<"UP-/DOWNLOAD", "ACTIVE", "REFER TO MANUAL", "WARNING NO. 106">(),
         .status_flags = {status_flag::unidentified_0}},
        {.mask = 16,
         .description = status_text<"MEASURED VALUE", "OVERRANGE", "REFER TO MANUAL", "WARNING NO. 202">(),
         .status_flags = {status_flag::unidentified_0}},
        {.mask = 8,
         .description = status_text<"MEASURED VALUE", "UNDERRANGE", "REFER TO MANUAL", "WARNING NO. 201">(),
         .status_flags = {status_flag::unidentified_0}},
        {.mask = 4,
         .description = status_text<"SENSOR LEAD BREAKAGE", "CHECK SENSOR+WIRING", "REFER TO MANUAL", "ERROR   NO. 12">(),
         .status_flags = {status_flag::unidentified_0}},
        {.mask = 2,
         .description = status_text<"SENSOR SHORT CUT", "CHECK SENSOR+WIRING", "REFER TO MANUAL", "ERROR   NO. 11">(),
         .status_flags = {status_flag::unidentified_0}},
        {.mask = 1,
         .description = status_text<"HARDWARE ERROR", "IN DEVICE", "REFER TO MANUAL", "ERROR   NO. 10">(),
         .status_flags = {status_flag::unidentified_0}},
    });
}

// The code identifies the maker and is one of the three values that together tell devices apart;
// the others are device_type and device_id.
void manufacturer_id(variable& v) {
    v.label("Manufacturer|fr|Fabricant|de|Hersteller|kt|me-ka-"_t);
    v.help("Manufacturer Identification Code- References a specific manufacturer, which is usually a company name, that "
           "is responsible for the manufacture of this Field Device."
           "|fr|Code d'identification du fabricant- Désigne le fabricant, généralement un nom de société, responsable "
           "de la fabrication de cet instrument."
           "|de|Herstelleridentifikationscode- Bezeichnet den Hersteller, meist einen Firmennamen, der für die "
           "Herstellung dieses Feldgeräts verantwortlich ist."
           "|kt|me-ka- sikibetu ko-do- kono fwi-rudodebaisuno seizouni sekininnwo motu tokuteino me-ka-wo simesimasu. "
           "tuuzyouha kaisyameidesu."_t);
    v.class_flags({cls::hart});
    // The identity is fixed in the device, so the host can read it but not write it.
    v.handling(access::read_only);
    // The number 158 stands here and again in the entry below. The two must be changed together,
    // or the value given here would have no text.
    v.enumerated(1, 158);
    // This is the whole list, so a different manufacturer code read from a device finds no text in
    // it.
    v.entries({{158, "Korvanta|kt|.b.Korvanta.e."_t}});
}

// The type code has a meaning only together with the manufacturer, because another manufacturer
// may use the same number for a different model.
void device_type(variable& v) {
    v.label("Model|fr|Type d'instrument|de|Gerätetyp|kt|moderu"_t);
    v.help("Model- References the type of Field Device, usually an advertised model number, that is unique to a single "
           "manufacturer."
           "|fr|Modèle- Désigne le type de l'instrument, généralement une référence commerciale, propre à un seul "
           "fabricant."
           "|de|Modell- Bezeichnet den Typ des Feldgeräts, meist eine veröffentlichte Modellnummer, die für einen "
           "einzelnen Hersteller eindeutig ist."
           "|kt|moderu- fwi-rudodebaisuno taipuwo simesimasu. tuuzyouha kouhyousareta moderu banngoude, hitotuno "
           "me-ka-no nakade yuiitudesu."_t);
    v.class_flags({cls::hart});
    v.handling(access::read_only);
    // As with the manufacturer, 212 is given here and in the entry below, and both places have to
    // agree.
    v.enumerated(1, 212);
    // The model name has no language parts, since it is the same in every language.
    v.entries({{212, "QRV410"_t}});
}

// Preambles are the bytes sent ahead of a HART message so that the receiver can synchronise. This
// is the number the device needs from the host; the opposite direction is set by
// response_preambles.
void request_preambles(variable& v) {
    v.label("Num req preams|fr|Nbr préamb requis|de|Anz.ben.Einleit.|kt|puriannburusuu"_t);
    v.help("Number of Request Preambles- Number of Preambles required from the Host request by the Field Device."
           "|fr|Nombre de préambules de requête- Nombre de préambules que l'instrument exige dans la requête de l'hôte."
           "|de|Anzahl der Anfrage-Präambeln- Anzahl der Präambeln, die das Feldgerät in der Anfrage des Hosts benötigt."
           "|kt|rikuesuto puriannburusuu- fwi-rudodebaisuga hosutono rikuesutoni yousuru puriannburuno kazu."_t);
    v.class_flags({cls::hart});
    v.handling(access::read_only);
    // The limits are narrower than the byte that holds the value: 2 and 20 are accepted, while 1
    // and 21 are outside.
    v.unsigned_integer(1, {.min = i2(2), .max = i2(20)});
}

// Here the number says which universal description the device follows. The revision of its own,
// device-specific description is in transmitter_revision.
void universal_revision(variable& v) {
    v.label("HART revision|de|HART-Revision"_t);
    v.help("Universal Revision- Revision of the Universal Device Description, that the Field Device conforms to."
           "|fr|Révision universelle- Révision de la description d'appareil universelle à laquelle l'instrument est "
           "conforme."
           "|de|Universal-Revision- Revision der universellen Gerätebeschreibung, der das Feldgerät entspricht."
           "|kt|yuniba-saru rebizyonn- fwi-rudodebaisuga zyunnkyosuru yuniba-saru debaisu dhisukuripusyonnno "
           "rebizyonn."_t);
    v.class_flags({cls::hart});
    v.handling(access::read_only);
    // A byte could hold 255, but the limit leaves out 254 and 255. No minimum is given, and an
    // unsigned value cannot go below 0.
    v.unsigned_integer(1, {.max = i2(253)});
}

// A description for one device revision need not fit another, so this number is read from the
// device and cannot be written.
void transmitter_revision(variable& v) {
    v.label("Fld dev rev|fr|Indice instrument|de|Feldgeräte Rev.|kt|fwi-rudodebaisu rebizyonn"_t);
    v.help("Field Device Revision- Revision of the Field Device Specific Device Description, that the Field Device "
           "conforms to."
           "|fr|Révision de l'instrument- Révision de la description d'appareil spécifique à l'instrument à laquelle "
           "l'instrument est conforme."
           "|de|Feldgeräte-Revision- Revision der gerätespezifischen Gerätebeschreibung, der das Feldgerät entspricht."
           "|kt|fwi-rudodebaisu rebizyonn- fwi-rudodebaisuga zyunnkyosuru fwi-rudodebaisu koyuuno debaisu "
           "dhisukuripusyonnno rebizyonn."_t);
    v.class_flags({cls::hart});
    v.handling(access::read_only);
    // The limit is the same as for the universal revision: 253 is the last valid value.
    v.unsigned_integer(1, {.max = i2(253)});
}

// Unlike the two description revisions above, this number is about the program in the device and
// says nothing about which description fits it.
void software_revision(variable& v) {
    v.label("Firmware version|de|Firmware-Version"_t);
    v.help("Field Device Software Revision- This revision corresponds to the software or firmware, that is embedded in "
           "the Field Device."
           "|fr|Révision du logiciel de l'instrument- Cette révision correspond au logiciel ou au micrologiciel intégré "
           "dans l'instrument."
           "|de|Software-Revision des Feldgeräts- Diese Revision entspricht der Software oder Firmware, die im Feldgerät "
           "eingebettet ist."
           "|kt|fwi-rudodebaisu sohutowhea rebizyonn- kono rebizyonnha fwi-rudodebaisuni kumikomareta sohutowhea "
           "mataha fwa-muwheani taiousimasu."_t);
    // The class changes from hart to device at this point: the firmware and hardware revisions are
    // marked as the device's own data.
    v.class_flags({cls::device});
    v.handling(access::read_only);
    // The type and limit match the other two revisions, so 253 is accepted and 254 is not.
    v.unsigned_integer(1, {.max = i2(253)});
}

// The number describes the electronics and can differ between two devices that have the same
// firmware revision.
void hardware_revision(variable& v) {
    v.label("Hardware revision|de|Hardware Revision"_t);
    v.help("Hardware Revision- Revision that corresponds to the electronics hardware of the Field Device."
           "|fr|Révision du matériel- Révision correspondant au matériel électronique de l'instrument."
           "|de|Hardware-Revision- Revision, die der Elektronik-Hardware des Feldgeräts entspricht."
           "|kt|ha-dowhea rebizyonn- fwi-rudodebaisuno erekutoronikusu ha-dowheani taiousuru rebizyonn."_t);
    v.class_flags({cls::device});
    v.handling(access::read_only);
    // No limits are passed, unlike for the other revisions, so the range is that of one unsigned
    // byte, 0 to 255.
    v.unsigned_integer(1);
}

// The code describes the hardware of the HART port, so it is fixed by the electronics and cannot
// be set by the host.
void physical_signaling_code(variable& v) {
    v.label("Physicl signl code|fr|Code signal phys|de|Code phys.Sign.|kt|fwizikaru sigunaru ko-do"_t);
    v.help("Physical Signaling Code- The Physical Signaling Code describes the type of Physical Layer that has been "
           "implemented in the hardware that is responsible for the HART Communication port."
           "|fr|Code de signalisation physique- Le code de signalisation physique décrit le type de couche physique mis "
           "en œuvre dans le matériel responsable du port de communication HART."
           "|de|Code der physikalischen Signalisierung- Der Code der physikalischen Signalisierung beschreibt die Art "
           "der Bitübertragungsschicht, die in der für die HART-Kommunikationsschnittstelle zuständigen Hardware "
           "realisiert ist."
           "|kt|fwizikaru sigunaru ko-do- fwizikaru sigunaru ko-doha, .b.HART.e. tuusinn po-towo tanntousuru "
           "ha-dowheani ziltusousareta buturisouno syuruiwo simesimasu."_t);
    v.class_flags({cls::device});
    v.handling(access::read_only);
    // The second argument, 2, is the highest of the three values listed in the next call.
    v.enumerated(1, 2);
    // The texts are not written here but taken from the named table for the values 0, 1 and 2. A
    // further code needs its number in this list as well as an entry in the table.
    v.copied_entries(var::physical_signaling_codes, {0, 1, 2});
}

// These are independent flags in one byte and not a code, so several can be set at once.
void device_flags(variable& v) {
    v.label("Dev flags|fr|Fanions instrument|de|Gerätekennzeichen|kt|debaisu sirusi"_t);
    v.help("Field Device Flags- Describes special features of the Field Device that affect the Data Link Layer."
           "|fr|Fanions de l'instrument- Décrivent les particularités de l'instrument qui influent sur la couche "
           "liaison de données."
           "|de|Feldgerätekennzeichen- Beschreiben besondere Eigenschaften des Feldgeräts, die die Sicherungsschicht "
           "betreffen."_t);
    v.class_flags({cls::hart});
    v.handling(access::read_only);
    // The first argument is the highest mask, as it is for the bit lists of the status bytes, and
    // the braces hold the masks whose texts are taken from the table. A value of 5 is 4 + 1 and
    // shows two flags.
    v.copied_bits(4, var::flag_assignment, {1, 2, 4});
}

// The number is unique only within one manufacturer and device type, so two devices of different
// types may have the same one. It must not be used alone as a key.
void device_id(variable& v) {
    v.label("Dev id|fr|Id instrument|de|Gerätebezeichnung|kt|debaisu .b.ID.e."_t);
    v.help("Field Device Identification- Uniquely identifies the Field Device when combined with the Manufacturer "
           "Identification and Device Type. Therefore, this variable cannot be modified by the Host user."
           "|fr|Identification de l'instrument- Identifie l'instrument de manière unique en combinaison avec "
           "l'identification du fabricant et le type d'instrument. C'est pourquoi l'utilisateur de l'hôte ne peut pas "
           "modifier cette variable."
           "|de|Feldgeräteidentifikation- Kennzeichnet das Feldgerät zusammen mit der Herstelleridentifikation und dem "
           "Gerätetyp eindeutig. Deshalb kann diese Variable vom Benutzer des Hosts nicht geändert werden."
           "|kt|fwi-rudodebaisu sikibetu- me-ka- sikibetu oyobi debaisu taiputo kumiawaseru kotode "
           "fwi-rudodebaisuwo yuiituni sikibetusimasu. sonotame kono hennsuuha hosutono yu-za-ga "
           "hennkoudekimasenn."_t);
    v.class_flags({cls::hart});
    v.handling(access::read_only);
    // Three bytes hold 0 to 16777215. No narrower limits are given, because every number in that
    // range can be an identification.
    v.unsigned_integer(3);
}

// In contrast to device_id, this number is kept for the user's identification purposes and plays
// no part in addressing the device. No handling is set here, so the variable keeps the one it
// starts with.
void final_assembly_number(variable& v) {
    v.label("Final asmbly num|fr|Numéro ens final|de|Werknummer|kt|seizoubanngou"_t);
    v.help("Final Assembly Number- Number that is used for identification purposes, and is associated with the overall "
           "Field Device."
           "|fr|Numéro d'ensemble final- Numéro utilisé à des fins d'identification et associé à l'instrument dans son "
           "ensemble."
           "|de|Werknummer- Nummer, die der Identifikation dient und dem gesamten Feldgerät zugeordnet ist."
           "|kt|seizoubanngou- sikibetuno mokutekide siyousare, fwi-rudodebaisu zentaini kannrenndukerareta "
           "banngou."_t);
    v.class_flags({cls::device});
    // The maximum is the largest three-byte number, 256 * 256 * 256 - 1 = 16777215. It has eight
    // digits, which is the width of the edit format. It does not fit in 16 bits, so the limit is
    // made with i4 and not with the i2 used for the small limits in this file.
    v.unsigned_integer(3, {.edit = "8u"_t, .max = i4(16777215)});
}

// The variable reports the state of the write protection. It is a status to be read, and the
// protection cannot be switched by writing to it.
void write_protect(variable& v) {
    // The label and the help text come from the shared header, so the wording is changed there and
    // not here.
    v.label(write_protect_label);
    v.help(write_protect_help);
    // The dynamic class is needed because the protection may be switched at the device hardware,
    // without a command from the host. A state read earlier can therefore be out of date.
    v.class_flags({cls::device, cls::dynamic});
    v.handling(access::read_only);
    // The second argument, 1, is the higher of the two values copied in the next call.
    v.enumerated(1, 1);
    // The texts for 0 and 1 come from the shared code table, so no wording is repeated here.
    v.copied_entries(var::write_protect_code, {0, 1});
}

// The distributor may be a different company from the one in manufacturer_id, so the two codes are
// kept in separate variables.
void private_label_distributor(variable& v) {
    v.label("Distributor|fr|Distributeur|de|Vertreiber|kt|dhisutoribyu-ta-"_t);
    v.help("Private Label Distributor- References the company that is responsible for the distribution of this Field "
           "Device to customers."
           "|fr|Distributeur sous marque propre- Désigne la société responsable de la distribution de cet instrument "
           "aux clients."
           "|de|Vertreiber unter Eigenmarke- Bezeichnet das Unternehmen, das für den Vertrieb dieses Feldgeräts an die "
           "Kunden verantwortlich ist."
           "|kt|puraibe-to raberu hannbaigaisya- kono fwi-rudodebaisuwo kokyakuni hannbaisuru sekininnwo motu "
           "kaisyawo simesimasu."_t);
    v.class_flags({cls::device});
    v.handling(access::read_only);
    // The code takes one byte. The single value given here is separate from the list of selectable
    // codes in the next call.
    v.enumerated(1, 253);
    // The list of values comes from a function and not from a braced list as in the other
    // variables. The texts are taken from the company table for the codes that this function
    // returns.
    v.copied_entries(var::company_identification_code, private_label_distributor_values());
}

// The user texts: class DEVICE, their type, and then handling by the write protection rule.

void tag(variable& v) {
    // Besides being a free text, the tag can serve to address a device, as the help text says.
    // Changing it may therefore affect how a host finds the device, which is not so for the
    // message or the descriptor.
    v.label("Device tag|de|Messstellenbezeichnung"_t);
    v.help("Tag- Text that is associated with the Field Device installation. This text can be used by the user in any "
           "way. A recommended use is as a unique label to a plant that correlates to a Field Device label: a plant "
           "drawing, or on a Control System. This variable is also used as a type of data link layer address handle."
           "|fr|Repère- Texte associé à l'installation de l'instrument. L'utilisateur peut employer ce texte comme il "
           "le souhaite. Il est recommandé de l'utiliser comme repère unique dans l'installation, correspondant au "
           "repère de l'instrument sur un plan de l'installation ou dans un système de contrôle-commande. Cette "
           "variable sert aussi d'identifiant d'adresse de la couche liaison de données."
           "|de|Messstellenbezeichnung- Text, der der Installation des Feldgeräts zugeordnet ist. Der Benutzer kann "
           "diesen Text beliebig verwenden. Empfohlen wird die Verwendung als eindeutige Bezeichnung in der Anlage, die "
           "der Bezeichnung des Feldgeräts in einer Anlagenzeichnung oder in einem Leitsystem entspricht. Diese "
           "Variable dient auch als eine Art Adresskennung der Sicherungsschicht."
           "|kt|tagu- fwi-rudodebaisuno seltuti basyoni kannrenndukerareta tekisuto. kono tekisutoha yu-za-ga ziyuuni "
           "siyoudekimasu. suisyousareru siyouhouhouha, purannto zumenn mataha seigyo sisutemuzyouno "
           "fwi-rudodebaisuno raberuni taiousuru, purannto naide yuiituno raberudesu. kono hennsuuha de-ta rinnku "
           "souno adoresu hanndoruno iltusyutositemo siyousaremasu."_t);
    v.class_flags({cls::device});
    // The length counts characters, not bytes. HART packed ASCII uses six bits for a character, so
    // four characters fit in three bytes and the tag takes 8 * 6 / 8 = 6 bytes. The code has
    // capital letters, digits and punctuation but no lower-case letters.
    v.packed_ascii(8);
    // The access is not fixed as it is for the identity values above, because a user may change
    // the text as long as the rule allows it.
    v.handling_by_rule();
}

// This is the longest of the three user texts and has no effect on the device's operation or
// address.
void message(variable& v) {
    v.label("HART message|de|HART-Nachricht"_t);
    v.help("Message- Text that is associated with the Field Device. This text can be used by the user in any way. There "
           "is no recommended use."
           "|fr|Message- Texte associé à l'instrument. L'utilisateur peut employer ce texte comme il le souhaite. Aucun "
           "usage n'est recommandé."
           "|de|Nachricht- Text, der dem Feldgerät zugeordnet ist. Der Benutzer kann diesen Text beliebig verwenden. Es "
           "gibt keine empfohlene Verwendung."
           "|kt|meltuse-zi- fwi-rudodebaisuni kannrenndukerareta tekisuto. kono tekisutoha yu-za-ga ziyuuni "
           "siyoudekimasu. suisyousareru siyouhouhouha arimasenn."_t);
    v.class_flags({cls::device});
    // The 32 characters take 32 * 6 / 8 = 24 bytes when packed.
    v.packed_ascii(32);
    v.handling_by_rule();
}

// It differs from the message in its length and label. Both have the same class, coding and
// handling rule.
void descriptor(variable& v) {
    v.label("HART descriptor|de|HART-Beschreibung"_t);
    v.help("Descriptor- Text that is associated with the Field Device. This text can be used by the user in any way. "
           "There is no specific recommended use."
           "|fr|Descripteur- Texte associé à l'instrument. L'utilisateur peut employer ce texte comme il le souhaite. "
           "Aucun usage particulier n'est recommandé."
           "|de|Beschreibung- Text, der dem Feldgerät zugeordnet ist. Der Benutzer kann diesen Text beliebig verwenden. "
           "Es gibt keine besondere empfohlene Verwendung."
           "|kt|dhisukuriputa- fwi-rudodebaisuni kannrenndukerareta tekisuto. kono tekisutoha yu-za-ga ziyuuni "
           "siyoudekimasu. tokuni suisyousareru siyouhouhouha arimasenn."_t);
    v.class_flags({cls::device});
    // The 16 characters take 16 * 6 / 8 = 12 bytes. Multiples of four, as in the three user texts,
    // fill whole groups of three bytes.
    v.packed_ascii(16);
    v.handling_by_rule();
}

// The device stores this date for the user and does not advance it, so it is not a clock.
void date(variable& v) {
    v.label("HART date code|de|HART-Datum"_t);
    v.help("Date- Gregorian calendar date that is stored in the Field Device. This date can be used by the user in any "
           "way. There is no specific recommended use."
           "|fr|Date- Date du calendrier grégorien enregistrée dans l'instrument. L'utilisateur peut employer cette "
           "date comme il le souhaite. Aucun usage particulier n'est recommandé."
           "|de|Datum- Datum des gregorianischen Kalenders, das im Feldgerät gespeichert ist. Der Benutzer kann dieses "
           "Datum beliebig verwenden. Es gibt keine besondere empfohlene Verwendung."
           "|kt|hiduke- fwi-rudodebaisuni kiokusareta guregoriorekino hiduke. kono hidukeha yu-za-ga ziyuuni "
           "siyoudekimasu. tokuni suisyousareru siyouhouhouha arimasenn."_t);
    v.class_flags({cls::device});
    // This calls the member of variable and is not a recursive call of the enclosing function. A
    // HART date has three bytes for day, month and years since 1900, so the last year it can
    // express is 1900 + 255 = 2155.
    v.date();
    // The date follows the same rule as the three texts, so the four user entries become writable
    // or locked together.
    v.handling_by_rule();
}

// The communication settings are write-only: the device reads them back only as the echo of the
// command that writes them.

void polling_address(variable& v) {
    // Writing the address can also change the output current. In HART 5, address 0 leaves the
    // analog output following the measured value, while 1 to 15 put the device in multidrop mode
    // with a fixed current.
    v.label("Poll addr|fr|Adresse|de|Aufrufadresse|kt|po-ru adoresu"_t);
    v.help("Polling Address- Address used by the Host to identify a Field Device, and changeable by the User to "
           "control: the Multidrop Mode for Analog Output 1), and the Analog Output Fixed Mode of Analog Output 1)."
           "|fr|Adresse d'interrogation- Adresse que l'hôte utilise pour identifier un instrument, et que "
           "l'utilisateur peut modifier pour commander : le mode multipoint de la sortie analogique 1 et le mode fixe "
           "de la sortie analogique 1."
           "|de|Aufrufadresse- Adresse, mit der der Host ein Feldgerät identifiziert und die der Benutzer ändern kann, "
           "um Folgendes zu steuern: den Multidrop-Betrieb des Analogausgangs 1 und den Festwertbetrieb des "
           "Analogausgangs 1."
           "|kt|po-rinngu adoresu- hosutoga fwi-rudodebaisuwo sikibetusurutameni siyousuru adoresu. yu-za-ha tugiwo "
           "seigyosurutameni hennkoudekimasu: anarogusyuturyoku1no marutidoroltupu mo-do, oyobi anarogusyuturyoku1no "
           "koteimo-do."_t);
    // The communication settings are in the hart class, in contrast to the user texts above, which
    // are in the device class.
    v.class_flags({cls::hart});
    v.handling(access::write_only);
    // The highest address is 15, so 16 addresses are possible on one line. The value takes a whole
    // byte, and without the limit numbers up to 255 would fit.
    v.unsigned_integer(1, {.max = i2(15)});
}

// This is the counterpart of request_preambles. There the device states what it needs from the
// host, while here the host sets what the device sends ahead of its reply.
void response_preambles(variable& v) {
    v.label("Num resp preams|fr|Nbre préamb req|de|Anz.Antw.Einl.|kt|puriannburusuu"_t);
    v.help("Number of Response Preambles- Number of Preambles to be sent in the response message from the Field Device "
           "to the Host."
           "|fr|Nombre de préambules de réponse- Nombre de préambules à envoyer dans le message de réponse de "
           "l'instrument à l'hôte."
           "|de|Anzahl der Antwort-Präambeln- Anzahl der Präambeln, die das Feldgerät in der Antwortnachricht an den "
           "Host sendet."
           "|kt|resuponnsu puriannburusuu- fwi-rudodebaisukara hosutoheno resuponnsu meltuse-zide sousinnsuru "
           "puriannburuno kazu."_t);
    v.class_flags({cls::hart});
    v.handling(access::write_only);
    // No limits are passed, unlike the 2 to 20 of request_preambles, so the range is that of one
    // byte, 0 to 255.
    v.unsigned_integer(1);
}

// This selects what is sent in burst mode but does not start it. Sending is switched by
// burst_mode_select, so the two settings are needed together.
void burst_command_number(variable& v) {
    v.label("Burst option|fr|Option rafale|de|Burst-Option|kt|ba-suto opusyonn"_t);
    v.help("Burst Option- Selects the variable(s) that will be Bursted if Burst Mode is enabled."
           "|fr|Option rafale- Sélectionne la ou les variables envoyées en rafale lorsque le mode rafale est activé."
           "|de|Burst-Option- Wählt die Variable(n), die bei eingeschaltetem Burst-Betrieb gesendet werden."
           "|kt|ba-suto opusyonn- ba-sutomo-doga yuukounotokini ba-sutosousinnsareru hennsuuwo senntakusimasu."_t);
    v.class_flags({cls::hart});
    v.handling(access::write_only);
    // The values are the numbers of the commands whose reply the device sends in burst mode.
    v.enumerated(1, 3);
    // Each entry has a short text and a longer description after it, where the entries of the
    // other lists in this file have one text. A value of 2, for example, shows as "%
    // range/current", and the second text spells out percent of range and output current. The
    // three numbers are not a free choice: they must remain those of the HART commands, so they
    // cannot be renumbered when the list is reordered.
    v.entries({
        {1, "PV|fr|Variable principale|de|Hauptvariable|kt|.b.PV.e."_t,
         "Primary Variable|fr|Variable primaire|de|Hauptvariable|kt|itizihennsuu"_t},
        {2, "% range/current|fr|% échelle & courant|de|% Meßspanne/Strom|kt|% rennzi/dennryuu"_t,
         "Percent of Range of the Primary Variable and Analog Output 1 Current"
         "|fr|Pourcentage d'échelle de la variable primaire et courant de la sortie analogique 1"
         "|de|Prozent der Messspanne der Hauptvariablen und Strom des Analogausgangs 1"
         "|kt|itizihennsuuno rennzi pa-sennto to anarogusyuturyoku1no dennryuu"_t},
        {3, "Process vars/crnt|fr|Var proc/courant|de|Proz.variab/Strom|kt|purosesu bariaburu/dennryuu"_t,
         "All Dynamic Process Variables and Analog Output 1 Current"
         "|fr|Toutes les variables dynamiques du procédé et courant de la sortie analogique 1"
         "|de|Alle dynamischen Prozessvariablen und Strom des Analogausgangs 1"
         "|kt|subeteno dainamiltuku purosesu hennsuuto anarogusyuturyoku1no dennryuu"_t},
    });
}

// While burst mode is on, the device sends the reply chosen by burst_command_number again and
// again without being asked.
void burst_mode_select(variable& v) {
    v.label("Burst mode|fr|Mode rafale|de|Burst-Betriebsart|kt|ba-sutomo-do"_t);
    v.help("Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst is enabled the Field Device "
           "will generate HART messages on the Link without individual requests from the Host."
           "|fr|Sélection du mode rafale- Sélectionne le mode de la fonction rafale. Lorsque la rafale est activée, "
           "l'instrument émet des messages HART sur la liaison sans requête individuelle de l'hôte."
           "|de|Auswahl Burst-Betrieb- Wählt die Betriebsart der Burst-Funktion. Ist Burst eingeschaltet, sendet das "
           "Feldgerät HART-Nachrichten auf der Leitung, ohne dass der Host sie einzeln anfordert."
           "|kt|ba-sutomo-do senntaku- ba-sutomo-do kinouno mo-dowo senntakusimasu. ba-sutoga yuukounobaai, "
           "fwi-rudodebaisuha hosutokarano kobetuno rikuesutonasini rinnkuzyouni .b.HART.e. meltuse-ziwo "
           "seiseisimasu."_t);
    v.class_flags({cls::hart});
    v.handling(access::write_only);
    // The second argument, 1, is the higher of the two values, although its entry comes first in
    // the list.
    v.enumerated(1, 1);
    // The number and not the position carries the meaning: On is listed first but has the value 1,
    // and Off follows with 0.
    v.entries({{1, "On|fr|Marche|de|Ein|kt|.b.On.e."_t}, {0, "Off|fr|Arrêt|de|Aus|kt|.b.Off.e."_t}});
}

}  // namespace qrv::variables
