#include "editors/ui/mldr_dlg.h"

#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "framework/excp.h"
#include "framework/values.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/gdi/font.h"
#include "platform/ui/dlgdata.h"
#include "project/io_rename.h"
#include "project/mldr_mngr.h"
#include "project/mldr_typ.h"
#include "project/prop_card.h"

#include <QFontMetrics>
#include <QSizePolicy>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace
{

constexpr int WIDTH_HEADING = 15;
constexpr int WIDTH_SNR = 90;
constexpr int WIDTH_TYP = 80;
constexpr int MAX_REGNR = 999;
constexpr int MAX_BUS = 999;
constexpr int MAX_SPSDW = 255;

// A number with at least nWidth digits, or the empty text.
CString Digits(int nValue, int nWidth, bool bBlank)
{
    CString text;
    if (!bBlank)
        text.Format("%0*d", nWidth, nValue);
    return text;
}

// A number cell: empty gives 0; false for a text that is not a whole number of digits.
bool CellNumber(const CString& strText, long& nValue)
{
    const std::string& text = strText.Str();
    nValue = 0;
    if (text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return false;
    nValue = text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
    return true;
}

bool IsDamperType(const CString& strTyp)
{
    return strTyp == "Tirl" || strTyp == "Tirlo" || strTyp == "Rusk";
}

CStringArray* TypeNames()
{
    std::vector<NMldr::CTyp> types;
    NMldr::CMngr::GetTypeTable(types);
    auto* pNames = new CStringArray;
    for (const NMldr::CTyp& typ : types)
        pNames->Add(typ.m_strName);
    return pNames;
}

CStringArray* Choices(std::initializer_list<const char*> texts)
{
    auto* pList = new CStringArray;
    for (const char* text : texts)
        pList->Add(text);
    return pList;
}

} // namespace

const NDlg::CDlgTemplate& CMldrDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Stammdaten der Melder",
        {Custom(IDC_MLDR_GRID, "MFCGrid").Chars(130).Lines(15), Static("Ausgänge / Eingänge"),
         Row({Custom(IDC_IO_GRID, "MFCGrid").Chars(118).Lines(11),
              ButtonColumn({Push(IDC_NEW, "&Neu"), Push(IDC_SAVE, "&Speichern"), Push(IDC_DELETE, "&Löschen"),
                            Push(IDC_PRINT, "&Drucken"), Push(IDC_ASSIGN, "&Zuordnung der Tirl-Module"),
                            Push(IDC_AUTO_ASSIGN, "&Automatische Zuordnung"),
                            Push(IDC_CLEAR_ASSIGN, "Zuordnung &Löschen"), Stretch(), Push(IDC_EXIT, "&Beenden")})})}};
    return res;
}

const NMenu::CMenuTemplate& CMldrDlg::Menu()
{
    using namespace NMenu;
    static const CMenuTemplate res{
        IDR_MENU,
        {Popup("&Melder",
               {Item(ID_MLDR_NEW, "&Neu"), Item(ID_MLDR_SAVE, "&Speichern"), Item(ID_MLDR_DELETE, "&Löschen"),
                Separator(), Item(ID_MLDR_PRINT, "Melderliste &Drucken"), Separator(), Item(ID_MLDR_EXIT, "&Beenden"),
                Separator(), Item(ID_EXPORT_EDE, "BACnet EDE Projektdatei erzeugen"),
                Item(ID_EXPORT_EAKENNUNG, "Export aller E/A Kennungen"),
                Item(ID_IMPORT_EAKENNUNG, "Import aller E/A Kennungen")}),
         Popup("&Transfer", {Item(ID_SEND_EAKENNUNG, "E/A-Kennung an Zentrale senden"),
                             Item(ID_SEND_DESCRIPTION, "BACnet-Description an Zentrale senden"),
                             Item(ID_SEND_DISPQ, "Zuordnung DISPQ-Module an Zentrale senden"), Separator(),
                             Item(ID_SEND_REGNR, "&Sende Registernr. an Zentrale"),
                             Item(ID_SEND_DATAWORDS, "&Sende Datenworte an Zentrale"), Separator(),
                             Item(ID_SET_REGNR_1TO1, "1:1-Registerzuordnung für MODBUS einstellen"),
                             Item(ID_SET_DATAWORDS_1TO1, "Standard-Datenwortzuordnung für 3964R einstellen"),
                             Separator(), Item(ID_DELETE_ALL_DISPQ, "Zuordnung ALLER QMB/DISPQ Module löschen")})}};
    return res;
}

