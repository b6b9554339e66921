/*
 * Edits or shows one maintenance run: a card of damper positions with run-time windows, a timeout
 * and a next start, shown in a damper grid and a group grid. The constructor installs a fresh
 * global run manager and makes the template, group and group-VK managers when they are missing;
 * the destructor deletes all four. OnInitDialog builds a new card from a template and the live
 * project settings, or reads a stored run. It then fills the groups, and SetGuiData copies the
 * card into the controls. GetGuiData parses the controls back through PosOfRow, and Save stores
 * the card and gives new positions their ids.
 */
#include "maintenance/ui/wrtn_dlg.h"

#include "framework/values.h"
#include "maintenance/ui/wrtn_pos_info.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/input.h"
#include "platform/ui/winapp.h"
#include "project/prop_card.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>

// The edit ids of the eight run-time window fields: BSK, then ERK, each as minimum and maximum of
// run time 1 and then of run time 2. DoDataExchange, SetGuiData and GetGuiData index m_strWindow
// and the card's durations in this same order.
const int CWrtnDlg::c_nWindowIds[8] = {IDC_BSK_RT1_MIN, IDC_BSK_RT1_MAX, IDC_BSK_RT2_MIN, IDC_BSK_RT2_MAX,
                                       IDC_ERK_RT1_MIN, IDC_ERK_RT1_MAX, IDC_ERK_RT2_MIN, IDC_ERK_RT2_MAX};

namespace
{

// Least widths for these columns. OnInitDialog widens any of them that fitting to text left
// narrower.
constexpr int c_nWidthName = 220;
constexpr int c_nWidthGroup = 60;
constexpr int c_nWidthRunTime = 60;
constexpr int c_nWidthStatus = 140;

const NMenu::CMenuTemplate& Menu()
{
    using namespace NMenu;
    static const CMenuTemplate res{
        CWrtnDlg::IDD,
        {Popup("&Datei", {Item(CWrtnDlg::ID_WRTN_PRINT, "&Drucken"), Item(CWrtnDlg::ID_WRTN_PREVIEW, "Sei&tenansicht"),
                          Item(ID_FILE_PRINT_SETUP, "Druckereinrichtung"), Separator(),
                          Item(CWrtnDlg::ID_WRTN_EXIT, "&Beenden")})}};
    return res;
}

// An edit for one duration, eight characters wide; the timeout uses it too.
NDlg::CDlgItem Span(int nId)
{
    return NDlg::Edit(nId, ES_AUTOHSCROLL).Chars(8);
}

// One run-time window: minimum and maximum of both run times.
NDlg::CDlgItem Window(const char* pszTitle, int nFirst)
{
    using namespace NDlg;
    // Ids nFirst to nFirst+3 are laid out as minimum and maximum of run time 1, then of run time
    // 2, so the four ids must follow one another in that order.
    return Group(pszTitle, {Field("", Row({Static("minimal").Chars(8), Static("maximal").Chars(8), Stretch()})),
                            Field("Laufzeit 1", Row({Span(nFirst), Span(nFirst + 1), Stretch()})),
                            Field("Laufzeit 2", Row({Span(nFirst + 2), Span(nFirst + 3), Stretch()}))});
}

// The positions' data of the "Wart." cells of a group: "Ja" when every one is selected.
BOOL AllChecked(const CWrtnCard& card, int nGrpId)
{
    // Positions of other groups count as checked, so a group with no positions yields TRUE.
    return std::all_of(card.m_arrPos.begin(), card.m_arrPos.end(),
                       [nGrpId](const CWrtnCard::CPos& p) { return p.m_nMaintGrpId != nGrpId || p.m_bCheck; })
               ? TRUE
               : FALSE;
}

} // namespace

const NDlg::CDlgTemplate& CWrtnDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Wartung von motorischen Klappen",
        {Row({Column({Field("Bezeichnung des Wartungslaufes", Edit(IDC_NAME, ES_AUTOHSCROLL).Chars(40)),
                      Field("Benutzer", Edit(IDC_USER, ES_READONLY).Chars(12)),
                      Field("Datum", Edit(IDC_DATUM, ES_READONLY).Chars(20)),
                      Field("Wartung starten", Row({Edit(IDC_NEXT_DATE, ES_AUTOHSCROLL).Chars(20),
                                                    Check(IDC_AUTO_START, "Start automatisch"), Stretch()})),
                      Field("Status", Edit(IDC_STATUS, ES_READONLY).Chars(30))}),
              Window("Laufzeitfenster BSK", IDC_BSK_RT1_MIN), Window("Laufzeitfenster ERK", IDC_ERK_RT1_MIN),
              Column(
                  {Field("Testzeit bis Abbruch", Row({Span(IDC_TIMEOUT), Static("min"), Stretch()})),
                   Field("Abweichung LZ1", Row({Edit(IDC_RT1_END_WAIT, ES_NUMBER).Chars(6), Static("%"), Stretch()})),
                   Stretch()})}),
         Row({Custom(IDC_GRID, "MFCGrid").Chars(170).Lines(18),
              Column({Static("Wartungsgruppen"), Custom(IDC_GROUPS, "MFCGrid").Chars(26).Lines(16)})}),
         Buttons({Push(IDC_SAVE, "&Speichern"), Push(IDC_WRTN_START, "S&tart"), Push(IDC_WRTN_STOP, "Sto&p"),
                  Push(IDC_PRINT, "&Drucken"), Push(IDC_WRTN_CLOSE, "&Beenden")})}};
    return res;
}

