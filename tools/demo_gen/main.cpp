// demo_gen: writes the sample tables of the demo directory.
//
//   demo_gen <directory>
//
// The tables are built through the table engine from a fixed-seed generator,
// so every run writes the same records (the file header's date of last
// update is the only byte that follows the calendar; it is pinned to
// 1.1.2025 so that the files themselves are identical on every run):
//   KUNDEN   1000 customers with a memo field NOTIZ
//   ARTIKEL  80 articles
//   BESTELL  3000 orders, KUNDNR relates to KUNDEN, ARTNR to ARTIKEL
//   PERSONAL 40 employees in 14 fields
//   TERMINE  an empty table
// Texts are stored in CP437, as the program stores them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/header_date.h"
#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/expr/functions.h"
#include "runtime/os/file.h"
#include "runtime/os/filesystem.h"
#include "runtime/value/cp437.h"
#include "runtime/value/settings.h"

namespace {

// xorshift32 with a fixed seed: the same sequence on every platform.
class Random {
public:
    // The seed must not be zero: shifting and xoring zero gives zero again, and each draw would
    // return it.
    explicit Random(std::uint32_t seed) : s_(seed) {}
    std::uint32_t next() {
        // The three steps depend on each other, and the unsigned type drops the bits shifted out
        // at the top. Another shift or order gives another sequence and so other records.
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Both ends are included: between(1, 6) takes next() % 6, which is 0 to 5, and adds 1. hi must
    // not be below lo; with hi = lo - 1 the divisor would be zero.
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1)); }
    // The list must not be empty, since its size is the divisor. The result refers into the list,
    // so the list has to outlive it.
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[next() % v.size()]; }
    // True for percent out of the hundred equally wide cases 1 to 100, so 0 is never true and 100
    // always. One number is drawn in either case, which keeps later draws in step when only a
    // percentage changes.
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    // The whole state of the generator. It is passed by reference everywhere; a copy would repeat
    // the same numbers.
    std::uint32_t s_;
};

// Position and length of this and the following lists decide what a draw picks. Adding or moving
// an entry changes the generated records, though not the number of draws.
const std::vector<std::string> nachnamen = {
    "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
    "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf",
    "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hofmann",
    "Hartmann", "Lange", "Schmitt", "Werner", "Schmitz", "Krause", "Meier", "Lehmann",
    "Schmid", "Schulze", "Maier", "Köhler", "Herrmann", "König", "Walter", "Mayer",
    "Huber", "Kaiser", "Fuchs", "Peters", "Lang", "Scholz", "Möller", "Weiß", "Jung",
    "Hahn", "Vogel", "Friedrich", "Keller", "Günther", "Frank", "Berger", "Winkler",
    "Roth", "Beck", "Lorenz", "Baumann", "Franke", "Albrecht", "Schuster", "Simon",
    "Ludwig", "Böhm", "Winter", "Kraus", "Martin", "Schumacher", "Krämer", "Vogt",
    "Stein", "Jäger", "Otto", "Sommer", "Groß", "Seidel", "Heinrich", "Brandt"};
const std::vector<std::string> vornamen_m = {
    "Peter", "Michael", "Thomas", "Andreas", "Wolfgang", "Klaus", "Jürgen", "Stefan",
    "Günter", "Frank", "Uwe", "Werner", "Hans", "Bernd", "Karl", "Dieter", "Horst",
    "Manfred", "Matthias", "Jörg", "Ralf", "Markus", "Helmut", "Rainer", "Lukas"};
const std::vector<std::string> vornamen_w = {
    "Maria", "Ursula", "Monika", "Petra", "Elisabeth", "Sabine", "Renate", "Helga",
    "Karin", "Brigitte", "Ingrid", "Erika", "Andrea", "Gisela", "Claudia", "Susanne",
    "Gabriele", "Christa", "Jutta", "Birgit", "Anja", "Jülide", "Bärbel", "Käthe"};