CMldrDlg::CMldrDlg(CWnd* pParent, IMldrDlgHost* pHost, IMldrDlgZntr* pZntr)
    : CDialog(Template(), pParent), m_pHost(pHost), m_pZntr(pZntr)
{
    NAsk::AskFlag(NAsk::eSaveMldr) = TRUE;
    NAsk::AskFlag(NAsk::eDeleteMldr) = TRUE;
    m_card.Clear();
    const auto map = [this](int nMenu, int nButton, void (CMldrDlg::*pfn)()) {
        MapCommand(nMenu, pfn);
        if (nButton)
            MapCommand(nButton, pfn);
    };
    map(ID_MLDR_NEW, IDC_NEW, &CMldrDlg::OnNew);
    map(ID_MLDR_SAVE, IDC_SAVE, &CMldrDlg::OnSave);
    map(ID_MLDR_DELETE, IDC_DELETE, &CMldrDlg::OnDelete);
    map(ID_MLDR_PRINT, IDC_PRINT, &CMldrDlg::OnPrintList);
    map(ID_MLDR_EXIT, IDC_EXIT, &CMldrDlg::OnExit);
    map(ID_EXPORT_EDE, 0, &CMldrDlg::OnExportEde);
    map(ID_EXPORT_EAKENNUNG, 0, &CMldrDlg::OnExportEAKennung);
    map(ID_IMPORT_EAKENNUNG, 0, &CMldrDlg::OnImportEAKennung);
    map(ID_SEND_EAKENNUNG, 0, &CMldrDlg::OnSendEAKennung);
    map(ID_SEND_DESCRIPTION, 0, &CMldrDlg::OnSendDescription);
    map(ID_SEND_DISPQ, 0, &CMldrDlg::OnSendDispqTable);
    map(ID_SEND_REGNR, 0, &CMldrDlg::OnSendRegNr);
    map(ID_SEND_DATAWORDS, 0, &CMldrDlg::OnSendDataWords);
    map(ID_SET_REGNR_1TO1, 0, &CMldrDlg::OnSetRegNr1to1);
    map(ID_SET_DATAWORDS_1TO1, 0, &CMldrDlg::OnSetDataWords1to1);
    map(ID_DELETE_ALL_DISPQ, 0, &CMldrDlg::OnDeleteAllDispq);
    map(0, IDC_ASSIGN, &CMldrDlg::OnAssignDispq);
    map(0, IDC_AUTO_ASSIGN, &CMldrDlg::OnAutoAssignDispq);
    map(0, IDC_CLEAR_ASSIGN, &CMldrDlg::OnClearDispq);
}

CMldrDlg::~CMldrDlg() = default;

void CMldrDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_MLDR_GRID, m_mldrGrid);
    DDX_Grid(pDX, IDC_IO_GRID, m_ioGrid);
}

bool CMldrDlg::HasRight() const
{
    return m_pHost && m_pHost->HasRight(c_nRightEdit);
}

// ---------------------------------------------------------------------------------------------
// Opening

void CMldrDlg::SetupMldrColumns()
{
    const UINT nChoices = GRIDCOL_CHOICES;
    // The row leave is asked, so that a row that cannot be left keeps the focus.
    m_mldrGrid.SetupColumns(
        GRIDF_ROWSELECT | GRIDF_SELECTSORT | GRIDF_ASKROWLEAVE,
        // The serial cell takes whatever is typed: a serial is stored or refused, never cut.
        {new CGridColumnDesc(COL_SNR, "Seriennr", 0, 0, 0),
         new CGridColumnDesc(COL_TYP, "Meldertyp", 0, 0, nChoices, TypeNames()),
         new CGridColumnDesc(COL_DEVTYPE, "Klappe", 0, 0, nChoices, Choices({"ERK", "BSK"})),
         new CGridColumnDesc(COL_ORT, "Einbauort", 60, 0, 0), new CGridColumnDesc(COL_GRUPPE, "Gruppe", 60, 0, 0),
         new CGridColumnDesc(COL_NORM, "Normal", 0, 0, nChoices, NMldr::NewStateTextList().release()),
         new CGridColumnDesc(COL_USED, "Benutzt", 0, 0, nChoices, NLib::CYesNoStr::GetOptions().release()),
         new CGridColumnDesc(COL_BUS, "Bus-Nr.", 3, 0, 0), nullptr});
    // A module is added at the end of the list (as by "&Neu"); the Delete key on a module's row
    // asks as "&Löschen" does, which deletes the one module shown selected.
    m_mldrGrid.Allow({.bNewRows = true, .nDeleteKey = IDC_DELETE});
    if (m_bProt3964R)
    {
        m_mldrGrid.AddColumn(COL_SPSDB, "SPS-DB", 2, 0, 0);
        m_mldrGrid.AddColumn(COL_SPSDW, "SPS-DW", 3, 0, 0);
        m_mldrGrid.AddColumn(COL_ERWDB, "Erweit.-DB", 0, 0, GRIDCOL_READONLY);
    }
    else if (m_bProtModbus)
        m_mldrGrid.AddColumn(COL_REGNR, "Reg-Nr.", 6, 0, 0);
}