CWrtnDlg::CWrtnDlg(int nMode, int nRunId, int nTmplId, CWnd* pParent)
    : CPrevDialog(Template(), pParent), m_nMode(nMode), m_nRunId(nRunId), m_nTmplId(nTmplId)
{
    // The dialog's own run manager; a selection's is gone by now.
    delete g_pWrtnMngr;
    g_pWrtnMngr = new CWrtnMngr();
    // Registered as a window of the manager; the destructor removes it before deleting the
    // manager.
    g_pWrtnMngr->AddWnd(this);
    // These managers are bound to this dialog's own cards. A manager that already exists is kept
    // with the card it was made with.
    if (!g_pWrtnTmplMngr)
        g_pWrtnTmplMngr = new CWrtnTmplMngr(&m_tmplCard);
    if (!g_pWrtnGrpMngr)
        g_pWrtnGrpMngr = new CWrtnGrpMngr(&m_grpCard);
    if (!g_pWrtnGrpVkMngr)
        g_pWrtnGrpVkMngr = new CWrtnGrpVkMngr(&m_grpVkCard);
    MapCommand(IDC_SAVE, &CWrtnDlg::OnSave);
    MapCommand(ID_WRTN_SAVE, &CWrtnDlg::OnSave);
    MapCommand(IDC_WRTN_CLOSE, &CWrtnDlg::OnExit);
    MapCommand(ID_WRTN_EXIT, &CWrtnDlg::OnExit);
    MapCommand(IDC_PRINT, &CWrtnDlg::OnPrintProtocol);
    MapCommand(ID_WRTN_PRINT, &CWrtnDlg::OnPrintProtocol);
    MapCommand(ID_WRTN_PREVIEW, &CWrtnDlg::OnPreviewProtocol);
    MapCommand(ID_FILE_PRINT_SETUP, &CWrtnDlg::OnPrintSetup);
    // Every edit, the window fields and the auto-start check mark the run modified; in protocol
    // mode SetModified ignores them.
    for (int nId : {int(IDC_NAME), int(IDC_NEXT_DATE), int(IDC_TIMEOUT), int(IDC_RT1_END_WAIT)})
        MapControl(EN_CHANGE, nId, &CWrtnDlg::SetModified);
    for (int nId : c_nWindowIds)
        MapControl(EN_CHANGE, nId, &CWrtnDlg::SetModified);
    MapControl(BN_CLICKED, IDC_AUTO_START, &CWrtnDlg::SetModified);
    // Leaving the next-date edit checks its text at once, not only when the run is saved.
    MapControl(EN_KILLFOCUS, IDC_NEXT_DATE, &CWrtnDlg::OnNextDateKillFocus);
}

CWrtnDlg::~CWrtnDlg()
{
    if (g_pWrtnMngr)
        g_pWrtnMngr->RemoveWnd(this);
    delete g_pWrtnMngr;
    g_pWrtnMngr = nullptr;
    delete g_pWrtnTmplMngr;
    g_pWrtnTmplMngr = nullptr;
    delete g_pWrtnGrpMngr;
    g_pWrtnGrpMngr = nullptr;
    delete g_pWrtnGrpVkMngr;
    g_pWrtnGrpVkMngr = nullptr;
}

void CWrtnDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GRID, m_grid);
    DDX_Grid(pDX, IDC_GROUPS, m_grpGrid);
    DDX_Text(pDX, IDC_NAME, m_sName);
    // The name is limited to 80 characters; a longer one makes UpdateData(TRUE) fail, and
    // GetGuiData then returns FALSE.
    DDV_MaxChars(pDX, m_sName, 80);
    DDX_Text(pDX, IDC_USER, m_strUser);
    DDX_Text(pDX, IDC_DATUM, m_strDatum);
    DDX_Text(pDX, IDC_NEXT_DATE, m_strNextDate);
    DDX_Check(pDX, IDC_AUTO_START, m_bAutoStart);
    DDX_Text(pDX, IDC_STATUS, m_strStatus);
    for (int i = 0; i < 8; ++i)
        DDX_Text(pDX, c_nWindowIds[i], m_strWindow[i]);
    DDX_Text(pDX, IDC_TIMEOUT, m_strTimeout);
    DDX_Text(pDX, IDC_RT1_END_WAIT, m_nRt1EndWait);
}