const std::vector<std::string> strassen = {
    "Hauptstraße", "Schulstraße", "Gartenstraße", "Bahnhofstraße", "Dorfstraße",
    "Bergstraße", "Birkenweg", "Lindenstraße", "Kirchstraße", "Waldstraße",
    "Ringstraße", "Schillerstraße", "Goethestraße", "Mühlenweg", "Am Markt",
    "Rosenweg", "Jahnstraße", "Feldstraße", "Wiesenweg", "Lessingstraße",
    "Friedhofstraße", "Industriestraße", "Am Bach", "Tulpenweg", "Poststraße"};
// Postal code, town and dialling code that belong together; a record takes all three from one
// entry.
struct Stadt {
    // Kept as text, because codes such as 04109 begin with a zero that a number would lose.
    const char* plz;
    std::string ort;
    const char* vorwahl;
};
// The order matters: make_personal draws only from the first five entries, Berlin to Frankfurt am
// Main, while make_kunden uses the whole list.
const std::vector<Stadt> staedte = {
    {"10115", "Berlin", "030"},        {"20095", "Hamburg", "040"},
    {"80331", "München", "089"},    {"50667", "Köln", "0221"},
    {"60311", "Frankfurt am Main", "069"}, {"70173", "Stuttgart", "0711"},
    {"40213", "Düsseldorf", "0211"}, {"44135", "Dortmund", "0231"},
    {"45127", "Essen", "0201"},        {"04109", "Leipzig", "0341"},
    {"28195", "Bremen", "0421"},       {"01067", "Dresden", "0351"},
    {"30159", "Hannover", "0511"},     {"90402", "Nürnberg", "0911"},
    {"47051", "Duisburg", "0203"},     {"44787", "Bochum", "0234"},
    {"42103", "Wuppertal", "0202"},    {"33602", "Bielefeld", "0521"},
    {"53111", "Bonn", "0228"},         {"48143", "Münster", "0251"},
    {"76133", "Karlsruhe", "0721"},    {"68159", "Mannheim", "0621"},
    {"86150", "Augsburg", "0821"},     {"65183", "Wiesbaden", "0611"},
    {"79098", "Freiburg im Breisgau", "0761"}, {"24103", "Kiel", "0431"},
    {"99084", "Erfurt", "0361"},       {"55116", "Mainz", "06131"},
    {"93047", "Regensburg", "0941"},   {"97070", "Würzburg", "0931"}};

const std::vector<std::string> notizen = {
    "Wünscht Rückruf am Vormittag.",
    "Zahlt stets pünktlich; Skonto gewähren.",
    "Lieferung nur nach telefonischer Absprache.",
    "Interessiert an der neuen Gartenmöbel-Serie.",
    "Reklamation vom Frühjahr erledigt, Gutschrift erteilt.",
    "Bitte Rechnungen per Post, nicht per Fax.",
    "Stammkunde seit vielen Jahren, sehr zufrieden.",
    "Anlieferung über den Hof, Tor ist oft verschlossen.",
    "Möchte den Katalog jedes Jahr im Herbst erhalten.",
    "Ansprechpartner im Urlaub bis Monatsende."};

