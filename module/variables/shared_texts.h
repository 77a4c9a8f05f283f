// Texts that device variables share with their host-side copies in the data set.
#pragma once

#include "module/util/static_text.h"

namespace qrv::variables {

using namespace text_literals;

// An inline constexpr variable is one object across the translation units that include this
// header, so the text can be used in several places without a definition in a source file.
inline constexpr text security_locking_label = "Security locking|de|Verriegelung"_t;
inline constexpr text device_release_label = "Device release|de|Geräteversion"_t;
// The text has an English and a German part and no other language. The literals are joined before
// _t applies, so the blanks at the ends of the pieces are needed.
inline constexpr text device_release_help =
    "Information related to the complete instrument - hardware and software - version, assigned by the Factory for "
    "traceability purposes."
    "|de|Angaben zur Version des gesamten Geräts - Hardware und Software -, vom Werk zur Rückverfolgbarkeit "
    "vergeben."_t;
// write_protect() passes this label and the help text below to its variable, so an edit here
// changes what that variable shows.
inline constexpr text write_protect_label = "Write protect|fr|Protect en écrit|de|Schreibgeschützt|kt|kakikomikinnsi"_t;
// In the kt part the Latin word HART stands between .b. and .e., as such words do in other kt
// texts. Keep the pair together when the sentence is edited.
inline constexpr text write_protect_help =
    "Write Protect Mode- Indicates whether variables can be written to the Field Device, or whether commands "
    "that cause actions, to be performed in the Field Device, can or cannot occur. Depending on the Field Device, "
    "this is a mode that is controllable by the user, either via the Field Device hardware or the HART Protocol."
    "|fr|Mode de protection en écriture- Indique si des variables peuvent être écrites dans l'instrument, et si "
    "des commandes qui déclenchent des actions dans l'instrument peuvent ou non être exécutées. Selon "
    "l'instrument, l'utilisateur peut commander ce mode soit par le matériel de l'instrument, soit par le "
    "protocole HART."
    "|de|Schreibschutzmodus- Gibt an, ob Variablen in das Feldgerät geschrieben werden können und ob Kommandos, "
    "die Aktionen im Feldgerät auslösen, ausgeführt werden können oder nicht. Je nach Feldgerät kann der "
    "Benutzer diesen Modus entweder über die Hardware des Feldgeräts oder über das HART-Protokoll steuern."
    "|kt|kakikomikinnsi mo-do- fwi-rudodebaisuni hennsuuwo kakikomerukadouka, mataha fwi-rudodebaisude "
    "dousawo ziltukousaseru komanndoga ziltukoudekirukadoukawo simesimasu. fwi-rudodebaisuniyoltuteha, "
    "fwi-rudodebaisuno ha-dowhea mataha .b.HART.e. purotokoruwo tuuzite yu-za-ga seigyodekiru "
    "mo-dodesu."_t;
inline constexpr text firmware_version_label = "Firmware version|de|Firmware-Version"_t;

}  // namespace qrv::variables