BOOL CWrtnDlg::OnInitDialog()
{
    CPrevDialog::OnInitDialog();
    if (m_menu.LoadMenu(Menu()))
        SetMenu(&m_menu);
    // The "Wartungsname" column exists only when this project option is set; with it, the columns
    // after "Objektname" move one place on.
    m_bMaintNameColumn = GetLivePropCard().m_opt.m_bShowIOname2 != FALSE;
    const bool bProtocol = m_nMode == eWrtnDlgProtocol;
    // A protocol is read-only. Otherwise only the "Wart." choices can be edited, since every other
    // column is read-only.
    m_grid.SetupColumns(bProtocol ? GRIDF_READONLY | GRIDF_ROWSELECT | GRIDF_SELECTSORT
                                  : GRIDF_ROWSELECT | GRIDF_SELECTSORT,
                        {new CGridColumnDesc(COL_OBJ, "Objektname", 0, c_nWidthName, GRIDCOL_READONLY), nullptr});
    if (m_bMaintNameColumn)
        m_grid.AddColumn(COL_MAINT_NAME, "Wartungsname", 0, c_nWidthName, GRIDCOL_READONLY);
    m_grid.AddColumn(COL_BUS, "Bus-Nr.", 0, 0, GRIDCOL_READONLY);
    m_grid.AddColumn(COL_TYPE, "Type", 0, 0, GRIDCOL_READONLY);
    m_grid.AddColumn(COL_ORT, "Einbauort", 0, 0, GRIDCOL_READONLY);
    m_grid.AddColumn(COL_GROUP, "Wart.-Gruppe", 0, c_nWidthGroup, GRIDCOL_READONLY);
    m_grid.AddColumn(COL_CHECK, "Wart.", 0, 0, GRIDCOL_CHOICES, NLib::CYesNoStr::GetOptions().release());
    m_grid.AddColumn(COL_ANFANG, "Anfang", 0, 0, GRIDCOL_READONLY);
    m_grid.AddColumn(COL_RT1, "Laufzeit 1", 0, c_nWidthRunTime, GRIDCOL_READONLY);
    m_grid.AddColumn(COL_RT2, "Laufzeit 2", 0, c_nWidthRunTime, GRIDCOL_READONLY);
    m_grid.AddColumn(COL_STATUS, "Status / Fortschritt", 0, c_nWidthStatus, GRIDCOL_READONLY);
    m_grid.SetSortOnHeadingClick(FALSE);
    // The run tests the dampers it shows: no key adds or takes away one, and each is tested or not
    // by its "Wart.".
    m_grid.Allow({});
    m_grid.SetRowCount(1);

    // The run: a new one from its template, or a stored one with the template it came from.
    CWrtnTmplCard* pTmpl = &m_tmplCard;
    g_pWrtnTmplMngr->GetCard(&pTmpl);
    try
    {
        // A template id in an editing mode makes a new card; a protocol always reads the stored
        // run.
        if (!bProtocol && m_nTmplId != 0)
        {
            g_pWrtnTmplMngr->OnCloseCard();
            g_pWrtnTmplMngr->OnTakeCard(m_nTmplId);
            const CPropCard::CWrtn& wrtn = GetLivePropCard().m_wrtn;
            m_card.m_nMtId = m_nTmplId;
            m_card.m_strMtCode = pTmpl->m_strName;
            // Cid 0 marks the card as not stored yet, so Save makes it rather than modifying it.
            m_card.m_nCid = 0;
            m_card.m_tDatum = NLib::CDateTime::Now();
            m_card.m_nPrecision = 5;
            m_card.m_bSingle = FALSE;
            m_card.m_nStatus = eWrtnStatusNew;
            // The run-time windows, the timeout and the end wait come from the live project
            // settings, not from the template.
            m_card.m_bsk = {NWrtnTime::FromOle(wrtn.m_tsLz1Min), NWrtnTime::FromOle(wrtn.m_tsLz1Max),
                            NWrtnTime::FromOle(wrtn.m_tsLz2Min), NWrtnTime::FromOle(wrtn.m_tsLz2Max)};
            m_card.m_erk = {NWrtnTime::FromOle(wrtn.m_tsErkLz1Min), NWrtnTime::FromOle(wrtn.m_tsErkLz1Max),
                            NWrtnTime::FromOle(wrtn.m_tsErkLz2Min), NWrtnTime::FromOle(wrtn.m_tsErkLz2Max)};
            m_card.m_tsTimeout = NWrtnTime::FromOle(wrtn.m_tsTimeout);
            m_card.m_nRt1EndWait = wrtn.m_nRt1EndWait;
            CString strName;
            // The name is the year, month and day as eight digits, an underscore and the template
            // name; MakeUniqueName then adjusts it against the stored runs.
            strName.Format("%04d%02d%02d_%s", m_card.m_tDatum.GetYear(), m_card.m_tDatum.GetMonth(),
                           m_card.m_tDatum.GetDay(), pTmpl->m_strName.GetString());
            g_pWrtnMngr->MakeUniqueName(strName);
            m_card.m_strName = strName;
            // A new run is due at once: its next date is its creation time.
            m_card.m_tNextMaintDate = m_card.m_tDatum;
            g_pWrtnMngr->BuildPosList(m_card, pTmpl->m_groups);
        }
        else if (m_nRunId == 0 || m_nRunId >= 65535 || !g_pWrtnMngr->OnTakeCard(m_nRunId))
        {
            // Nothing to show.
            if (m_nRunId != 0 && m_nRunId < 65535)
                NLib::InfoBoxWnd("FEHLER: Das ausgewählte Wartungsprotokoll kann nicht eingelesen werden!", this);
            // Returning FALSE after EndDialog skips the grid setup and the query; an id of 0, or
            // of 65535 or above, closes the dialog without a message.
            EndDialog(IDCANCEL);
            return FALSE;
        }
        else
        {
            g_pWrtnMngr->GetCard(&m_card);
            // A stored run brings its own template id, so the group grid shows that template's
            // groups.
            m_nTmplId = m_card.m_nMtId;
            g_pWrtnTmplMngr->OnCloseCard();
            g_pWrtnTmplMngr->OnTakeCard(m_nTmplId);
        }
    }
    catch (const CDaoException& e)
    {
        MessageBox("Der Wartungslauf konnte nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return FALSE;
    }

    m_grpGrid.SetupColumns(
        bProtocol ? GRIDF_READONLY | GRIDF_ROWSELECT | GRIDF_SELECTSORT : GRIDF_ROWSELECT | GRIDF_SELECTSORT,
        {new CGridColumnDesc(COL_GRP_NAME, "Kennung", 0, 80, GRIDCOL_READONLY),
         new CGridColumnDesc(COL_GRP_CHECK, "Wart.", 0, 40, GRIDCOL_CHOICES, NLib::CYesNoStr::GetOptions().release()),
         nullptr});
    // The groups of the template: each is tested or not by its "Wart.".
    m_grpGrid.Allow({});
    // FillGroups reads the template card taken above and the card's checks, so it runs before the
    // controls are filled.
    FillGroups();
    SetGuiData();
    m_grid.FitAllColumnsToText();
    for (const auto& [nId, nWidth] : {std::pair{int(COL_OBJ), c_nWidthName},
                                      {int(COL_GROUP), c_nWidthGroup},
                                      {int(COL_RT1), c_nWidthRunTime},
                                      {int(COL_RT2), c_nWidthRunTime},
                                      {int(COL_STATUS), c_nWidthStatus}})
    {
        int nCol = 0;
        if (m_grid.GetColumns().FindById(nId, nCol) && m_grid.GetColumnWidth(nCol) < nWidth)
            m_grid.SetColumnWidth(nCol, nWidth);
    }
    // Column 2 is "Wartungsname" here, after the fixed column 0 and "Objektname".
    if (m_bMaintNameColumn)
        m_grid.SetColumnWidth(2, std::max(m_grid.GetColumnWidth(2), c_nWidthName));
    m_grid.StretchColumnsToWindow();
    m_grpGrid.StretchColumnsToWindow();

    // Only a new or aborted run may be started.
    Enable(IDC_WRTN_START, m_card.m_nStatus == eWrtnStatusNew || m_card.m_nStatus == eWrtnStatusAborted ? TRUE : FALSE);
    Enable(IDC_WRTN_STOP, FALSE);
    // In a protocol, the edits are set read-only through their Qt widgets rather than disabled,
    // while the auto-start check and "&Speichern" are disabled.
    if (bProtocol)
    {
        SetWindowText("Protokoll der Wartung von motorischen Klappen");
        for (int nId : {int(IDC_NAME), int(IDC_NEXT_DATE), int(IDC_TIMEOUT), int(IDC_RT1_END_WAIT)})
            if (auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(nId) ? GetDlgItem(nId)->GetWidget() : nullptr))
                pEdit->setReadOnly(true);
        for (int nId : c_nWindowIds)
            if (auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(nId) ? GetDlgItem(nId)->GetWidget() : nullptr))
                pEdit->setReadOnly(true);
        Enable(IDC_AUTO_START, FALSE);
        Enable(IDC_SAVE, FALSE);
    }
    else
        Enable(IDC_SAVE, FALSE);
    UpdateData(FALSE);
    m_strTitle = "Tvx-Wartung (Seitenansicht)";
    // Cleared after UpdateData, so the values just written count as unchanged.
    m_bModified = FALSE;
    if (!bProtocol)
        StartQuery();
    return TRUE;
}