// One article group with its names; unit and price range apply to each article in it.
struct ArtikelDef {
    std::string gruppe;
    std::vector<std::string> namen;
    const char* einheit;
    // Both limits can be drawn. Whole cents keep the draw in integers, and make_artikel divides by
    // 100 afterwards.
    int preis_min, preis_max;  // cents
};
// Ten groups of eight names make the 80 articles. The position of a group and of a name within it
// forms the article number, so new entries belong at the end if existing numbers are to stay.
const std::vector<ArtikelDef> artikelgruppen = {
    {"Werkzeug", {"Hammer 500 g", "Schraubendreher-Satz", "Wasserwaage 60 cm", "Zange kombiniert",
                  "Akkuschrauber 18 V", "Säge fein", "Maßband 5 m", "Feile halbrund"},
     "Stk", 390, 12900},
    {"Garten", {"Gartenschlauch 20 m", "Rosenschere", "Spaten", "Laubrechen", "Gießkanne 10 l",
                "Blumenerde 40 l", "Rasensamen 1 kg", "Heckenschere"},
     "Stk", 290, 8900},
    {"Büro", {"Ordner breit", "Kopierpapier A4", "Kugelschreiber blau", "Locher",
                 "Heftgerät", "Klebeband", "Notizblock kariert", "Textmarker gelb"},
     "Pck", 99, 2490},
    {"Haushalt", {"Eimer 10 l", "Schwammtuch", "Besen", "Wäscheklammern", "Spülmittel",
                  "Glühbirne 60 W", "Verlängerungskabel 5 m", "Batterien AA"},
     "Stk", 129, 3490},
    {"Farben", {"Wandfarbe weiß 10 l", "Lack rot 750 ml", "Pinsel-Set", "Farbrolle",
                "Abdeckfolie", "Spachtelmasse", "Grundierung 5 l", "Abtönfarbe blau"},
     "Dose", 249, 5990},
    {"Holz", {"Dachlatte 3 m", "Sperrholzplatte", "Leimholz Buche", "Rundstab 1 m",
              "Kantholz 2 m", "Holzleim 500 g", "Holzschrauben 4x40", "Dübel 8 mm"},
     "Stk", 149, 4590},
    {"Sanitär", {"Duschkopf", "Silikon transparent", "Dichtungsring-Set", "Waschtischarmatur",
                    "Siphon", "Abflussreiniger", "WC-Sitz", "Eckventil"},
     "Stk", 199, 8990},
    {"Elektro", {"Steckdosenleiste", "Lichtschalter", "Kabelbinder 100 St.", "Installationskabel",
                 "Bewegungsmelder", "LED-Leuchte", "Zeitschaltuhr", "Klemmen-Set"},
     "Stk", 199, 6990},
    {"Befestigung", {"Schrauben-Sortiment", "Nägel 2 kg", "Haken verzinkt", "Winkelverbinder",
                     "Gewindestange M8", "Muttern M8", "Unterlegscheiben", "Kettenglied"},
     "Pck", 99, 1990},
    {"Freizeit", {"Grillkohle 10 kg", "Campingstuhl", "Picknickdecke", "Kühlbox 24 l",
                  "Taschenlampe", "Fahrradschloss", "Luftpumpe", "Gartenfackel"},
     "Stk", 299, 4990}};

long date(int y, int m, int d) { return xb::julian_from_ymd(y, m, d); }

void put(xb::WorkArea& a, const char* field, const xb::Value& v) { a.put(field, v); }
// The lists are UTF-8 source text; tables hold CP437.
xb::Value text(const std::string& s) { return xb::Value::chr(xb::cp437_from_utf8(s)); }
// Callers pass the length and decimals of the field they fill, so a change to a field definition
// has to be repeated in the matching put.
xb::Value num(double v, int len, int dec) { return xb::Value::number(v, len, dec); }

// The number has six or seven digits. The longest result, such as 06131/9999999, has 13 characters
// and fits the 15 of the TELEFON fields.
std::string telefon(Random& r, const Stadt& s) {
    return std::string(s.vorwahl) + "/" + std::to_string(r.between(100000, 9999999));
}