void CMldrDlg::SetupIoColumns()
{
    const UINT nChoices = GRIDCOL_CHOICES;
    m_ioGrid.SetupColumns(
        GRIDF_ROWSELECT | GRIDF_SELECTSORT,
        {new CGridColumnDesc(IO_BEZ, "Objektname", 49, 0, 0),
         new CGridColumnDesc(IO_TYP, "Typ", 0, 0, GRIDCOL_READONLY),
         new CGridColumnDesc(IO_NR, "E/A-Nr.", 0, 0, GRIDCOL_READONLY),
         new CGridColumnDesc(IO_NORM, "Sollwert", 0, 0, nChoices, NMldr::NewStateTextList().release()),
         new CGridColumnDesc(IO_USED, "Benutzt", 0, 0, nChoices, NLib::CYesNoStr::GetOptions().release()),
         new CGridColumnDesc(IO_GROUP, "Wart.-gruppe", 0, 0, GRIDCOL_READONLY), nullptr});
    if (m_bShowIoName2)
        m_ioGrid.AddColumn(IO_NUTZ, "Wartungsname", 49, 0, 0);
    // A module has the inputs and outputs of its type: no key adds or takes away one, and each
    // keeps a set value and a used flag.
    m_ioGrid.Allow({});
}

void CMldrDlg::LayoutColumns()
{
    // Every column as wide as its texts, "Seriennr" and "Meldertyp" at least at their widths;
    // "Einbauort" and "Gruppe" share what the others leave of the window.
    m_mldrGrid.FitAllColumnsToText();
    m_mldrGrid.SetColumnWidth(0, WIDTH_HEADING);
    m_mldrGrid.SetColumnWidth(1, std::max(WIDTH_SNR, m_mldrGrid.GetColumnWidth(1)));
    m_mldrGrid.SetColumnWidth(2, std::max(WIDTH_TYP, m_mldrGrid.GetColumnWidth(2)));
    m_mldrGrid.SetColumnWidth(4, 0);
    m_mldrGrid.SetColumnWidth(5, 0);
    m_mldrGrid.StretchColumnsToWindow();
}

