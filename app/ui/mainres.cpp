/*
 * Builds the main window's menu, accelerator table and toolbar as function-local statics, all
 * under IDR_MAINFRAME. Each is made on its first call and returned by reference on every later
 * call. The toolbar's non-separator buttons take the pictures of MakeToolbarStrip by position, so
 * adding, removing or moving a button means changing both lists in the same way.
 * RegisterMainResources gives the platform, by id, the command strings, the toolbar strip, the
 * logo and the state icons.
 */
#include "app/ui/mainres.h"

#include "app/ui/mainpics.h"
#include "platform/base/strres.h"
#include "platform/ui/dlgres.h"
#include "platform/ui/input.h"

namespace NApp
{

const NMenu::CMenuTemplate& MainMenu()
{
    using namespace NMenu;
    // In each label, "&" marks the mnemonic letter. The text after the tab is only shown next to
    // the item; the keys that fire commands are bound in MainAccelerators.
    static const CMenuTemplate res{IDR_MAINFRAME,
                                   {
                                       Popup("&Datei",
                                             {
                                                 Item(ID_PROJECT_NEW, "&Neu\tStrg+N"),
                                                 Item(ID_PROJECT_OPEN, "&Öffnen\tStrg+Ö"),
                                                 Item(ID_PROJECT_COPY, "&Speichern unter"),
                                                 Item(ID_PROJECT_DELETE, "&Löschen"),
                                                 Separator(),
                                                 Item(ID_FILE_PRINT, "&Drucken...\tStrg+D"),
                                                 Item(ID_FILE_PRINT_PREVIEW, "Seiten&ansicht"),
                                                 Item(ID_FILE_PRINT_SETUP, "Drucker&einrichtung..."),
                                                 Separator(),
                                                 Item(ID_LOGIN, "&Anmelden"),
                                                 Item(ID_USER_ADMIN, "&Benutzer einrichten"),
                                                 Separator(),
                                                 Item(ID_APP_EXIT, "&Beenden"),
                                             }),
                                       Popup("&Ansicht",
                                             {
                                                 Item(ID_VIEW_TOOLBAR, "&Symbolleiste"),
                                                 Item(ID_VIEW_STATUS_BAR, "Status&leiste"),
                                                 Separator(),
                                                 Item(ID_WCHN, "&Überwachung\t Strg+U"),
                                                 Item(ID_SHOW_STATE, "&Zustand\t Strg+Z"),
                                                 Item(ID_SHOW_PROTOCOL, "&Protokoll"),
                                                 Separator(),
                                                 Item(ID_PROJECT_INFO, "&Projektinformationen"),
                                             }),
                                       Popup("&Stammdaten",
                                             {
                                                 Item(ID_MLDR, "&Melder"),
                                                 Item(ID_VRKN, "&Verknüpfung"),
                                                 Item(ID_MRKR, "Me&rker"),
                                                 Separator(),
                                                 Item(ID_BACNET_OBJECTS, "BACnet Objekte"),
                                                 Item(ID_BACNET_REBUILD, "BACnet &Objekte neu anlegen"),
                                                 Separator(),
                                                 Item(ID_SETTINGS, "&Einstellungen"),
                                             }),
                                       Popup("&Funktionen",
                                             {
                                                 Item(ID_INBT, "&Inbetriebnahme\t Strg+I"),
                                                 Item(ID_SIMULATION, "&Simulation\t Strg+S"),
                                                 Separator(),
                                                 Item(ID_WRTN, "&Wartung\t Strg+W"),
                                                 Item(ID_WRTN_GRP, "Wartungs&gruppen"),
                                                 Item(ID_WRTN_TMPL, "&Wartungsvorlagen"),
                                                 Separator(),
                                                 Item(ID_DATA_SYNC, "Datenabgleich mit Zentrale"),
                                                 Item(ID_FACTORY_RESET, "Werkseinstellung der &Zentrale"),
                                             }),
                                       Popup("&Protokoll",
                                             {
                                                 Item(ID_TEST_PC, "PC-Protokoll"),
                                                 Item(ID_TEST_3964, "3964R-Protokoll"),
                                                 Item(ID_TEST_MODBUS, "MODBUS-Protokoll"),
                                                 Separator(),
                                                 Item(ID_WRTN_LOGS, "&Wartungsprotokolle"),
                                                 Item(ID_OPERATING_LOGS, "&Betriebsprotokolle"),
                                                 Item(ID_LOGFILE, "&Logdatei"),
                                             }),
                                       Popup("&?",
                                             {
                                                 Item(ID_APP_ABOUT, "Inf&o über..."),
                                             }),
                                   }};
    return res;
}

// Each entry is its flags, its key and the command it sends. A letter stands for its virtual-key
// code, so 'C' with Ctrl is Ctrl+C.
const NMenu::CAccelTemplate& MainAccelerators()
{
    // C is Ctrl plus a virtual key and S is Shift plus a virtual key. Entries that need other
    // flags spell them out.
    constexpr BYTE C = FVIRTKEY | FCONTROL;
    constexpr BYTE S = FVIRTKEY | FSHIFT;
    // Several commands have two bindings: copy is Ctrl+C and Ctrl+Insert, paste is Ctrl+V and
    // Shift+Insert, and cut is Ctrl+X and Shift+Delete.
    static const NMenu::CAccelTemplate res{IDR_MAINFRAME,
                                           {
                                               {C, 'C', ID_EDIT_COPY},
                                               {C, 'I', ID_INBT},
                                               // The project's "Neu" and "Öffnen", not the framework's
                                               // document commands, which would empty the view.
                                               {C, 'N', ID_PROJECT_NEW},
                                               {C, 'O', ID_PROJECT_OPEN},
                                               {C, 'P', ID_FILE_PRINT},
                                               {C, 'S', ID_SIMULATION},
                                               {C, 'U', ID_WCHN},
                                               {C, 'V', ID_EDIT_PASTE},
                                               {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
                                               {S, VK_DELETE, ID_EDIT_CUT},
                                               {FVIRTKEY, VK_F1 + 5, ID_NEXT_PANE},
                                               {S, VK_F1 + 5, ID_PREV_PANE},
                                               {C, VK_INSERT, ID_EDIT_COPY},
                                               {S, VK_INSERT, ID_EDIT_PASTE},
                                               {C, 'W', ID_WRTN},
                                               {C, 'X', ID_EDIT_CUT},
                                               {C, 'Y', ID_FILE_SAVE},
                                               {C, 'Z', ID_SHOW_STATE},
                                           }};
    return res;
}

const NMenu::CToolBarTemplate& MainToolBar()
{
    // The 24 x 24 button size matches the cells of the picture strip. Of the 18 ids, the 5
    // ID_SEPARATOR entries take no picture, which leaves the 13 pictures of the strip.
    static const NMenu::CToolBarTemplate res{IDR_MAINFRAME,
                                             24,
                                             24,
                                             {ID_PROJECT_NEW, ID_PROJECT_OPEN, ID_PROJECT_COPY, ID_SEPARATOR,
                                              ID_FILE_PRINT, ID_SEPARATOR, ID_WCHN, ID_SHOW_STATE, ID_SEPARATOR,
                                              ID_WRTN, ID_SIMULATION, ID_INBT, ID_SEPARATOR, ID_VRKN, ID_MLDR, ID_MRKR,
                                              ID_SEPARATOR, ID_APP_ABOUT}};
    return res;
}

namespace
{
// One registered string: a command or resource id and its text.
struct SString
{
    UINT id;
    const char* text;
};

// Prompt for the status bar, then the tool tip.
const SString kStrings[] = {
    {IDR_MAINFRAME, "TVX4800"},
    {ID_PROJECT_NEW, "Legt eine neue Projektdatenbank an\nNeues Projekt"},
    {ID_PROJECT_OPEN, "Öffnet eine vorhandene Projektdatenbank\nProjekt öffnen"},
    {ID_PROJECT_COPY, "Kopiert das Projekt unter einem neuen Namen und arbeitet mit der Kopie weiter\nSpeichern unter"},
    {ID_PROJECT_DELETE, "Löscht die Datei des geöffneten Projekts\nProjekt löschen"},
    {ID_FILE_PRINT, "Druckt die Meldungsliste der Überwachung\nDrucken"},
    {ID_FILE_PRINT_PREVIEW, "Zeigt die Meldungsliste, wie sie gedruckt wird\nSeitenansicht"},
    {ID_FILE_PRINT_SETUP, "Wählt den Drucker und seine Einstellungen\nDruckereinrichtung"},
    {ID_LOGIN, "Meldet einen anderen Benutzer an\nAnmelden"},
    {ID_USER_ADMIN, "Legt Benutzer an und ändert ihre Rechte\nBenutzer einrichten"},
    {ID_APP_EXIT, "Beendet das Programm\nBeenden"},
    {ID_WCHN, "Schaltet die Überwachung des Busses ein oder aus\nÜberwachung"},
    {ID_SHOW_STATE, "Zeigt den Zustand aller Module\nZustand"},
    {ID_SHOW_PROTOCOL, "Zeigt die Meldungsliste der Überwachung\nProtokoll"},
    {ID_PROJECT_INFO, "Zeigt und ändert die Angaben zum Projekt\nProjektinformationen"},
    {ID_MLDR, "Melder neu anlegen und bearbeiten\nMelder"},
    {ID_VRKN, "Verknüpfungen neu anlegen und bearbeiten\nVerknüpfungen"},
    {ID_MRKR, "Merker neu anlegen und bearbeiten\nMerker"},
    {ID_BACNET_OBJECTS, "Einstellungen der BACnet Objekte \nBACnet Objekte"},
    {ID_BACNET_REBUILD, "Legt alle BACnet Objekte der Zentrale neu an\nBACnet Objekte neu anlegen"},
    {ID_SETTINGS, "Ändert die Einstellungen des Projekts\nEinstellungen"},
    {ID_INBT, "Nimmt den Bus in Betrieb\nInbetriebnahme"},
    {ID_SIMULATION, "Simuliert Eingänge und setzt Ausgänge\nSimulation"},
    {ID_WRTN, "Führt Wartungsläufe durch und bearbeitet sie\nWartung"},
    {ID_WRTN_GRP, "Legt Wartungsgruppen an und bearbeitet sie\nWartungsgruppen"},
    {ID_WRTN_TMPL, "Legt Wartungsvorlagen an und bearbeitet sie\nWartungsvorlagen"},
    {ID_DATA_SYNC, "Gleicht die Stammdaten mit der Zentrale ab\nDatenabgleich"},
    {ID_FACTORY_RESET, "Löscht alle Daten in der Zentrale\nWerkseinstellung"},
    {ID_TEST_PC, "Testet das PC-Protokoll mit der Zentrale\nPC-Protokoll"},
    {ID_TEST_3964, "Testet das 3964R-Protokoll\n3964R-Protokoll"},
    {ID_TEST_MODBUS, "Testet das MODBUS-Protokoll\nMODBUS-Protokoll"},
    {ID_WRTN_LOGS, "Zeigt die Protokolle durchgeführter Wartungen\nWartungsprotokolle"},
    {ID_OPERATING_LOGS, "Zeigt die Betriebsprotokolle\nBetriebsprotokolle"},
    {ID_LOGFILE, "Zeigt eine Logdatei\nLogdatei"},
    {ID_APP_ABOUT, "Zeigt Programminformationen und die Version\nInfo"},
    {ID_INDICATOR_DATE, "Datum"},
    {ID_INDICATOR_TIME, "Zeit"},
};
} // namespace

// The static flag makes every call after the first return at once, so the strings and pictures are
// drawn and registered a single time per run.
void RegisterMainResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Each text goes in under its own id, and an id listed twice would take the later text.
    // Entries with a "\n" hold the status-bar prompt before it and the tool tip after it.
    for (const SString& s : kStrings)
        NPlat::SetStringRes(s.id, s.text);
    // The toolbar strip is registered under IDR_MAINFRAME, the same id the toolbar template
    // carries, and the logo under IDB_VIEW_LOGO.
    NPlat::SetBitmap(IDR_MAINFRAME, MakeToolbarStrip());
    NPlat::SetBitmap(IDB_VIEW_LOGO, MakeLogo());
    // The seven state icons, each drawn by MakeStateIcon for its id. An id added to mainres.h must
    // also be added here and given its colour and mark there.
    for (const int id : {IDI_ZNTR_SILENT, IDI_ZNTR_IDLE, IDI_PORT_CLOSED, IDI_LINK_UNDECIDED, IDI_OTHER_PROTOCOL,
                         IDI_LINE_RECEIVED, IDI_LINE_SENT})
        NPlat::SetIcon(id, MakeStateIcon(id));
}

} // namespace NApp