// Creates the customer table, opens it exclusively, fills it record by record and closes it again;
// the makers for articles, orders and staff follow the same pattern.
void make_kunden(xb::Workspace& ws, Random& r) {
    ws.create_table("KUNDEN.DBF", {{"KUNDNR", 'N', 6, 0, 0},      {"ANREDE", 'C', 5, 0, 0},
                                   {"NAME", 'C', 25, 0, 0},       {"VORNAME", 'C', 20, 0, 0},
                                   {"STRASSE", 'C', 30, 0, 0},    {"PLZ", 'C', 5, 0, 0},
                                   {"ORT", 'C', 25, 0, 0},        {"TELEFON", 'C', 15, 0, 0},
                                   {"GEBURT", 'D', 8, 0, 0},      {"STAMMKUNDE", 'L', 1, 0, 0},
                                   {"UMSATZ", 'N', 10, 2, 0},     {"NOTIZ", 'M', 10, 0, 0}});
    // The work area is chosen only here. The later makers open their tables in whatever area is
    // current, which works because each maker closes its table before it returns.
    ws.select(1);
    ws.use("KUNDEN.DBF", xb::UseMode::Exclusive);
    xb::WorkArea& a = ws.current();
    for (int i = 1; i <= 1000; ++i) {
        a.append_blank();
        // Drawn once and kept, because the form of address and the list of first names must agree.
        bool frau = r.chance(50);
        const Stadt& s = r.pick(staedte);
        // The numbers run from 1001 to 2000, and make_bestell draws its customer numbers from
        // exactly this range. Both places must change together.
        put(a, "KUNDNR", num(1000 + i, 6, 0));
        put(a, "ANREDE", text(frau ? "Frau" : "Herr"));
        put(a, "NAME", text(r.pick(nachnamen)));
        // Only the chosen branch is evaluated, so one number is drawn either way.
        put(a, "VORNAME", text(frau ? r.pick(vornamen_w) : r.pick(vornamen_m)));
        put(a, "STRASSE", text(r.pick(strassen) + " " + std::to_string(r.between(1, 140))));
        put(a, "PLZ", text(s.plz));
        put(a, "ORT", text(s.ort));
        put(a, "TELEFON", text(telefon(r, s)));
        // Days stop at 28, so the date exists in each month, February included.
        put(a, "GEBURT", xb::Value::date(date(r.between(1935, 2002), r.between(1, 12), r.between(1, 28))));
        put(a, "STAMMKUNDE", xb::Value::logical(r.chance(35)));
        // Drawn in cents: 0 to 2500000 becomes 0.00 to 25000.00, well within ten places.
        put(a, "UMSATZ", num(r.between(0, 2500000) / 100.0, 10, 2));
        // About 30 of 100 customers get a note, and 40 of 100 of those a second one on a new line,
        // which may repeat the first. The rest keep the memo field as append_blank left it.
        if (r.chance(30)) {
            std::string memo = r.pick(notizen);
            if (r.chance(40)) memo += "\r\n" + r.pick(notizen);
            put(a, "NOTIZ", xb::Value::memo(xb::cp437_from_utf8(memo)));
        }
        // Runs after all fields are written. Orders draw from the full range of numbers, so some
        // can relate to a deleted customer.
        if (r.chance(2)) a.delete_record();
    }
    a.close();
}

// The part of an article that orders need: the key to relate by and the price to multiply.
struct Artikel {
    std::string nr;
    double preis;
};

// Writes the articles and also returns number and price of each in table order, so that
// make_bestell does not have to read the table back.
std::vector<Artikel> make_artikel(xb::Workspace& ws, Random& r) {
    ws.create_table("ARTIKEL.DBF", {{"ARTNR", 'C', 8, 0, 0},   {"BEZEICH", 'C', 30, 0, 0},
                                    {"GRUPPE", 'C', 15, 0, 0}, {"PREIS", 'N', 9, 2, 0},
                                    {"BESTAND", 'N', 6, 0, 0}, {"EINHEIT", 'C', 5, 0, 0},
                                    {"AKTIV", 'L', 1, 0, 0}});
    ws.use("ARTIKEL.DBF", xb::UseMode::Exclusive);
    xb::WorkArea& a = ws.current();
    std::vector<Artikel> out;
    int g = 0;
    for (const ArtikelDef& def : artikelgruppen) {
        ++g;
        int k = 0;
        for (const std::string& name : def.namen) {
            ++k;
            char nr[32];
            // Group and name count from 1, and the second part goes up in sevens: the fourth name
            // of the third group becomes A03-028. The highest is A10-056, seven characters in a
            // field of eight.
            std::snprintf(nr, sizeof nr, "A%02d-%03d", g, k * 7);
            // For the first group, 390 to 12900 cents gives prices from 3.90 to 129.00.
            double preis = r.between(def.preis_min, def.preis_max) / 100.0;
            a.append_blank();
            put(a, "ARTNR", text(nr));
            put(a, "BEZEICH", text(name));
            put(a, "GRUPPE", text(def.gruppe));
            put(a, "PREIS", num(preis, 9, 2));
            put(a, "BESTAND", num(r.between(0, 900), 6, 0));
            put(a, "EINHEIT", text(def.einheit));
            put(a, "AKTIV", xb::Value::logical(!r.chance(8)));
            // The same price that went into the record, so the amounts in BESTELL match the prices
            // in ARTIKEL.
            out.push_back({nr, preis});
        }
    }
    a.close();
    return out;
}