void CWrtnDlg::Enable(int nID, BOOL bEnable)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->EnableWindow(bEnable);
}

void CWrtnDlg::FillGroups()
{
    // A row count of 1 leaves only the heading row.
    m_grpGrid.SetRowCount(1);
    CWrtnTmplCard* pTmpl = &m_tmplCard;
    g_pWrtnTmplMngr->GetCard(&pTmpl);
    // With a template, each of its groups shows whether all of its positions are checked. Without
    // one, the catalog's groups are listed and every one is set to yes.
    if (m_nTmplId != 0)
    {
        for (const CWrtnGrpCard& group : pTmpl->m_groups)
        {
            const int nRow = m_grpGrid.InsertRow("");
            m_grpGrid.SetRowData(nRow, static_cast<DWORD>(group.m_nId));
            m_grpGrid.SetCellTextById(nRow, COL_GRP_NAME, group.m_strName);
            m_grpGrid.SetCellYesNoById(nRow, COL_GRP_CHECK, AllChecked(m_card, group.m_nId));
        }
        return;
    }
    try
    {
        g_pWrtnGrpMngr->OnFillCtlg(&m_grpGrid);
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Wartungsgruppen konnten nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    // Also reached after a failed catalog read, and then runs over whatever rows were filled.
    for (int r = 1; r < m_grpGrid.GetRowCount(); ++r)
        m_grpGrid.SetCellYesNoById(r, COL_GRP_CHECK, TRUE);
}

void CWrtnDlg::SetRow(int nRow, const CWrtnCard::CPos& pos)
{
    // The row data is the position id, 0 for a position not stored yet; PosOfRow and RowOfPos rely
    // on it.
    m_grid.SetRowData(nRow, static_cast<DWORD>(pos.m_nId));
    m_grid.SetCellTextById(nRow, COL_OBJ, pos.m_strKlappe);
    m_grid.SetCellTextById(nRow, COL_MAINT_NAME, pos.m_strMaintName);
    CString strBus;
    // The bus position as three digits: e.g. 7 shows as 007.
    strBus.Format("%03d", pos.m_nModBusPos);
    m_grid.SetCellTextById(nRow, COL_BUS, strBus);
    m_grid.SetCellTextById(nRow, COL_TYPE, pos.m_strModType);
    m_grid.SetCellTextById(nRow, COL_ORT, pos.m_strModOrt);
    m_grid.SetCellTextById(nRow, COL_GROUP, pos.m_strGroupName);
    m_grid.SetCellYesNoById(nRow, COL_CHECK, pos.m_bCheck);
    m_grid.SetCellTextById(nRow, COL_ANFANG, NLib::COnOffStr(pos.m_nAnfangswert));
    m_grid.SetCellTextById(nRow, COL_RT1, NWrtnTime::FormatSpan(pos.m_tsRuntime1));
    m_grid.SetCellTextById(nRow, COL_RT2, NWrtnTime::FormatSpan(pos.m_tsRuntime2));
    m_grid.SetCellTextById(nRow, COL_STATUS, CWrtnCard::GetStatusText(pos.m_nStatus));
}

void CWrtnDlg::SetGuiData()
{
    m_strDatum = NWrtnTime::FormatDateTime(m_card.m_tDatum);
    m_strUser = m_card.m_strUserCode.ToCString();
    m_strStatus = m_card.GetStatusText();
    // The same order as c_nWindowIds, so m_strWindow[i] matches the edit that DoDataExchange binds
    // to it.
    const NLib::CDuration* windows[8] = {&m_card.m_bsk.m_rt1Min, &m_card.m_bsk.m_rt1Max, &m_card.m_bsk.m_rt2Min,
                                         &m_card.m_bsk.m_rt2Max, &m_card.m_erk.m_rt1Min, &m_card.m_erk.m_rt1Max,
                                         &m_card.m_erk.m_rt2Min, &m_card.m_erk.m_rt2Max};
    for (int i = 0; i < 8; ++i)
        m_strWindow[i] = NWrtnTime::FormatSpan(*windows[i]);
    m_strTimeout = NWrtnTime::FormatSpan(m_card.m_tsTimeout);
    m_nRt1EndWait = m_card.m_nRt1EndWait;
    m_sName = m_card.m_strName;
    m_bAutoStart = m_card.m_bAutoStart;
    m_strNextDate = NWrtnTime::FormatDateTime(m_card.m_tNextMaintDate);
    // While the protocol prints, the grid holds the chosen rows; it is rebuilt afterwards.
    if (!IsPrintOpen())
        FillDamperGrid();
    UpdateData(FALSE);
}

void CWrtnDlg::FillDamperGrid()
{
    // One row per position plus the heading row: e.g. 12 positions give 13 rows, and position i
    // goes to row i+1.
    m_grid.SetRowCount(static_cast<int>(m_card.m_arrPos.size()) + 1);
    for (std::size_t i = 0; i < m_card.m_arrPos.size(); ++i)
    {
        const int nRow = static_cast<int>(i) + 1;
        // The position's place in the run goes with the row when a heading sorts the rows.
        m_grid.SetCellText(nRow, 0, CString(), nRow);
        SetRow(nRow, m_card.m_arrPos[i]);
    }
    m_grid.Invalidate();
}

CWrtnCard::CPos* CWrtnDlg::PosOfRow(int nRow)
{
    // Row 0 is the heading, and a row past the grid has no position.
    if (nRow < 1 || nRow >= m_grid.GetRowCount())
        return nullptr;
    // A stored position by its id; one not stored yet by its place in the run, which the row
    // was filled with.
    if (const auto nId = static_cast<int>(m_grid.GetRowData(nRow)); nId != 0)
    {
        for (CWrtnCard::CPos& pos : m_card.m_arrPos)
            if (pos.m_nId == nId)
                return &pos;
        // An id that is not in the card gives no position rather than a wrong one.
        return nullptr;
    }
    int nPlace = 0;
    // Column 0 holds the 1-based place written by FillDamperGrid: e.g. place 3 returns
    // m_arrPos[2].
    m_grid.GetCellText(nRow, 0, &nPlace);
    if (nPlace < 1 || nPlace > static_cast<int>(m_card.m_arrPos.size()))
        return nullptr;
    return &m_card.m_arrPos[static_cast<std::size_t>(nPlace - 1)];
}

int CWrtnDlg::RowOfPos(std::size_t nIndex) const
{
    // Returns -1 for an index past the card, or for a position without a row.
    if (nIndex >= m_card.m_arrPos.size())
        return -1;
    const int nId = m_card.m_arrPos[nIndex].m_nId;
    // A FindRowByData result counts only above 0, so the heading row never matches.
    if (const int nRow = nId != 0 ? m_grid.FindRowByData(static_cast<DWORD>(nId)) : -1; nRow > 0)
        return nRow;
    for (int r = 1; r < m_grid.GetRowCount(); ++r)
    {
        int nPlace = 0;
        m_grid.GetCellText(r, 0, &nPlace);
        // A position without an id is matched by place only on rows without an id, so a stored row
        // whose column 0 holds the same number is skipped.
        if (m_grid.GetRowData(r) == 0 && nPlace == static_cast<int>(nIndex) + 1)
            return r;
    }
    return -1;
}

void CWrtnDlg::TakeGridChecks()
{
    // Only the "Wart." checks are copied; rows without a position are skipped.
    for (int r = 1; r < m_grid.GetRowCount(); ++r)
        if (CWrtnCard::CPos* pPos = PosOfRow(r))
            pPos->m_bCheck = m_grid.GetCellYesById(r, COL_CHECK);
}

BOOL CWrtnDlg::GetGuiData()
{
    if (!UpdateData(TRUE))
        return FALSE;
    NLib::CDuration* windows[8] = {&m_card.m_bsk.m_rt1Min, &m_card.m_bsk.m_rt1Max, &m_card.m_bsk.m_rt2Min,
                                   &m_card.m_bsk.m_rt2Max, &m_card.m_erk.m_rt1Min, &m_card.m_erk.m_rt1Max,
                                   &m_card.m_erk.m_rt2Min, &m_card.m_erk.m_rt2Max};
    // Nothing in the card changes until every duration and the next date have parsed: the spans
    // are parsed into this local array first.
    NLib::CDuration spans[9];
    for (int i = 0; i < 9; ++i)
    {
        // Indexes 0 to 7 are the window edits and index 8 is the timeout. The first one that fails
        // to parse gets the focus.
        const int nId = i < 8 ? c_nWindowIds[i] : int(IDC_TIMEOUT);
        if (!NWrtnTime::ParseSpan(i < 8 ? m_strWindow[i] : m_strTimeout, spans[i]))
        {
            MessageBox("Geben Sie bitte ein Datum und/oder eine Zeit ein.", nullptr, MB_OK | MB_ICONEXCLAMATION);
            if (CWnd* pEdit = GetDlgItem(nId))
                GotoDlgCtrl(pEdit);
            return FALSE;
        }
    }
    NLib::CDateTime next;
    if (!NWrtnTime::ParseDateTime(m_strNextDate, next))
    {
        MessageBox("Geben Sie bitte ein Datum und/oder eine Zeit ein.", nullptr, MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(IDC_NEXT_DATE));
        return FALSE;
    }
    // The precision is always set to 5 when storing, as for a new card.
    m_card.m_nPrecision = 5;
    for (int i = 0; i < 8; ++i)
        *windows[i] = spans[i];
    m_card.m_tsTimeout = spans[8];
    m_card.m_nRt1EndWait = m_nRt1EndWait;
    m_card.m_strName = m_sName;
    m_card.m_bAutoStart = m_bAutoStart;
    m_card.m_tNextMaintDate = next;

    // Each row into its position, however a heading has sorted the rows.
    for (int r = 1; r < m_grid.GetRowCount(); ++r)
    {
        // A row without a position ends the copy and returns FALSE; by then the card's own fields
        // and the earlier rows have already been written.
        CWrtnCard::CPos* pPos = PosOfRow(r);
        if (!pPos)
        {
            MessageBox("Die Tabelle ist falsch sortiert !!!", nullptr, MB_OK);
            return FALSE;
        }
        CWrtnCard::CPos& pos = *pPos;
        // Every position takes the run's card id, which is 0 for a run not yet stored.
        pos.m_nWrtnCid = m_card.m_nCid;
        pos.m_nModBusPos = static_cast<WORD>(m_grid.GetCellIntById(r, COL_BUS));
        pos.m_strKlappe = m_grid.GetCellTextById(r, COL_OBJ);
        pos.m_strMaintName = m_grid.GetCellTextById(r, COL_MAINT_NAME);
        pos.m_strModOrt = m_grid.GetCellTextById(r, COL_ORT);
        pos.m_strGroupName = m_grid.GetCellTextById(r, COL_GROUP);
        pos.m_strModType = m_grid.GetCellTextById(r, COL_TYPE);
        pos.m_bCheck = m_grid.GetCellYesById(r, COL_CHECK);
        pos.m_nAnfangswert = NLib::COnOffStr::GetValue(m_grid.GetCellTextById(r, COL_ANFANG));
        NLib::CDuration runtime;
        // A run-time cell that does not parse keeps the position's own value.
        if (NWrtnTime::ParseSpan(m_grid.GetCellTextById(r, COL_RT1), runtime))
            pos.m_tsRuntime1 = runtime;
        if (NWrtnTime::ParseSpan(m_grid.GetCellTextById(r, COL_RT2), runtime))
            pos.m_tsRuntime2 = runtime;
        // A state shown during a run is no result: the position keeps its own.
        const int nStatus = CWrtnCard::GetStatusCode(m_grid.GetCellTextById(r, COL_STATUS));
        if (nStatus != eWrtnStatusUnknown)
            pos.m_nStatus = nStatus;
    }
    return TRUE;
}

BOOL CWrtnDlg::Save()
{
    CString strError;
    try
    {
        int nId = 0;
        // A card with id 0 is made; any other card is modified.
        const BOOL bStored =
            m_card.m_nCid != 0 ? g_pWrtnMngr->OnModifyCard(&m_card) : g_pWrtnMngr->OnMakeCard(&m_card, &nId);
        if (bStored)
        {
            // The card is read back from the manager, so a new run and its new positions carry the
            // ids the store gave them.
            g_pWrtnMngr->GetCard(&m_card);
            // Positions stored for the first time: their rows carry their ids from now on.
            for (int r = 1; r < m_grid.GetRowCount(); ++r)
                if (const CWrtnCard::CPos* pPos = m_grid.GetRowData(r) == 0 ? PosOfRow(r) : nullptr)
                    m_grid.SetRowData(r, static_cast<DWORD>(pPos->m_nId));
            m_nRunId = m_card.m_nCid;
            m_bModified = FALSE;
            m_bResultUnsaved = false;
            Enable(IDC_SAVE, FALSE);
            UpdateData(FALSE);
            return TRUE;
        }
    }
    catch (const CDaoException& e)
    {
        strError = e.GetDescription();
    }
    // A DAO error's text takes precedence over the manager's store error; with neither, the
    // message has no detail line.
    if (strError.IsEmpty())
        strError = g_pWrtnMngr->GetStoreError();
    MessageBox("Datensatz konnte nicht gespeichert werden." + (strError.IsEmpty() ? CString() : "\n" + strError),
               "Wartung", MB_OK);
    return FALSE;
}

BOOL CWrtnDlg::AskSave()
{
    // With nothing modified, leaving is always allowed.
    if (!m_bModified)
        return TRUE;
    // The controls are read for storing only: a value that cannot be stored does not keep the
    // user from leaving without it.
    switch (MessageBox("Änderungen speichern ?", "Wartung", MB_YESNOCANCEL | MB_ICONQUESTION))
    {
    case IDYES:
        // Yes leaves only when both reading and storing succeed; Cancel, or any other answer,
        // keeps the dialog open.
        return GetGuiData() && Save();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

void CWrtnDlg::OnSave()
{
    // A protocol is never stored.
    if (m_nMode == eWrtnDlgProtocol || !GetGuiData())
        return;
    static const char* const c_texts[] = {
        nullptr,
        "Fehlerhafte Eingabe. Diese Bezeichnung ist bereits vergeben.\r\n\nSpeichern nicht möglich.",
        "Fehlerhafte Eingabe. Die Bezeichnung darf nicht leer sein.\r\n\nSpeichern nicht möglich.",
        "Fehlerhafte Eingabe. Wartung mit dem Status darf nicht geändert werden.\r\n\nSpeichern nicht möglich.",
    };
    // The result of IsNameUsed indexes c_texts: 1 to 3 block storing, and any other value lets it
    // go on.
    int nCheck = 0;
    try
    {
        nCheck = g_pWrtnMngr->IsNameUsed(m_card);
    }
    catch (const CDaoException& e)
    {
        MessageBox("Datensatz konnte nicht gespeichert werden.\n" + e.GetDescription(), "Wartung", MB_OK);
        return;
    }
    // The results of a run whose store failed are the run's own: they are stored as they are.
    if (nCheck == 3 && m_bResultUnsaved)
        nCheck = 0;
    if (nCheck >= 1 && nCheck <= 3)
    {
        MessageBox(c_texts[nCheck], "Meldung", MB_OK);
        return;
    }
    // A successful store closes the dialog through OnExit.
    if (Save())
        OnExit();
}

// Enter and Escape do not end the dialog; closing goes through OnExit.
void CWrtnDlg::OnOK()
{
}

void CWrtnDlg::OnCancel()
{
}

void CWrtnDlg::OnClose()
{
    // The close box is posted as a click on "&Beenden", so it takes the same OnExit path as the
    // button.
    PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDC_WRTN_CLOSE), BN_CLICKED), 0);
}