BOOL CMldrDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CPropCard& prop = GetLivePropCard();
    m_bProt3964R = prop.m_prot.Is3964R();
    m_bProtModbus = prop.m_prot.IsModbus();
    m_bShowIoName2 = prop.m_opt.m_bShowIOname2;
    m_mldrGrid.SetRecordRow(0);
    try
    {
        SetupMldrColumns();
        SetupIoColumns();
    }
    catch (const std::bad_alloc&)
    {
        MessageBox("Nicht genügend Arbeitsspeicher.", "Fehler", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    if (m_menu.LoadMenu(Menu()))
        SetMenu(&m_menu);
    BOOL bFilled = FALSE;
    try
    {
        bFilled = g_pMldrMngr->FillCtlg(&m_mldrGrid, nullptr, nullptr);
        g_pMldrMngr->OnCloseCard();
    }
    catch (const CDaoException& e)
    {
        ShowDbError("Die Melder konnten nicht gelesen werden", e.GetDescription());
    }
    // The assignment buttons keep their room while hidden: the grids do not change their width
    // from one module to the next.
    for (int nID : {IDC_ASSIGN, IDC_AUTO_ASSIGN, IDC_CLEAR_ASSIGN})
        if (CWnd* pButton = GetDlgItem(nID); pButton && pButton->GetWidget())
        {
            QSizePolicy policy = pButton->GetWidget()->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            pButton->GetWidget()->setSizePolicy(policy);
        }
    SizeToContents();
    if (bFilled)
        LayoutColumns();
    // The texts of the columns are known: "Eingang", two digits, "An", "Ja", a group name.
    {
        const QFontMetrics metrics(NPlat::ToQFont(m_ioGrid.GetGridFont()));
        const int nMin = metrics.horizontalAdvance("Ausgang   ");
        m_ioGrid.SetColumnWidth(0, WIDTH_HEADING);
        for (int c = 2; c < m_ioGrid.GetColumnCount(); ++c)
            m_ioGrid.SetColumnWidth(
                c, std::max(nMin, metrics.horizontalAdvance(QString::fromUtf8(m_ioGrid.GetCellText(0, c).GetString()) +
                                                            "   ")));
    }
    CardToIoGrid();
    m_mldrGrid.SetFocus();
    if (m_mldrGrid.GetRowCount() > 1)
    {
        m_mldrGrid.SelectRow(1);
        m_mldrGrid.SetFocusCell(1, 1);
        // A focus already on the row enters nothing: the first module is loaded here then.
        if (CurRow() == 0)
            OnRowEntered(1, 1);
    }
    CardToRow();
    UpdateButtons();
    return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Card and rows

void CMldrDlg::CardToIoGrid()
{
    m_ioGrid.SetRowCount(static_cast<int>(m_card.m_arrIo.size()) + 1);
    int nRow = 1;
    for (const NMldr::CCard::CIo& io : m_card.m_arrIo)
    {
        m_ioGrid.SetRowHeadingText(nRow, "");
        m_ioGrid.SetRowData(nRow, static_cast<DWORD>(io.m_nId));
        m_ioGrid.SetCellTextById(nRow, IO_BEZ, io.m_strBez);
        m_ioGrid.SetCellTextById(nRow, IO_NUTZ, io.m_strNutz);
        m_ioGrid.SetCellTextById(nRow, IO_TYP, NLib::CInOutStr(CString(io.m_cTyp)));
        m_ioGrid.SetCellTextById(nRow, IO_NR, Digits(io.m_nNr, 2, false));
        m_ioGrid.SetCellTextById(nRow, IO_NORM, NMldr::StateToText(io.m_nNorm));
        m_ioGrid.SetCellYesNoById(nRow, IO_USED, io.m_nBenutzt != 0);
        m_ioGrid.SetCellTextById(nRow, IO_GROUP, io.m_strMgCode, static_cast<int>(io.m_nMgId));
        ++nRow;
    }
    // The identifier takes the room the other columns leave; no column narrower than its texts.
    m_ioGrid.StretchColumnsToWindow();
}

void CMldrDlg::NewCard()
{
    m_card.Clear();
    m_card.m_strTyp = "Kabo";
    m_card.m_nNorm = 1;
    m_card.m_nBenutzt = 1;
}

void CMldrDlg::CardToRow()
{
    if (CurRow() <= 0 || CurRow() >= m_mldrGrid.GetRowCount())
        return;
    const auto nRowId = static_cast<LONG>(m_mldrGrid.GetRowData(CurRow()));
    if (nRowId != 0 && nRowId != m_card.m_nId)
        return;
    const int r = CurRow();
    m_mldrGrid.SetRowData(r, static_cast<DWORD>(m_card.m_nId));
    if (m_card.m_nId != 0)
    {
        m_mldrGrid.SetRowHeadingText(r, "");
        m_mldrGrid.SetCellTextById(r, COL_SNR, m_card.m_strSnr);
        m_mldrGrid.SetCellTextById(r, COL_DEVTYPE, m_card.m_strDevType);
        m_mldrGrid.SetCellTextById(r, COL_ORT, m_card.m_strOrt);
        m_mldrGrid.SetCellTextById(r, COL_GRUPPE, m_card.m_strGruppe);
    }
    // A new module's row keeps what the user typed, and shows the choices it is stored with.
    m_mldrGrid.SetCellTextById(r, COL_TYP, m_card.m_strTyp);
    m_mldrGrid.SetCellTextById(r, COL_NORM, NMldr::StateToText(m_card.m_nNorm));
    m_mldrGrid.SetCellYesNoById(r, COL_USED, m_card.m_nBenutzt != 0);
    // A column the protocol does not show is left (the grid has no such GUI-ID).
    for (int nGuiId : {COL_SPSDB, COL_ERWDB, COL_SPSDW, COL_REGNR, COL_BUS})
        m_mldrGrid.SetCellTextById(r, nGuiId, NumberText(nGuiId));
    // The device type belongs to the damper modules only.
    int nDevCol = 0;
    if (m_mldrGrid.GetColumns().FindById(COL_DEVTYPE, nDevCol))
    {
        const CString strTyp = m_mldrGrid.GetCellTextById(r, COL_TYP);
        const UINT nState = m_mldrGrid.GetCellState(r, nDevCol);
        m_mldrGrid.SetCellState(r, nDevCol, IsDamperType(strTyp) ? nState & ~GVIS_READONLY : nState | GVIS_READONLY);
    }
    CardToIoGrid();
    m_bDispq = m_card.m_strTyp == "DISPQ";
    m_mldrGrid.StretchColumnsToWindow();
    m_ioGrid.Invalidate();
    UpdateButtons();
}

CString CMldrDlg::NumberText(int nGuiId) const
{
    switch (nGuiId)
    {
    case COL_SPSDB: {
        const int nDb = VdwToSpsDb(m_card.m_nVdw);
        return Digits(nDb, 2, nDb == 0);
    }
    case COL_ERWDB: {
        const int nErwDb = VdwToErwDb(m_card.m_nVdw);
        return Digits(nErwDb, 2, nErwDb == 0);
    }
    case COL_SPSDW: {
        const int nDw = VdwToSpsDw(m_card.m_nVdw);
        return Digits(nDw, 3, nDw == 0 && m_card.m_nBus == 0);
    }
    case COL_REGNR:
        return Digits(m_card.m_nRegNr, 3, m_card.m_nRegNr == 0);
    case COL_BUS:
        return Digits(m_card.m_nBus, 3, m_card.m_nBus == 0);
    default:
        return CString();
    }
}

BOOL CMldrDlg::CheckNumberCells()
{
    if (CurRow() <= 0 || CurRow() >= m_mldrGrid.GetRowCount())
        return TRUE;
    struct TCell
    {
        int nGuiId;
        long nMin;
        long nMax;
        CString strText;
    };
    std::vector<TCell> cells;
    if (m_bProtModbus)
        cells.push_back({COL_REGNR, 0, MAX_REGNR, "Die Register Number muß im Bereich 1 - 999 liegen."});
    if (m_bModified)
    {
        // A serial that is no number the unit's tables carry; an empty one is given the record id.
        if (const CString strSnr = m_mldrGrid.GetCellTextById(CurRow(), COL_SNR);
            !strSnr.IsEmpty() && !NMldr::IsValidSnr(strSnr))
        {
            MessageBox(NMldr::SnrRuleText(), NPlat::GetAppName(), MB_OK);
            m_mldrGrid.SetCellTextById(CurRow(), COL_SNR, m_card.m_strSnr);
            m_mldrGrid.Invalidate();
            return FALSE;
        }
        cells.push_back({COL_BUS, 0, MAX_BUS, "Die Bus-Nr. muß im Bereich 1 - 999 liegen."});
        if (m_bProt3964R)
        {
            // A block below the first one, or a word past its block, would give another data word.
            const long nFirst = GetLivePropCard().m_prot.m_nSpsDB;
            CString strDb;
            strDb.Format("Der SPS-DB muß im Bereich %ld - %ld liegen.", nFirst, nFirst + MAX_SPSDW);
            cells.push_back({COL_SPSDB, nFirst, nFirst + MAX_SPSDW, strDb});
            cells.push_back({COL_SPSDW, 0, MAX_SPSDW, "Das SPS-DW muß im Bereich 0 - 255 liegen."});
        }
    }
    for (const TCell& cell : cells)
    {
        long nValue = 0;
        if (CellNumber(m_mldrGrid.GetCellTextById(CurRow(), cell.nGuiId), nValue) && nValue >= cell.nMin &&
            nValue <= cell.nMax)
            continue;
        MessageBox(cell.strText, NPlat::GetAppName(), MB_OK);
        // The cell shows the card's number again; the row's other edits stay.
        m_mldrGrid.SetCellTextById(CurRow(), cell.nGuiId, NumberText(cell.nGuiId));
        m_mldrGrid.Invalidate();
        return FALSE;
    }
    return TRUE;
}

void CMldrDlg::RowToCard()
{
    if (CurRow() <= 0 || CurRow() >= m_mldrGrid.GetRowCount())
        return;
    const int r = CurRow();
    // Fields the grids do not show keep what the card was loaded with.
    const NMldr::CCard loaded = m_card;
    m_card.m_nId = static_cast<LONG>(m_mldrGrid.GetRowData(r));
    m_card.m_strSnr = m_mldrGrid.GetCellTextById(r, COL_SNR);
    m_card.m_strTyp = m_mldrGrid.GetCellTextById(r, COL_TYP);
    m_card.m_strDevType = m_mldrGrid.GetCellTextById(r, COL_DEVTYPE);
    m_card.m_strOrt = m_mldrGrid.GetCellTextById(r, COL_ORT);
    m_card.m_strGruppe = m_mldrGrid.GetCellTextById(r, COL_GRUPPE);
    // A new row's empty cells keep the card's defaults (normally on, used).
    const CString strNorm = m_mldrGrid.GetCellTextById(r, COL_NORM);
    if (!strNorm.IsEmpty())
        m_card.m_nNorm = NMldr::StateFromText(strNorm);
    const CString strUsed = m_mldrGrid.GetCellTextById(r, COL_USED);
    if (!strUsed.IsEmpty())
        m_card.m_nBenutzt = NLib::CYesNoStr::IsYesText(strUsed) ? 1 : 0;
    if (m_bProt3964R)
        m_card.m_nVdw = static_cast<WORD>(SpsDbDwToVdw(std::atoi(m_mldrGrid.GetCellTextById(r, COL_SPSDB)),
                                                       std::atoi(m_mldrGrid.GetCellTextById(r, COL_SPSDW))));
    if (m_bProtModbus)
        m_card.m_nRegNr = static_cast<WORD>(std::atoi(m_mldrGrid.GetCellTextById(r, COL_REGNR)));
    m_card.m_nBus = static_cast<WORD>(std::atoi(m_mldrGrid.GetCellTextById(r, COL_BUS)));

    m_card.m_arrIo.clear();
    for (int nRow = 1; nRow < m_ioGrid.GetRowCount(); ++nRow)
    {
        NMldr::CCard::CIo io;
        io.m_nId = static_cast<LONG>(m_ioGrid.GetRowData(nRow));
        io.m_cTyp = NLib::CInOutStr::GetCode(m_ioGrid.GetCellTextById(nRow, IO_TYP));
        io.m_nNr = static_cast<BYTE>(std::atoi(m_ioGrid.GetCellTextById(nRow, IO_NR)));
        // The row as loaded: its actual value, and its maintenance name while that is hidden.
        for (const NMldr::CCard::CIo& old : loaded.m_arrIo)
            if (io.m_nId != 0 ? old.m_nId == io.m_nId
                              : old.m_nId == 0 && old.m_cTyp == io.m_cTyp && old.m_nNr == io.m_nNr)
            {
                io = old;
                break;
            }
        io.m_strSnr = m_card.m_strSnr;
        io.m_strBez = NMldr::IoName(m_ioGrid.GetCellTextById(nRow, IO_BEZ));
        if (m_bShowIoName2)
            io.m_strNutz = m_ioGrid.GetCellTextById(nRow, IO_NUTZ);
        int nMgId = 0;
        io.m_strMgCode = m_ioGrid.GetCellTextById(nRow, IO_GROUP, &nMgId);
        io.m_nMgId = nMgId;
        io.m_nBenutzt = NLib::CYesNoStr::IsYesText(m_ioGrid.GetCellTextById(nRow, IO_USED)) ? 1 : 0;
        io.m_nNorm = NMldr::StateFromText(m_ioGrid.GetCellTextById(nRow, IO_NORM));
        m_card.m_arrIo.push_back(io);
    }
}

BOOL CMldrDlg::TakeMngrCard()
{
    NMldr::CCard* pCard = nullptr;
    if (!g_pMldrMngr->GetCard(&pCard) || !pCard || pCard->m_nId == 0)
        return FALSE;
    m_card = *pCard;
    return TRUE;
}

BOOL CMldrDlg::LoadModule(LONG nId)
{
    BOOL bTaken = FALSE;
    try
    {
        g_pMldrMngr->OnCloseCard();
        bTaken = nId != 0 && g_pMldrMngr->OnTakeCard(nId) && TakeMngrCard();
    }
    catch (const CDaoException& e)
    {
        ShowDbError("Der Melder konnte nicht gelesen werden", e.GetDescription());
    }
    if (bTaken)
        NMldr::CMngr::FitIoToType(m_card);
    return bTaken;
}

void CMldrDlg::ReloadCurRow()
{
    if (CurRow() <= 0 || CurRow() >= m_mldrGrid.GetRowCount() || m_card.m_nId == 0)
        return;
    LoadModule(m_card.m_nId);
    m_bModified = FALSE;
    CardToRow();
}

NMldr::CCard CMldrDlg::StoredCard() const
{
    NMldr::CCard* pCard = nullptr;
    if (m_card.m_nId != 0 && g_pMldrMngr->GetCard(&pCard) && pCard && pCard->m_nId == m_card.m_nId)
        return *pCard;
    return m_card;
}

void CMldrDlg::FocusRow(int nRow)
{
    m_mldrGrid.EnsureCellVisible(nRow, 1);
    m_mldrGrid.SelectRow(nRow);
    m_mldrGrid.SetFocusCell(nRow, 1);
}

void CMldrDlg::EnableButton(int nID, BOOL bEnable)
{
    if (CWnd* pButton = GetDlgItem(nID))
        pButton->EnableWindow(bEnable);
}

void CMldrDlg::UpdateButtons()
{
    const BOOL bRight = HasRight() ? TRUE : FALSE;
    EnableButton(IDC_NEW, bRight);
    EnableButton(IDC_DELETE, bRight);
    EnableButton(IDC_SAVE, bRight && m_bModified);
    for (int nID : {IDC_ASSIGN, IDC_AUTO_ASSIGN, IDC_CLEAR_ASSIGN})
        if (CWnd* pButton = GetDlgItem(nID))
            pButton->ShowWindow(m_bDispq ? SW_SHOW : SW_HIDE);
}

void CMldrDlg::ShowDbError(const CString& strWhat, const CString& strError)
{
    MessageBox(strWhat + ":\n" + strError, "Fehler", MB_OK | MB_ICONERROR);
}

// ---------------------------------------------------------------------------------------------
// Storing and leaving

BOOL CMldrDlg::SaveCard()
{
    if (CurRow() <= 0 || !CheckNumberCells())
        return FALSE;
    CWaitCursor wait;
    RowToCard();
    if (m_card.m_strTyp.IsEmpty())
    {
        m_card.m_strTyp = "Kabo";
        m_card.m_nNorm = 1;
        m_card.m_nBenutzt = 1;
    }
    // A new module is stored with the rows of the type its row shows.
    const bool bNew = m_card.m_nId == 0;
    if (bNew && m_card.m_arrIo.empty())
        NMldr::CMngr::FitIoToType(m_card);
    // Texts that did not come through a typed edit (pasted, or stored before): the unit would
    // get "?" for what code page 1252 lacks.
    if (const CString strRefusal = TextsRefusal(); !strRefusal.IsEmpty())
    {
        MessageBox(strRefusal + "\r\n\nSpeichern nicht möglich.", "Meldung", MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    // The rows in the order the user sees them, to be shown so again after the reload.
    const std::vector<NMldr::CCard::CIo> shown = m_card.m_arrIo;
    BOOL bOk = FALSE;
    try
    {
        const WORD nCheck = g_pMldrMngr->CheckUnique(m_card);
        if (nCheck != 0)
        {
            MessageBox(nCheck == 1 ? g_pMldrMngr->SnrTakenText(m_card) : g_pMldrMngr->IoNameTakenText(m_card),
                       "Meldung", MB_OK);
            return FALSE;
        }
        if (!bNew)
            bOk = g_pMldrMngr->OnModifyCard(&m_card);
        else
        {
            // A new row: the manager holds no module then.
            g_pMldrMngr->OnCloseCard();
            LONG nId = 0;
            bOk = g_pMldrMngr->OnMakeCard(&m_card, &nId);
            if (bOk)
                m_card.m_nId = nId;
        }
        if (!bOk)
        {
            MessageBox("Der Melder konnte nicht gespeichert werden.", "Fehler", MB_OK | MB_ICONERROR);
            return FALSE;
        }
        g_pMldrMngr->OnCloseCard();
        if (g_pMldrMngr->OnTakeCard(m_card.m_nId))
            TakeMngrCard();
        KeepIoOrder(shown);
        CardToRow();
    }
    catch (const CDaoException& e)
    {
        ShowDbError("Der Melder konnte nicht gespeichert werden", e.GetDescription());
        RetakeStored();
        return FALSE;
    }
    catch (const NLib::CExcp& e)
    {
        // Refused by the manager (rows that links use), nothing stored.
        MessageBox(e.GetText(), "Meldung", MB_OK | MB_ICONWARNING);
        RetakeStored();
        return FALSE;
    }
    m_bModified = FALSE;
    m_mldrGrid.SetFocus();
    FocusRow(CurRow());
    UpdateButtons();
    return bOk;
}

void CMldrDlg::RetakeStored()
{
    // The manager holds the module as stored again.
    try
    {
        if (m_card.m_nId != 0)
        {
            g_pMldrMngr->OnCloseCard();
            g_pMldrMngr->OnTakeCard(m_card.m_nId);
        }
    }
    catch (const CDaoException&)
    {
    }
}

void CMldrDlg::KeepIoOrder(const std::vector<NMldr::CCard::CIo>& shown)
{
    std::vector<NMldr::CCard::CIo> rows = std::move(m_card.m_arrIo);
    m_card.m_arrIo.clear();
    for (const NMldr::CCard::CIo& old : shown)
    {
        // A row by its id; one stored just now by its kind and number.
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const NMldr::CCard::CIo& io) {
            return old.m_nId != 0 ? io.m_nId == old.m_nId : io.m_cTyp == old.m_cTyp && io.m_nNr == old.m_nNr;
        });
        if (it == rows.end())
            continue;
        m_card.m_arrIo.push_back(*it);
        rows.erase(it);
    }
    m_card.m_arrIo.insert(m_card.m_arrIo.end(), rows.begin(), rows.end());
}

CString CMldrDlg::TextsRefusal() const
{
    std::vector<const CString*> texts{&m_card.m_strOrt, &m_card.m_strGruppe};
    for (const NMldr::CCard::CIo& io : m_card.m_arrIo)
    {
        texts.push_back(&io.m_strBez);
        texts.push_back(&io.m_strNutz);
    }
    for (const CString* pText : texts)
        if (CString strRefusal = NLib::Cp1252Refusal(*pText); !strRefusal.IsEmpty())
            return strRefusal;
    return CString();
}

BOOL CMldrDlg::CanLeaveRow()
{
    if (CurRow() <= 0 || CurRow() >= m_mldrGrid.GetRowCount())
        return TRUE;
    if (!CheckNumberCells())
        return FALSE;
    RowToCard();
    NMldr::CCard* pStored = nullptr;
    if (m_card.m_nId != 0 && (!g_pMldrMngr->GetCard(&pStored) || !pStored || pStored->m_nId == 0))
        return TRUE;
    BOOL bOk = TRUE;
    if (m_bModified)
    {
        // Without the right the edits go, as after "&Nein".
        const int nAnswer = HasRight() ? NAsk::AskSave(NAsk::eSaveMldr, this) : IDCANCEL;
        if (nAnswer == IDOK)
            bOk = SaveCard();
        else if (nAnswer == IDCANCEL)
        {
            if (!TakeMngrCard())
                NewCard();
            // A new row thrown away: what was typed goes, the choices are a new module's again.
            if (m_card.m_nId == 0)
                for (int c = 1; c < m_mldrGrid.GetColumnCount(); ++c)
                    m_mldrGrid.SetCellText(CurRow(), c, CString());
            CardToRow();
            m_bModified = FALSE;
        }
        else
            bOk = FALSE;
    }
    if (bOk)
        g_pMldrMngr->OnCloseCard();
    return bOk;
}

void CMldrDlg::OnSave()
{
    if (!HasRight())
        return;
    SaveCard();
}

void CMldrDlg::OnNew()
{
    if (!HasRight())
        return;
    if (CurRow() > 0 && !CanLeaveRow())
        return;
    NewCard();
    const int nRow = m_mldrGrid.InsertRow(nullptr);
    m_mldrGrid.SetRecordRow(nRow);
    CardToRow();
    m_mldrGrid.SetFocus();
    FocusRow(nRow);
    m_bModified = TRUE;
    UpdateButtons();
}

void CMldrDlg::OnDelete()
{
    if (!HasRight())
        return;
    if (CurRow() <= 0 || CurRow() >= m_mldrGrid.GetRowCount())
        return;
    if (!NAsk::ConfirmDelete(NAsk::eDeleteMldr, "Möchten Sie den Melder wirklich löschen ?", this))
        return;
    RowToCard();
    BOOL bDeleted = FALSE;
    try
    {
        // The links know the module by its stored identifiers.
        CString strMsg;
        if (!g_pMldrMngr->CheckCardNotLinked(StoredCard(), strMsg))
        {
            MessageBox(strMsg, "Meldung", MB_OK | MB_ICONWARNING);
            UpdateButtons();
            return;
        }
        // A new row not yet stored goes without the manager.
        bDeleted = m_card.m_nId == 0 ? TRUE : g_pMldrMngr->OnDeleteCard();
        if (!bDeleted)
            MessageBox("Der Melder konnte nicht gelöscht werden.", "Fehler", MB_OK | MB_ICONERROR);
    }
    catch (const CDaoException& e)
    {
        ShowDbError("Der Melder konnte nicht gelöscht werden", e.GetDescription());
    }
    if (!bDeleted)
    {
        UpdateButtons();
        return;
    }
    const int nDeleted = CurRow();
    m_mldrGrid.DeleteRow(nDeleted);
    m_card.Clear();
    m_bModified = FALSE;
    g_pMldrMngr->OnCloseCard();
    // The row that took the deleted one's place, or the last.
    if (const int nRow = std::min(nDeleted, m_mldrGrid.GetRowCount() - 1); nRow > 0)
    {
        // The focus moves without entering the row anew: the card follows here.
        m_mldrGrid.SetRecordRow(nRow);
        m_mldrGrid.SetFocus();
        FocusRow(nRow);
        LoadModule(static_cast<LONG>(m_mldrGrid.GetRowData(nRow)));
    }
    CardToRow();
    CardToIoGrid();
    UpdateButtons();
}

void CMldrDlg::OnPrintList()
{
    m_mldrGrid.Print();
}

void CMldrDlg::OnExit()
{
    RunClose([this] {
        if (m_bDispqChanged)
        {
            if (MessageBox("Die Zuordnung für DISPQ Module wurde geändert !\n\nMöchten Sie nun die neue Zuordnung "
                           "an die Zentrale schicken ?",
                           "Anzeigezuordnung an Zentrale senden", MB_YESNO | MB_ICONQUESTION) == IDYES)
                OnSendDispqTable();
            m_bDispqChanged = 0;
            return;
        }
        // A row that cannot be left (its store failed) keeps the editor open with the edits.
        if (!CanLeaveRow())
            return;
        EndDialog(IDOK);
    });
}

void CMldrDlg::OnOK()
{
}

void CMldrDlg::OnCancel()
{
    PostMessage(WM_CLOSE);
}

void CMldrDlg::OnClose()
{
    m_mldrGrid.SetFocus();
    PostMessage(WM_COMMAND, IDC_EXIT);
}