// Needs the list from make_artikel, which must not be empty because each order picks from it.
void make_bestell(xb::Workspace& ws, Random& r, const std::vector<Artikel>& artikel) {
    ws.create_table("BESTELL.DBF", {{"BESTNR", 'N', 7, 0, 0},  {"KUNDNR", 'N', 6, 0, 0},
                                    {"ARTNR", 'C', 8, 0, 0},   {"MENGE", 'N', 5, 0, 0},
                                    {"DATUM", 'D', 8, 0, 0},   {"BETRAG", 'N', 10, 2, 0},
                                    {"BEZAHLT", 'L', 1, 0, 0}});
    ws.use("BESTELL.DBF", xb::UseMode::Exclusive);
    xb::WorkArea& a = ws.current();
    // A julian day number, so adding 1 passes month and year ends without further care.
    long day = date(2023, 1, 2);
    for (int i = 1; i <= 3000; ++i) {
        const Artikel& art = r.pick(artikel);
        int menge = r.between(1, 24);
        // In 60 of 100 cases the order falls on the same day as the one before, otherwise on the
        // next. Dates therefore never go back as BESTNR rises, and 3000 orders spread over roughly
        // 1200 days.
        day += r.chance(60) ? 0 : 1;
        a.append_blank();
        put(a, "BESTNR", num(500000 + i, 7, 0));
        // Gives 1001 to 2000, the customer numbers that make_kunden assigns, so each order finds
        // its customer.
        put(a, "KUNDNR", num(1000 + r.between(1, 1000), 6, 0));
        put(a, "ARTNR", text(art.nr));
        put(a, "MENGE", num(menge, 5, 0));
        put(a, "DATUM", xb::Value::date(day));
        // The product of a binary fraction and a quantity can miss the exact cent, so it is
        // rounded to two decimals before it is stored. Three pieces at 3.90 give 11.70.
        put(a, "BETRAG", num(xb::round_half_away(art.preis * menge, 2), 10, 2));
        put(a, "BEZAHLT", xb::Value::logical(r.chance(85)));
    }
    a.close();
}