void CWrtnDlg::SetModified()
{
    // A protocol never becomes modified, so "&Speichern" stays disabled.
    if (m_nMode == eWrtnDlgProtocol)
        return;
    m_bModified = TRUE;
    Enable(IDC_SAVE, TRUE);
}

void CWrtnDlg::OnNextDateKillFocus()
{
    CWnd* pEdit = GetDlgItem(IDC_NEXT_DATE);
    if (!pEdit || m_nMode == eWrtnDlgProtocol)
        return;
    NLib::CDateTime next;
    // A text that parses is left as typed. One that does not is replaced by the card's stored next
    // date before the message, and the focus returns to the edit.
    if (NWrtnTime::ParseDateTime(GetDlgItemText(IDC_NEXT_DATE), next))
        return;
    SetDlgItemText(IDC_NEXT_DATE, NWrtnTime::FormatDateTime(m_card.m_tNextMaintDate));
    NLib::InfoBoxWnd("Ungültige Zeitangabe", this);
    GotoDlgCtrl(pEdit);
}

void CWrtnDlg::OnGroupChanged(int nRow)
{
    // Groups are matched to dampers by name, not by id, and the group's yes-or-no text is copied
    // as it stands into every damper of that group.
    const CString strGroup = m_grpGrid.GetCellTextById(nRow, COL_GRP_NAME);
    const CString strCheck = m_grpGrid.GetCellTextById(nRow, COL_GRP_CHECK);
    for (int r = 1; r < m_grid.GetRowCount(); ++r)
        if (m_grid.GetCellTextById(r, COL_GROUP) == strGroup)
            m_grid.SetCellTextById(r, COL_CHECK, strCheck);
    SetModified();
    m_grid.Invalidate();
}

