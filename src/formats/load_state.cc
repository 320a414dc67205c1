/*
 * Holds the verdict that the record readers share and turns a final one into its German message
 * line; a state without a message, LOAD_GO among them, gives an empty text.
 */
#include "formats/load_state.h"

namespace talveros {

int16_t load_state = LOAD_GO;

std::string_view load_message(int16_t state) {
  switch (state) {
    case LOAD_DONE: return "Einlesen beendet.";
    case LOAD_BAD_HEX: return "Hex-Formatfehler, Einlesen abgebrochen.";
    case LOAD_BAD_SUM: return "Pruefsummenfehler, Einlesen abgebrochen.";
    case LOAD_FILE_ERROR: return "Dateifehler, Einlesen abgebrochen.";
    case LOAD_BEYOND_BUFFER: return "Ladeadresse groesser als Puffer, Einlesen abgebrochen.";
    case LOAD_EARLY_END: return "Unerwartetes Ende der Hex-Datei.";
    default: return "";
  }
}

}  // namespace talveros