void make_personal(xb::Workspace& ws, Random& r) {
    ws.create_table("PERSONAL.DBF",
                    {{"PERSNR", 'N', 4, 0, 0},     {"NAME", 'C', 20, 0, 0},
                     {"VORNAME", 'C', 15, 0, 0},   {"ABTEILUNG", 'C', 15, 0, 0},
                     {"POSITION", 'C', 20, 0, 0},  {"STRASSE", 'C', 30, 0, 0},
                     {"PLZ", 'C', 5, 0, 0},        {"ORT", 'C', 25, 0, 0},
                     {"TELEFON", 'C', 15, 0, 0},   {"EINTRITT", 'D', 8, 0, 0},
                     {"GEHALT", 'N', 9, 2, 0},     {"URLAUB", 'N', 2, 0, 0},
                     {"VOLLZEIT", 'L', 1, 0, 0},   {"BEMERKUNG", 'C', 40, 0, 0}});
    ws.use("PERSONAL.DBF", xb::UseMode::Exclusive);
    xb::WorkArea& a = ws.current();
    const std::vector<std::string> abteilungen = {"Einkauf", "Verkauf", "Lager", "Buchhaltung",
                                                  "Versand", "Verwaltung"};
    const std::vector<std::string> positionen = {"Sachbearbeiter/in", "Teamleiter/in",
                                                 "Auszubildende/r", "Lagerist/in",
                                                 "Abteilungsleiter/in", "Assistent/in"};
    const std::vector<std::string> bemerkungen = {"", "", "Ersthelfer/in", "Betriebsrat",
                                                  "Teilzeit vormittags", "Elternzeit bis Juni",
                                                  "Führerschein Klasse C"};
    for (int i = 1; i <= 40; ++i) {
        bool frau = r.chance(50);
        // The index 0 to 4 limits employees to the first five towns; the list must keep at least
        // that many entries.
        const Stadt& s = staedte[static_cast<std::size_t>(r.between(0, 4))];
        // Drawn once because it decides both the salary and the VOLLZEIT field.
        bool vollzeit = !r.chance(25);
        a.append_blank();
        put(a, "PERSNR", num(100 + i, 4, 0));
        put(a, "NAME", text(r.pick(nachnamen)));
        put(a, "VORNAME", text(frau ? r.pick(vornamen_w) : r.pick(vornamen_m)));
        put(a, "ABTEILUNG", text(r.pick(abteilungen)));
        put(a, "POSITION", text(r.pick(positionen)));
        put(a, "STRASSE", text(r.pick(strassen) + " " + std::to_string(r.between(1, 90))));
        put(a, "PLZ", text(s.plz));
        put(a, "ORT", text(s.ort));
        put(a, "TELEFON", text(telefon(r, s)));
        // The entry date is always the first of a month.
        put(a, "EINTRITT", xb::Value::date(date(r.between(1988, 2024), r.between(1, 12), 1)));
        // Part-time staff get 60 percent of the drawn salary: 2200 becomes 1320.00.
        put(a, "GEHALT", num(r.between(2200, 6800) * (vollzeit ? 1.0 : 0.6), 9, 2));
        put(a, "URLAUB", num(r.between(26, 30), 2, 0));
        put(a, "VOLLZEIT", xb::Value::logical(vollzeit));
        put(a, "BEMERKUNG", text(r.pick(bemerkungen)));
    }
    a.close();
}

// Takes no generator and draws nothing. The table is created but not opened here, so there is
// nothing to close.
void make_termine(xb::Workspace& ws) {
    ws.create_table("TERMINE.DBF", {{"DATUM", 'D', 8, 0, 0},   {"UHRZEIT", 'C', 5, 0, 0},
                                    {"BETREFF", 'C', 40, 0, 0}, {"KUNDNR", 'N', 6, 0, 0},
                                    {"ERLEDIGT", 'L', 1, 0, 0}});
}

}  // namespace

// Returns 0 on success, 1 when the table engine reports an error and 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_gen <directory>\n");
        return 2;
    }
    // The table engine and the pinning of the header dates below both build on this one path, so
    // they reach the same files.
    std::filesystem::path dir = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(dir);
    try {
        xb::FileSystem fs("", dir.string());
        xb::Workspace ws(fs);
        xb::TableEnvironment env(ws);
        // All makers draw from this one generator in turn. Another seed, another order of calls or
        // one more draw in an early maker changes the records of the tables that follow.
        Random r(20240611u);
        make_kunden(ws, r);
        // Must come before the orders, which take article numbers and prices from the returned
        // list.
        std::vector<Artikel> artikel = make_artikel(ws, r);
        make_bestell(ws, r, artikel);
        make_personal(ws, r);
        make_termine(ws);
        // The tables have to be closed before their headers are pinned, so that the pinned date is
        // written last.
        ws.close_all();
        // A further table must be added to this list as well, or its header keeps the date of the
        // day it was written.
        for (const char* name : {"KUNDEN.DBF", "ARTIKEL.DBF", "BESTELL.DBF", "PERSONAL.DBF", "TERMINE.DBF"})
            karteo::tools::pin_header_date(dir / name);
    } catch (const xb::Error& e) {
        std::fprintf(stderr, "demo_gen: %s\n", e.full_message().c_str());
        return 1;
    }
    return 0;
}