void CWrtnDlg::ShowPosInfo(int nRow)
{
    // A row without a position opens nothing.
    const CWrtnCard::CPos* pPos = PosOfRow(nRow);
    if (!pPos)
        return;
    CWrtnPosInfo info(this);
    info.TakePos(*pPos);
    info.DoModal();
}

BOOL CWrtnDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    if (pRec && static_cast<int>(wParam) == IDC_GRID)
    {
        // A double click on a damper row opens its details and is not passed on.
        if (static_cast<int>(pRec->hdr.code) == GRIDN_DBLCLICK && pRec->row >= 1 && pRec->row < m_grid.GetRowCount())
        {
            ShowPosInfo(pRec->row);
            return TRUE;
        }
        // A damper chosen or left out of the test is a change to store.
        if (static_cast<int>(pRec->hdr.code) == GRIDN_CELLCHANGED)
            SetModified();
    }
    // A change to a group's "Wart." is copied to its dampers and is not passed on; every other
    // notice reaches the base dialog.
    if (pRec && static_cast<int>(wParam) == IDC_GROUPS && static_cast<int>(pRec->hdr.code) == GRIDN_CELLCHANGED &&
        pRec->row >= 1 && pRec->row < m_grpGrid.GetRowCount())
    {
        OnGroupChanged(pRec->row);
        return TRUE;
    }
    return CPrevDialog::OnNotify(wParam, lParam, pResult);
}

void CWrtnDlg::OnPrintSetup()
{
    // Without an application object, printer setup is skipped.
    if (CWinApp* pApp = AfxGetApp())
        pApp->OnFilePrintSetup();
}
