/*
 * Copies constant tables of menu texts, layout, colours and frames into the globals, whose arrays
 * are used from index 1. dateneinle empties the menu arrays and reloads texts, layout and colours,
 * while load_frame_styles fills the frames separately. arraycheck computes widths and counts from
 * the item texts as they stand, so it has to run again after dateneinle, machleer or a
 * relabelling.
 */
#include "shell/catalogue.h"

#include "runtime/value/cp437.h"

namespace karteo {

using namespace xb::literals;

// Nine CP437 bytes: the border clockwise from the top left corner (corner, top, corner, right,
// corner, bottom, corner, left), then the blank that fills the inside. Any n outside 1 to 4 gives
// the plain single-line frame, which is how style 5 gets it.
std::string frame_style(int n) {
    switch (n) {
        case 1: return "╔═╗║╝═╚║ "_cp;
        case 2: return "╒═╕│┘─└│ "_cp;
        case 3: return "┌─┐│╛═╘│ "_cp;
        case 4: return "╒═╕│╛═╘│ "_cp;
        default: return "┌─┐│┘─└│ "_cp;
    }
}

// Two nine-byte frames in a row, for boxes stacked one above the other. The lower corners of the
// first are the same T-pieces as the upper corners of the second, so both can share one line.
std::string frame_style_double_box() { return "╒═╕│╡═╞│ ╞═╡│╛═╘│ "_cp; }

void load_frame_styles(Globals& g) {
    for (int i = 1; i <= 5; ++i) g._rtyp[i] = frame_style(i);
    g._rtypd[1] = frame_style_double_box();
}

// Messages in _umess stay, and so do _umlen and _umanz until arraycheck runs.
void machleer(Globals& g) {
    for (int h = 1; h <= 5; ++h) g._umenpkt[h].fill("");
}

// size() equals the characters shown because CP437 uses one byte for each. With the loaded
// catalogue, heading 1 gets width 16 from "Speichern ^unter" and count 10. Empty slots are not
// counted, so _umanz is also the last used index only while items fill the slots from 1 without
// gaps.
void arraycheck(Globals& g) {
    g._umlen.fill(0);
    g._umanz.fill(0);
    for (int n = 1; n <= 5; ++n) {
        for (int u = 1; u <= 10; ++u) {
            int len = static_cast<int>(g._umenpkt[n][u].size());
            if (len > 0) ++g._umanz[n];
            if (len > g._umlen[n]) g._umlen[n] = len;
        }
    }
}

namespace {

// h (1 to 5) and u (1 to 10) index _umenpkt and _umess directly, without a range check.
struct Item {
    int h, u;
    const std::string text, message;
};

void load_items(Globals& g) {
    // Texts with umlauts or ß need _cp; as UTF-8 such a letter would take two bytes and make the
    // pull-down too wide. The blanks before AUS align it: "^Filterung" has 10 bytes plus 7 blanks,
    // "^Indizieren" 11 plus 6, so these labels are all 20 long.
    const Item items[] = {
        {1, 1, "Ö^ffnen"_cp, "Öffnen einer dBase-Tabelle"_cp},
        {1, 2, "^Schließen"_cp, "Schließen aller aktuell geöffneten dBase-Tabellen"_cp},
        {1, 3, "Speichern ^unter",
         "Abspeichern der aktuell geöffneten (gefilterten) Tabelle mit neuem Namen"_cp},
        {1, 4, "Ve^rbinden", "Anfügen einer Tabelle an die aktiv geöffnete Tabelle"_cp},
        {1, 5, "^Löschen"_cp, "Löschen einer beliebigen Datei aus dem aktuellen Directory"_cp},
        {1, 6, "^Erstellen", "Erstellen einer neuen dBase-Tabelle"},
        {1, 7, "Struktur-E^dit", "Ändern der Struktur der aktuellen Tabelle"_cp},
        {1, 8, "Struktur-^View", "Struktur der aktuell geöffneten DBF-Tabelle anzeigen"_cp},
        {1, 9, "Ver^zeichnis", "Wechseln des aktuellen Verzeichnisses"},
        {1, 10, "E^xit [ALT-X]", "Beenden der aktuellen Anwendung"},
        {2, 1, "^Browsemodus",
         "Tabellarische Darstellung der aktuellen Daten inkl. Bearbeitungmöglichkeiten"_cp},
        {2, 2, "^Datensatz anfügen"_cp, "Anhängen eines neuen Datensatzes"_cp},
        {2, 3, "D^atensatz ändern"_cp, "Ändern der Inhalte eines Datensatzes in der aktiven Tabelle"_cp},
        {2, 4, "Index^pflege", "Aktive Indexdatei neu aufbauen"},
        {2, 5, "^Filterung       AUS", "Beliebige Filterbedingung setzen"},
        {2, 6, "^Sortieren       AUS", "Sortierung der aktiven Tabelle"},
        {2, 7, "^Indizieren      AUS", "Erstellen einer Indexdatei zur aktiven Tabelle"},
        {3, 1, "^Sequentielle Suche",
         "Durchsucht eine Tabelle vom Anfang an nach einen bestimmten Ausdruck"},
        {3, 2, "^Phonetische Suche",
         "Erlaubt die Suche nach Ausdrücken mit phonetischer Übereinstimmung"_cp},
        {3, 3, "^Index-Suche",
         "Durchsucht eine Tabelle nach einem bestimmten Ausdruck mit Hilfe eines Index"},
        {3, 4, "^Exakter Vergleich EIN",
         "Zwei Ausdrücke sind gleich, wenn sie nicht bzw. vollständig übereinstimmen"_cp},
        {3, 5, "L^ogisches Löschen"_cp, "Löschen von Datensätzen mit Wiederherstellungsoption"_cp},
        {3, 6, "P^hysikal. Löschen"_cp, "Die als gelöscht markierten Datensätze endgültig entfernen"_cp},
        {3, 7, "^Löschen aller Sätze"_cp,
         "Löschen aller Datensätze der aktiven Tabelle (ohne Wiederherstellungsoption)"_cp},
        {3, 8, "^Widerrufen", "Wiederherstellen der 'logisch' gelöschten Datensätze"_cp},
        {3, 9, "E^rsetzen", "Füllen eines Feldes (einer ganzen Spalte) mit einem beliebigen Wert"_cp},
        {4, 1, "^Listenausdruck", "Erstellen eines Listenausdruckes"},
        {4, 2, "^Etikettenausdruck", "Erstellen von Etiketten"},
        {4, 3, "^Daten-Export (ASCII)", "Speichern der DBF-Feldinhalte in eine ASCII-Datei"},
        {4, 4, "Daten-^Import (ASCII)", "Speichern der Inhalte einer ASCII-Datei in ein DBF-Datei"},
        {5, 1, "^Textverarbeitung", "Text erstellen, löschen bzw. editieren"_cp},
        {5, 2, "^Relation", "Erstellen von Relationen"},
        {5, 3, "^Statistik", "Summe bzw. Mittelwert eines beliebigen numerischen Wertes"},
    };
    for (const auto& it : items) {
        g._umenpkt[it.h][it.u] = it.text;
        g._umess[it.h][it.u] = it.message;
    }
}

// The sets below are filled by position, so a new member must go to the same place in both. An
// initialiser left out at the end would silently become a null pointer.
struct ColourSet {
    const char *fstandard, *fueberschr, *fhletter, *fmenue, *famenue, *fumenue, *fuletter,
        *fumenu_, *fulette_, *faumenue, *faumen_, *fmenline, *fmessage, *fnwin, *fhwin, *fbrowse,
        *fhilfe, *fmess1, *fmess2;
};

// An entry is one foreground/background pair, a comma-separated list of pairs, or a foreground
// alone such as "BG+".
constexpr ColourSet kColour = {"BG/N,N/W", "GR+/RB+", "GR+/W", "N/W", "RB/N", "N/BG",
                               "GR+/BG", "N+/BG", "N+/BG", "RB/N", "N+/N", "BG+", "BG+",
                               "N/G,RB/N", "W+/B,GR+/N,I,I,W/B", "GR+/G", "N/GR", "GR+/R",
                               "RGB/R"};
constexpr ColourSet kMono = {"W/N,N/W", "N/W", "W+/N", "W/N", "N/W", "N+/W", "W+/N", "N+/N",
                             "N+/N", "N/W", "N+/N", "W", "W", "N/W,W+/N",
                             "N/W,W+/N,I,I,N+/W", "N+/W", "W+/W", "W+/N", "N+/N"};

void load_colours(Globals& g, const ColourSet& c) {
    g._fstandard = c.fstandard;
    g._fueberschr = c.fueberschr;
    g._fhletter = c.fhletter;
    g._fmenue = c.fmenue;
    g._famenue = c.famenue;
    g._fumenue = c.fumenue;
    g._fuletter = c.fuletter;
    g._fumenu_ = c.fumenu_;
    g._fulette_ = c.fulette_;
    g._faumenue = c.faumenue;
    g._faumen_ = c.faumen_;
    g._fmenline = c.fmenline;
    g._fmessage = c.fmessage;
    g._fnwin = c.fnwin;
    g._fhwin = c.fhwin;
    g._fbrowse = c.fbrowse;
    g._fhilfe = c.fhilfe;
    g._fmess1 = c.fmess1;
    g._fmess2 = c.fmess2;
}

}  // namespace

void dateneinle(Globals& g, bool colour_screen, const std::string& versi1,
                const std::string& versi2) {
    g._menpktok.fill(false);
    // load_items writes only the slots in its table, so without this a text put into another slot
    // at run time would survive the reload.
    for (int h = 1; h <= 5; ++h) {
        g._umenpkt[h].fill("");
        g._umess[h].fill("");
    }
    g._hmzeichen = "▓"_cp;
    g._manz = 5;
    g._zueber = 0;
    g._umrahmen = "einfach";
    g._ausrichtu = "Z";
    g._mzeile = 2;
    g._zmessage = 22;
    // The gaps must hold the headings: "^Suchen/Löschen" takes 15 bytes with its "^", columns 30
    // to 44, and the next heading starts at 49.
    const int columns[5] = {5, 15, 30, 49, 67};
    for (int i = 1; i <= 5; ++i) g._mspalte[i] = columns[i - 1];
    g._ueberschr = versi2;
    g._copyright = versi2 + "   (C) " + versi1 + " Karteo Software, alle Rechte vorbehalten";
    load_colours(g, colour_screen ? kColour : kMono);
    g._hmenpkt[1] = "^Datei";
    g._hmenpkt[2] = "^Bearbeiten";
    g._hmenpkt[3] = "^Suchen/Löschen"_cp;
    g._hmenpkt[4] = "D^rucken/ASCII";
    g._hmenpkt[5] = "^Utilities";
    load_items(g);
}

// A text without "/" counts as all foreground: "BG+" comes back whole.
std::string colour_foreground(const std::string& pair) {
    auto p = pair.find('/');
    return p == std::string::npos ? pair : pair.substr(0, p);
}

// Takes everything after the first "/", later pairs included: "GR+/W" gives "W", but "BG/N,N/W"
// gives "N,N/W". Without a "/" the result is empty.
std::string colour_background(const std::string& pair) {
    auto p = pair.find('/');
    return p == std::string::npos ? std::string() : pair.substr(p + 1);
}

}  // namespace karteo
