/*
 * A dialog for editing logic links. A catalogue grid lists the links (name, blocked, order,
 * delay). The link in its record row is edited in an outputs grid and a condition grid, which are
 * filled from two pick lists by double clicks: free outputs and inputs. The global manager
 * g_pVrknMngr reads and stores links; the dialog creates one if none exists and deletes it on
 * exit, or in the destructor while it owns it. m_card holds the edited copy of the link,
 * m_bModified marks unsaved changes and enables "&Speichern", and LeaveCard asks about saving
 * before a row is left, a new link is made or the dialog closes. OnNotify routes the grid
 * notifications by control ID.
 */
#include "logic/ui/vrkn_dlg.h"

#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "framework/excp.h"
#include "framework/values.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_send.h"
#include "logic/vrkn_zntr_prg.h"
#include "platform/base/codec.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/input.h"
#include "project/prop_card.h"
#include "project/prop_mngr.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

// Fixed widths of the "Sperren" column and of the two number columns; the name column takes the
// rest.
constexpr int WIDTH_DISABLED = 60;
constexpr int WIDTH_NUMBER = 90;
// Identifiers shorter than this are not offered in the pick lists.
constexpr int MIN_PICK_NAME = 2;

// Measures a text as the sum of its characters' advances, each measured once per font: fitting
// the name column to thousands of links then costs a lookup per character. Kerning only ever
// narrows a text, so the column is never too narrow.
class CCharAdvanceMeasure : public CTextMeasure
{
  public:
    // ASCII bytes are taken directly. Other bytes go through Utf8Decode, which reads the code
    // point at i; the width is the sum of the cached advances, and the height is the cached height
    // of "X".
    CSize GetTextExtent(const LOGFONT& lf, const CString& text) const override
    {
        CFontAdvances& font = Font(lf);
        int cx = 0;
        const std::string_view s(text.Str());
        // i steps forward by len, which is reset to 1 for each character and handed to Utf8Decode
        // for multibyte sequences.
        for (std::size_t i = 0, len = 1; i < s.size(); i += len)
        {
            const auto byte = static_cast<unsigned char>(s[i]);
            len = 1;
            cx += Advance(font, lf, byte < 0x80 ? char32_t(byte) : NPlat::Utf8Decode(s, i, len));
        }
        // The height is measured once per font, on its first text, and then reused.
        if (font.nHeight < 0)
            font.nHeight = CTextMeasure::FontMetrics().GetTextExtent(lf, CString("X")).cy;
        return {cx, font.nHeight};
    }
    void GetTextMetrics(const LOGFONT& lf, TEXTMETRIC* tm) const override
    {
        CTextMeasure::FontMetrics().GetTextMetrics(lf, tm);
    }

  private:
    // The advances of one font: the first 256 code points in a table (-1 not measured yet).
    struct CFontAdvances
    {
        CFontAdvances()
        {
            // -1 marks an advance not measured yet; a measured advance is never negative.
            latin.fill(-1);
        }
        std::array<int, 256> latin;
        std::unordered_map<char32_t, int> others;
        int nHeight = -1;
    };

    // Code points below 256 index the table; any other code point gets a map entry created with
    // -1. A negative entry is measured once, from the single character encoded back to UTF-8, and
    // then cached.
    static int Advance(CFontAdvances& font, const LOGFONT& lf, char32_t c)
    {
        int* pAdvance = nullptr;
        if (c < font.latin.size())
            pAdvance = &font.latin[c];
        else
            pAdvance = &font.others.try_emplace(c, -1).first->second;
        if (*pAdvance < 0)
        {
            std::string one;
            NPlat::Utf8Append(one, c);
            *pAdvance = CTextMeasure::FontMetrics().GetTextExtent(lf, CString(one)).cx;
        }
        return *pAdvance;
    }
    static bool SameFont(const LOGFONT& a, const LOGFONT& b)
    {
        // Only height, weight, italic and face name are compared; fonts that differ only in other
        // LOGFONT fields share one set of advances.
        return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
               std::strcmp(a.lfFaceName, b.lfFaceName) == 0;
    }
    // The font's advances; the last font asked is kept at hand, as a column asks for one font.
    CFontAdvances& Font(const LOGFONT& lf) const
    {
        // The key is built from the same four fields SameFont compares. The pointer stays valid as
        // m_fonts grows, since unordered_map does not move its elements on rehash.
        if (!m_pLast || !SameFont(lf, m_lastFont))
        {
            const std::string key = std::string(lf.lfFaceName) + "/" + std::to_string(lf.lfHeight) + "/" +
                                    std::to_string(lf.lfWeight) + "/" + std::to_string(lf.lfItalic);
            m_pLast = &m_fonts[key];
            m_lastFont = lf;
        }
        return *m_pLast;
    }

    mutable std::unordered_map<std::string, CFontAdvances> m_fonts;
    mutable CFontAdvances* m_pLast = nullptr;
    mutable LOGFONT m_lastFont;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Resources

const NDlg::CDlgTemplate& CVrknDlg::Template()
{
    using namespace NDlg;
    // Built on the first call and shared by every dialog afterwards.
    static const CDlgTemplate res{
        IDD,
        "Verknüpfungen",
        {Row({Custom(IDC_CTLG, "MFCGrid").Chars(96).Lines(9),
              ButtonColumn({Push(IDC_NEW, "&Neu"), Push(IDC_SAVE, "&Speichern"), Push(IDC_DELETE, "&Löschen"),
                            Push(IDC_PRINT, "&Drucken"), Stretch(), Push(IDC_EXIT, "&Beenden")})}),
         // The pick lists beside the link's grids, each as high as they are; the choices apart.
         Row({Custom(IDC_OUTS, "MFCGrid").Chars(52).Lines(18), Custom(IDC_COND, "MFCGrid").Chars(56).Lines(18),
              Custom(IDC_FREE, "MFCGrid").Chars(34).Lines(18), Custom(IDC_INPUTS, "MFCGrid").Chars(34).Lines(18),
              Column({Group("", {Radio(IDC_EQUAL, "="), Radio(IDC_NOT, "nicht")}),
                      Group("", {Radio(IDC_AND, "und").NewGroup(), Radio(IDC_OR, "oder"), Radio(IDC_XOR, "x-oder")}),
                      Group("unbenutze Ausgänge",
                            {Radio(IDC_UNUSED0, "\"0\" setzen").NewGroup(), Radio(IDC_UNUSED1, "\"1\" setzen"),
                             Radio(IDC_UNUSED_KEEP, "Zustand beibehalten")}),
                      Stretch()})})}};
    return res;
}

const NMenu::CMenuTemplate& CVrknDlg::Menu()
{
    using namespace NMenu;
    static const CMenuTemplate res{
        IDR_MENU,
        {Popup("&Verknuepfungen",
               {Item(ID_VRKN_NEW, "  &Neu"), Item(ID_VRKN_SAVE, "  &Speichern"), Item(ID_VRKN_DELETE, "  &Löschen"),
                Separator(), Item(ID_VRKN_PRINT, "  &Drucken"), Item(ID_VRKN_PREVIEW, "  &Seitenansicht"), Separator(),
                Item(ID_VRKN_EXIT, "  &Beenden")}),
         Popup("&Transfer", {Item(ID_VRKN_EXPORT, "  &Export in  Textdatei"), Item(ID_VRKN_IMPORT, "  &Import"),
                             Separator(), Item(ID_VRKN_SEND, "  Sende an &Zentrale")})}};
    return res;
}

// ---------------------------------------------------------------------------------------------
// Construction

BOOL CVrknCtlgGrid::IsChangeNotify(const CGridNotifyRec& rec)
{
    switch (static_cast<int>(rec.hdr.code))
    {
    case GRIDN_BEGINEDIT:
    case GRIDN_DBLCLICK:
        // A double click saves the cell text too, so that a choice made by double click is
        // compared like an edit.
        m_strEditText = GetCellText(rec.row, rec.col);
        return FALSE;
    case GRIDN_ENDEDIT:
        // Beyond WasEdited, only a changed "Sperren" choice counts as a change.
        return WasEdited() || (rec.guiId == COL_DISABLED && GetCellText(rec.row, rec.col) != m_strEditText);
    case GRIDN_CELLCHANGED:
        Invalidate();
        return TRUE;
    default:
        return FALSE;
    }
}

CVrknDlg::CVrknDlg(CWnd* pParent, IVrknDlgHost* pHost) : CPrevDialog(Template(), pParent), m_pHost(pHost)
{
    // The dialog owns only a manager it created; one that already existed is left to its owner.
    if (!g_pVrknMngr)
    {
        g_pVrknMngr = new CVrknMngr();
        m_bOwnMngr = true;
    }
    NAsk::AskFlag(NAsk::eSaveVrkn) = TRUE;
    const LONG nUnused = GetLivePropCard().m_nVkUnusedOuts;
    // Values outside 0..2 fall back to 0, matching the three radios IDC_UNUSED0, IDC_UNUSED1 and
    // IDC_UNUSED_KEEP.
    m_nUnusedOuts = nUnused >= 0 && nUnused <= 2 ? static_cast<int>(nUnused) : 0;
    m_card.Clear();

    // Each button and its menu item share one handler.
    MapCommand(IDC_NEW, &CVrknDlg::OnNew);
    MapCommand(ID_VRKN_NEW, &CVrknDlg::OnNew);
    MapCommand(IDC_SAVE, &CVrknDlg::OnSave);
    MapCommand(ID_VRKN_SAVE, &CVrknDlg::OnSave);
    MapCommand(IDC_DELETE, &CVrknDlg::OnDelete);
    MapCommand(ID_VRKN_DELETE, &CVrknDlg::OnDelete);
    MapCommand(IDC_PRINT, &CVrknDlg::OnPrintCmd);
    MapCommand(ID_VRKN_PRINT, &CVrknDlg::OnPrintCmd);
    MapCommand(ID_VRKN_PREVIEW, &CVrknDlg::OnPreview);
    MapCommand(IDC_EXIT, &CVrknDlg::OnExit);
    MapCommand(ID_VRKN_EXIT, &CVrknDlg::OnExit);
    MapCommand(ID_VRKN_EXPORT, &CVrknDlg::OnExport);
    MapCommand(ID_VRKN_IMPORT, &CVrknDlg::OnImport);
    MapCommand(ID_VRKN_SEND, &CVrknDlg::OnSendZntr);
    MapCommand(IDC_UNUSED0, &CVrknDlg::OnUnusedOuts);
    MapCommand(IDC_UNUSED1, &CVrknDlg::OnUnusedOuts);
    MapCommand(IDC_UNUSED_KEEP, &CVrknDlg::OnUnusedOuts);
}

CVrknDlg::~CVrknDlg()
{
    // A run that did not end through "&Beenden" leaves no manager behind either.
    if (m_bOwnMngr && g_pVrknMngr)
    {
        delete g_pVrknMngr;
        g_pVrknMngr = nullptr;
    }
}

void CVrknDlg::DoDataExchange(CDataExchange* pDX)
{
    // Radio indexes: m_nNot 0 "=" and 1 "nicht"; m_nOp 0 "und", 1 "oder" and 2 "x-oder".
    DDX_Radio(pDX, IDC_EQUAL, m_nNot);
    DDX_Radio(pDX, IDC_AND, m_nOp);
    DDX_Radio(pDX, IDC_UNUSED0, m_nUnusedOuts);
    DDX_Grid(pDX, IDC_CTLG, m_grCtlg);
    DDX_Grid(pDX, IDC_OUTS, m_grOuts);
    DDX_Grid(pDX, IDC_COND, m_grCond);
    DDX_Grid(pDX, IDC_FREE, m_grFree);
    DDX_Grid(pDX, IDC_INPUTS, m_grInputs);
    // The setting goes into the live property card on every exchange, in either direction.
    GetLivePropCard().m_nVkUnusedOuts = m_nUnusedOuts;
    UpdateButtons();
}

void CVrknDlg::UpdateButtons()
{
    // "&Speichern" is enabled only while the link has unsaved changes.
    const std::pair<int, BOOL> buttons[] = {
        {IDC_NEW, m_bEnableNew}, {IDC_SAVE, m_bModified}, {IDC_DELETE, m_bEnableDelete}};
    for (const auto& [nID, bEnable] : buttons)
        if (CWnd* pButton = GetDlgItem(nID))
            pButton->EnableWindow(bEnable);
}

// ---------------------------------------------------------------------------------------------
// Initialisation

BOOL CVrknDlg::OnInitDialog()
{
    CPrevDialog::OnInitDialog();
    // The menu is loaded only once, even when the dialog is initialised again.
    if (!m_menu.GetWidget())
    {
        m_menu.LoadMenu(Menu());
        SetMenu(&m_menu);
    }
    m_bModified = FALSE;
    m_grCtlg.SetRecordRow(0);
    m_card.Clear();
    // When the grids cannot be set up, the manager is not touched.
    if (!InitGrids())
        return FALSE;
    try
    {
        // Closing is only a reset here, so a database error is ignored.
        g_pVrknMngr->OnCloseCard();
    }
    catch (const CDaoException&)
    {
    }
    EnableEditGrids(FALSE);
    m_nNot = 0;
    m_nOp = 0;
    CheckRadioButton(IDC_EQUAL, IDC_NOT, IDC_EQUAL);
    CheckRadioButton(IDC_AND, IDC_XOR, IDC_AND);
    m_grCtlg.SetFocus();
    if (m_grCtlg.GetRowCount() > 1)
    {
        m_grCtlg.GoToCell(1, COL_NAME);
        m_grCtlg.SelectRange(1, 1, 1, m_grCtlg.GetColumnCount() - 1);
    }
    UpdateButtons();
    // Returns FALSE because the focus has already been placed on the catalogue.
    return FALSE;
}

bool CVrknDlg::InitGrids()
{
    try
    {
        m_grCtlg.SetupColumns(GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                              {new CGridColumnDesc(COL_NAME, "Name", 80, 0, 0),
                               new CGridColumnDesc(COL_DISABLED, "Sperren", 0, WIDTH_DISABLED, GRIDCOL_CHOICES,
                                                   NLib::CYesNoStr::GetOptions().release()),
                               new CGridColumnDesc(COL_ORDER, "Reihenfolge", 0, WIDTH_NUMBER, 0),
                               new CGridColumnDesc(COL_DELAY, "Verzögerung in Sek.", 0, WIDTH_NUMBER, 0), nullptr});
        // A link is added at the end of the list (as by "&Neu"); the Delete key on a link's row
        // asks as "&Löschen" does, which deletes the one link shown selected.
        m_grCtlg.Allow({.bNewRows = true, .nDeleteKey = IDC_DELETE});
        m_grOuts.SetupOutColumns("verwendete Ausgänge u. Merker");
        m_grCond.SetupCondColumns("Eingänge und Merker");
        // A double click takes every row shown selected.
        for (auto [pGrid, nGuiId] : {std::pair<CGrid*, int>{&m_grFree, COL_FREE}, {&m_grInputs, COL_INPUT}})
        {
            pGrid->SetupColumns(
                GRIDF_READONLY | GRIDF_ROWSELECT | GRIDF_SELECTSORT,
                {new CGridColumnDesc(nGuiId, "Datenpunkt-Kennung", 0, 0, GRIDCOL_READONLY | GRIDCOL_ELIDE), nullptr});
            pGrid->Allow({.bSeveralRows = true});
            pGrid->KeepHeadingsInView();
        }
    }
    catch (const std::bad_alloc&)
    {
        // The column descriptions are allocated with new, so running out of memory ends the setup.
        MessageBox("Nicht genügend Arbeitsspeicher.", "Fehler", MB_OK | MB_ICONERROR);
        return false;
    }
    try
    {
        // A read error is reported but the layout still runs, so the dialog opens with whatever
        // was filled.
        g_pVrknMngr->OnFillCtlg(&m_grCtlg);
        FillPickLists();
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Verknüpfungen konnten nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    // The window takes its size now, so that the columns share the grids' final widths.
    SizeToContents();

    // The list of links is measured character by character: it may hold thousands of names.
    static const CCharAdvanceMeasure s_measure;
    m_grCtlg.SetTextMeasure(&s_measure);
    m_grCtlg.StretchColumnsToWindow();
    m_grCtlg.SetRedraw(TRUE);
    m_grOuts.LayoutOutColumns();
    m_grCond.LayoutCondColumns();
    m_grFree.StretchColumnsToWindow();
    m_grInputs.StretchColumnsToWindow();
    return true;
}

void CVrknDlg::AddFreeRow(const CString& strName, DWORD nData)
{
    const int r = m_grFree.InsertRow(nullptr);
    m_grFree.SetRowData(r, nData);
    m_grFree.SetCellTextById(r, COL_FREE, strName);
}

namespace
{

// A pick list anew: one row per entry {identifier, record id}, the rows made at once.
void FillPickList(CGrid& grid, int nGuiId, const std::vector<std::pair<CString, DWORD>>& entries)
{
    // Cutting to the heading first and then sizing once creates all rows together; the entries
    // fill rows 1..n in their order.
    grid.SetRowCount(1);
    grid.SetRowCount(static_cast<int>(entries.size()) + 1);
    int r = 0;
    for (const auto& [strName, nData] : entries)
    {
        grid.SetRowData(++r, nData);
        grid.SetCellTextById(r, nGuiId, strName);
    }
    grid.StretchColumnsToWindow();
}

// The rows of the module data that the pick lists offer.
void AddIos(std::vector<std::pair<CString, DWORD>>& entries, const std::unique_ptr<NMldr::CMngr::TIoArray>& pIos)
{
    // A null array gives no entries. Names shorter than MIN_PICK_NAME, such as a one-character
    // name, are not offered.
    if (pIos)
        for (const NMldr::CCard::CIo& io : *pIos)
            if (io.m_strBez.GetLength() >= MIN_PICK_NAME)
                entries.emplace_back(io.m_strBez, static_cast<DWORD>(io.m_nId));
}

} // namespace

void CVrknDlg::FillFreeOutputs(const NMldr::CMngr::TIoArray* pUsed)
{
    std::unique_ptr<NMldr::CMngr::TIoArray> pRead;
    // Without pUsed the used names are read here. If that read yields nothing, an empty array is
    // used, so every free output counts as unused.
    if (!pUsed)
    {
        g_pVrknMngr->GetUsedIoNames(pRead);
        pUsed = pRead.get();
    }
    const NMldr::CMngr::TIoArray none;
    CStringArray keywords;
    std::unique_ptr<NMldr::CMngr::TIoArray> pOuts;
    g_pVrknMngr->GetFreeOutputs(pUsed ? *pUsed : none, keywords, pOuts);
    std::vector<std::pair<CString, DWORD>> entries;
    // The keywords come first with record id 0, then the free module outputs.
    for (int i = 0; i < keywords.GetSize(); ++i)
        entries.emplace_back(keywords.GetAt(i), 0);
    AddIos(entries, pOuts);
    FillPickList(m_grFree, COL_FREE, entries);
}

void CVrknDlg::FillPickLists()
{
    // The inputs list starts with the constants true and false (record id 0), then the used inputs
    // and outputs. The same read also feeds the free outputs, so the manager is asked once.
    std::vector<std::pair<CString, DWORD>> entries{{NVrknCond::c_szTrue, 0}, {NVrknCond::c_szFalse, 0}};
    std::unique_ptr<NMldr::CMngr::TIoArray> pIos;
    g_pVrknMngr->GetUsedIoNames(pIos);
    const NMldr::CMngr::TIoArray none;
    FillFreeOutputs(pIos ? pIos.get() : &none);
    AddIos(entries, pIos);
    FillPickList(m_grInputs, COL_INPUT, entries);
}

void CVrknDlg::EnableEditGrids(BOOL bEnable)
{
    // Only the edit grids are disabled. The pick lists stay enabled, and their double-click
    // handlers check CurRow instead.
    m_grOuts.EnableWindow(bEnable);
    m_grCond.EnableWindow(bEnable);
}

void CVrknDlg::FocusCtlgRow(int nRow)
{
    m_grCtlg.SetFocus();
    m_grCtlg.EnsureCellVisible(nRow, COL_NAME);
    m_grCtlg.SelectRange(nRow, 1, nRow, m_grCtlg.GetColumnCount() - 1);
    m_grCtlg.GoToCell(nRow, COL_NAME);
    m_grCtlg.Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Grid notifications

BOOL CVrknDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    // After "&Beenden" gave up the manager the grids only go away.
    if (!pRec || !g_pVrknMngr)
        return CPrevDialog::OnNotify(wParam, lParam, pResult);
    const int nCode = static_cast<int>(pRec->hdr.code);
    // For the row-leave query and the row deletion, the notification data is a BOOL veto flag; it
    // may be null.
    auto* pAllow = static_cast<BOOL*>(pRec->data);
    switch (static_cast<int>(wParam))
    {
    case IDC_CTLG:
        OnCtlgNotify(*pRec, pResult);
        break;
    case IDC_OUTS:
        if (nCode == GRIDN_ROWDELETING)
        {
            // Only the edited link's outputs go back to the free outputs.
            if (CurRow() > 0 && pRec->row > 0)
                OnOutputDeleting(pRec->row);
            else if (pAllow)
                *pAllow = FALSE;
        }
        else if (m_grOuts.IsChangeNotify(*pRec))
            m_bModified = TRUE;
        break;
    case IDC_COND:
        if (m_grCond.IsChangeNotify(*pRec, CurRow() > 0))
            m_bModified = TRUE;
        break;
    case IDC_FREE:
        if (nCode == GRIDN_DBLCLICK)
            OnFreeDblClick(pRec->row);
        break;
    case IDC_INPUTS:
        if (nCode == GRIDN_DBLCLICK)
            OnInputDblClick(pRec->row);
        break;
    default:
        return CPrevDialog::OnNotify(wParam, lParam, pResult);
    }
    // The buttons follow every routed notification.
    UpdateButtons();
    if (pResult)
        *pResult = 0;
    return TRUE;
}

void CVrknDlg::OnCtlgNotify(const CGridNotifyRec& rec, LRESULT*)
{
    auto* pAllow = static_cast<BOOL*>(rec.data);
    switch (static_cast<int>(rec.hdr.code))
    {
    case GRIDN_ROWLEAVEQUERY:
        // Cancelling the save question in LeaveCard keeps the focus on the current link.
        if (LeaveCard(true))
            m_bModified = FALSE;
        else if (pAllow)
            *pAllow = FALSE;
        break;
    case GRIDN_ROWENTERED:
        OnRowEntered(rec.row);
        break;
    case GRIDN_ROWDELETING:
        // A deletion by the Delete key goes through only if the link was really deleted.
        if (pAllow)
            *pAllow = DeleteCurrentCard();
        break;
    default:
        if (m_grCtlg.IsChangeNotify(rec))
            m_bModified = TRUE;
        break;
    }
}

void CVrknDlg::OnRowEntered(int nRow)
{
    // The link edited entered again (the focus left its row and came back) goes on.
    if (nRow < 1 || m_grCtlg.IsRecordRow(nRow))
        return;
    m_grCtlg.SetRecordRow(nRow);
    if (m_card.m_outs.empty())
        LeaveCard(true);
    const auto nId = static_cast<int>(m_grCtlg.GetRowData(nRow));
    // Row data 0 marks a link never stored, so nothing is read from the manager.
    if (nId == 0)
    {
        m_card.Clear();
        SetGuiData();
        EnableEditGrids(TRUE);
        return;
    }
    BOOL bTaken = FALSE;
    try
    {
        // The manager's card is closed before another is taken, so it holds one link at a time.
        g_pVrknMngr->OnCloseCard();
        bTaken = g_pVrknMngr->OnTakeCard(nId);
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Verknüpfung konnte nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    if (!bTaken)
    {
        // Nothing of another link stays on show to be stored under this one.
        m_card.Clear();
        m_grOuts.SetOutputs({});
        m_grCond.SetCondition(CSymbolList());
        EnableEditGrids(FALSE);
        return;
    }
    TakeMngrCard();
    SetGuiData();
    EnableEditGrids(TRUE);
}

void CVrknDlg::OnFreeDblClick(int nRow)
{
    // Ignored with no link edited, on the heading row or beyond the last row.
    if (CurRow() <= 0 || nRow <= 0 || nRow >= m_grFree.GetRowCount())
        return;
    m_bModified = TRUE;
    UpdateData(TRUE);
    // The outputs shown selected, read before any row goes, in the order shown.
    const std::vector<int> rows = m_grFree.GetSelectedRowsWith(nRow);
    std::vector<CVrknOutGrid::COutRow> outs;
    for (const int r : rows)
        outs.push_back({m_grFree.GetCellTextById(r, COL_FREE), m_nNot == 1 ? TRUE : FALSE, m_grFree.GetRowData(r)});
    // Deleted from the bottom so the indexes still to delete stay valid. Example: rows {2, 5}: 5
    // goes first; deleting 2 first would move 5 to 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_grFree.DeleteRow(*it);
    m_grOuts.InsertOutputs(outs);
    m_grOuts.Invalidate();
    m_grFree.StretchColumnsToWindow();
    m_grFree.Invalidate();
}

void CVrknDlg::OnOutputDeleting(int nRow)
{
    m_bModified = TRUE;
    UpdateData(TRUE);
    // The output leaves with its record id, so it can be picked again later.
    AddFreeRow(m_grOuts.GetCellTextById(nRow, CVrknOutGrid::COL_NAME), m_grOuts.GetRowData(nRow));
    m_grFree.EnsureCellVisible(m_grFree.GetRowCount() - 1, 0);
    m_grFree.StretchColumnsToWindow();
    m_grFree.Invalidate();
}

void CVrknDlg::OnInputDblClick(int nRow)
{
    if (CurRow() <= 0)
        return;
    UpdateData(TRUE);
    m_bModified = TRUE;
    for (const int r : m_grInputs.GetSelectedRowsWith(nRow))
        m_grCond.AppendOperand(m_grInputs.GetCellTextById(r, COL_INPUT), m_nOp + 1);
}

void CVrknDlg::OnUnusedOuts()
{
    m_bModified = TRUE;
    UpdateButtons();
}

// ---------------------------------------------------------------------------------------------
// The edited link

void CVrknDlg::TakeMngrCard()
{
    CVrknCard* pCard = nullptr;
    // m_card is left as it was when the manager holds no card.
    if (g_pVrknMngr->GetCard(&pCard) && pCard)
        m_card = *pCard;
}

void CVrknDlg::SetGuiData()
{
    if (CurRow() <= 0 || CurRow() >= m_grCtlg.GetRowCount())
        return;
    const auto nRowId = static_cast<int>(m_grCtlg.GetRowData(CurRow()));
    // A stored row shows the card only when the card's id matches, so a card belonging to another
    // link never overwrites this row.
    if (nRowId != 0 && nRowId != m_card.m_nId)
        return;
    ShowCard();
}

void CVrknDlg::ShowCard()
{
    const int r = CurRow();
    // After a link is stored for the first time, its row gets the new id, so the next entry into
    // that row reads it from the manager.
    m_grCtlg.SetRowData(r, static_cast<DWORD>(m_card.m_nId));
    // A new link (also one never stored that was thrown away) shows what it is stored with.
    m_grCtlg.SetCellTextById(r, COL_NAME, m_card.m_strName);
    m_grCtlg.SetCellYesNoById(r, COL_DISABLED, m_card.m_bDisabled);
    m_grCtlg.SetCellNumberById(r, COL_ORDER, m_card.m_nOrder);
    m_grCtlg.SetCellNumberById(r, COL_DELAY, m_card.m_nDelay);
    m_grCtlg.StretchColumnsToWindow();
    std::vector<CVrknOutGrid::COutRow> outs;
    for (const CVrknCard::COut& out : m_card.m_outs)
        outs.push_back({out.m_strName, out.m_bNot, 0});
    m_grOuts.SetOutputs(outs);
    m_grCond.SetCondition(m_card.m_condition);
    UpdateData(FALSE);
}

BOOL CVrknDlg::GetGuiData()
{
    if (CurRow() < 1 || CurRow() >= m_grCtlg.GetRowCount())
        return FALSE;
    // A failing syntax check leaves m_card untouched and shows its own error box.
    if (!m_grCond.CheckSyntax(this))
        return FALSE;
    UpdateData(TRUE);
    const int r = CurRow();
    m_card.Clear();
    m_card.m_nId = static_cast<int>(m_grCtlg.GetRowData(r));
    m_card.m_strName = m_grCtlg.GetCellTextById(r, COL_NAME);
    m_card.m_strName.Trim(" ");
    m_card.m_bDisabled = NLib::CYesNoStr::IsYesText(m_grCtlg.GetCellTextById(r, COL_DISABLED));
    m_card.m_nOrder = m_grCtlg.GetCellIntById(r, COL_ORDER);
    // Example: -5 becomes 0, and anything above MAX_DELAY becomes MAX_DELAY.
    m_card.m_nDelay = std::clamp(m_grCtlg.GetCellIntById(r, COL_DELAY), 0, MAX_DELAY);
    for (const CVrknOutGrid::COutRow& out : m_grOuts.GetOutputs())
        m_card.m_outs.emplace_back(out.strName, out.bNot);
    m_card.m_condition.AddTail(m_grCond.GetCondition());
    return TRUE;
}

BOOL CVrknDlg::CheckRight()
{
    // Without a host there is no right, and the box is shown.
    if (m_pHost && m_pHost->HasUserRight(RIGHT_INBT))
        return TRUE;
    MessageBox("Sie haben keine Berechtigung für diese Funktion !", "Meldung", MB_OK | MB_ICONINFORMATION);
    return FALSE;
}

void CVrknDlg::SetVrknChanged()
{
    GetVrknZntrPrg().SetVrknChanged();
}

BOOL CVrknDlg::LeaveCard(bool bClose)
{
    BOOL bOk = TRUE;
    if (m_bModified)
    {
        // IDOK saves. IDCANCEL throws the changes away: the stored link comes back and the free
        // outputs are read again. Any other answer stops the leaving.
        switch (NAsk::AskSave(NAsk::eSaveVrkn, this))
        {
        case IDOK:
            bOk = SaveCard();
            break;
        case IDCANCEL:
            // The link as stored comes back, and the outputs moved in for it are free again.
            TakeMngrCard();
            SetGuiData();
            FillFreeOutputs();
            m_bModified = FALSE;
            break;
        default:
            return FALSE;
        }
    }
    if (bOk && bClose)
    {
        try
        {
            g_pVrknMngr->OnCloseCard();
        }
        catch (const CDaoException&)
        {
        }
        m_card.Clear();
        SetGuiData();
    }
    UpdateButtons();
    return bOk;
}

BOOL CVrknDlg::SaveCard()
{
    if (CurRow() < 1)
    {
        // A link on show without its row is not stored anywhere: that is said.
        if (m_card.m_nId != 0 || m_grOuts.GetRowCount() > 1)
        {
            MessageBox("Die Verknüpfung konnte nicht gespeichert werden.", "Meldung", MB_OK);
            return FALSE;
        }
        // No link: only the undriven-outputs setting changed, which "&Beenden" stores.
        m_bModified = FALSE;
        UpdateButtons();
        return TRUE;
    }
    CWaitCursor wait;
    // The right is checked before the grids are read; GetGuiData also runs the syntax check.
    if (!CheckRight() || !GetGuiData())
        return FALSE;
    if (m_card.m_strName.IsEmpty())
    {
        MessageBox("Die Bezeichnung ist leer.\r\n\nSpeichern nicht möglich.", "Meldung", MB_OK);
        return FALSE;
    }
    BOOL bOk = FALSE;
    try
    {
        // Checked before the manager stores anything; the check's own text explains a refusal.
        if (const EVrknCheck nCheck = g_pVrknMngr->CheckCard(m_card); nCheck != eVrknCheckOk)
        {
            MessageBox(CVrknMngr::GetCheckText(nCheck), "Meldung", MB_OK);
            return FALSE;
        }
        CVrknCard* pTaken = nullptr;
        g_pVrknMngr->GetCard(&pTaken);
        // A stored link is modified in place; a link never stored is created and gets its new id
        // from the manager.
        if (m_card.m_nId != 0)
        {
            // The manager stores into the link it holds: this one.
            if (!pTaken || pTaken->m_nId != m_card.m_nId)
            {
                g_pVrknMngr->OnCloseCard();
                g_pVrknMngr->OnTakeCard(m_card.m_nId);
            }
            bOk = g_pVrknMngr->OnModifyCard(&m_card);
        }
        else
        {
            g_pVrknMngr->OnCloseCard();
            int nId = 0;
            bOk = g_pVrknMngr->OnMakeCard(&m_card, &nId);
            if (bOk)
                m_card.m_nId = nId;
        }
        if (bOk)
        {
            // The stored link is read back, so the grids show what was stored and the row gets the
            // new id.
            g_pVrknMngr->OnCloseCard();
            if (g_pVrknMngr->OnTakeCard(m_card.m_nId))
            {
                TakeMngrCard();
                SetGuiData();
            }
        }
        else
        {
            // The manager refused without a word (a link deleted meanwhile, a check it repeats).
            const EVrknCheck nCheck = g_pVrknMngr->CheckCard(m_card);
            MessageBox(nCheck != eVrknCheckOk ? CVrknMngr::GetCheckText(nCheck)
                                              : CString("Die Verknüpfung konnte nicht gespeichert werden."),
                       "Meldung", MB_OK);
        }
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Verknüpfung konnte nicht gespeichert werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
        bOk = FALSE;
    }
    catch (const NLib::CExcp& e)
    {
        MessageBox(CString(static_cast<const char*>(e.GetText())), "Meldung", MB_OK);
        bOk = FALSE;
    }
    if (bOk)
    {
        if (m_bModified)
            SetVrknChanged();
        m_bModified = FALSE;
    }
    UpdateButtons();
    return bOk;
}

void CVrknDlg::OnSave()
{
    SaveCard();
}

void CVrknDlg::OnNew()
{
    if (!LeaveCard(true))
        return;
    m_card.Clear();
    // The new row is appended and becomes the record row; its row data 0 marks it as never stored.
    const int r = m_grCtlg.InsertRow(nullptr);
    m_grCtlg.SetRecordRow(r);
    SetGuiData();
    EnableEditGrids(TRUE);
    FocusCtlgRow(r);
    UpdateButtons();
}

void CVrknDlg::OnDelete()
{
    if (!CheckRight())
        return;
    // The link edited, the row shown selected.
    const int nRow = CurRow();
    if (nRow <= 0)
    {
        MessageBox("Es ist keine Verknüpfung ausgewählt.", "Meldung", MB_OK);
        return;
    }
    // A row never stored holds nothing to keep: it goes without being stored first.
    if (m_grCtlg.GetRowData(nRow) != 0 && !LeaveCard(false))
        return;
    if (!NAsk::ConfirmDelete(NAsk::eDeleteVrkn, "Möchten Sie die Verknüpfung wirklich löschen ?", this))
        return;
    if (m_grCtlg.GetFocusRow() == CurRow())
        m_grCtlg.DeleteFocusRow();
    else
        m_grCtlg.DeleteRow(CurRow());
    UpdateButtons();
}

BOOL CVrknDlg::DeleteCurrentCard()
{
    if (CurRow() <= 0 || !CheckRight())
        return FALSE;
    const auto nId = static_cast<int>(m_grCtlg.GetRowData(CurRow()));
    std::vector<CVrknOutGrid::COutRow> freed;
    // Row data 0 means a link never stored.
    if (nId == 0)
        // Never stored: what was moved into it is free again.
        freed = m_grOuts.GetOutputs();
    else
    {
        try
        {
            g_pVrknMngr->OnCloseCard();
            CVrknCard* pStored = nullptr;
            // The stored link is read before it is deleted so that its outputs can go back to the
            // free list.
            if (!g_pVrknMngr->OnTakeCard(nId) || !g_pVrknMngr->GetCard(&pStored) || !pStored)
            {
                MessageBox("Die Verknüpfung konnte nicht gelöscht werden.", "Meldung", MB_OK);
                return FALSE;
            }
            for (const CVrknCard::COut& out : pStored->m_outs)
                freed.push_back({out.m_strName, out.m_bNot, 0});
            if (!g_pVrknMngr->OnDeleteCard())
            {
                MessageBox("Die Verknüpfung konnte nicht gelöscht werden.", "Meldung", MB_OK);
                return FALSE;
            }
        }
        catch (const CDaoException& e)
        {
            MessageBox("Die Verknüpfung konnte nicht gelöscht werden:\n" + e.GetDescription(), "Fehler",
                       MB_OK | MB_ICONERROR);
            return FALSE;
        }
        catch (const NLib::CExcp& e)
        {
            MessageBox(CString(static_cast<const char*>(e.GetText())), "Meldung", MB_OK);
            return FALSE;
        }
        // A deletion also counts as a change to send to the central unit.
        SetVrknChanged();
    }
    for (const CVrknOutGrid::COutRow& out : freed)
        AddFreeRow(out.strName, out.nData);
    m_grFree.StretchColumnsToWindow();
    m_grFree.Invalidate();
    m_card.Clear();
    m_grOuts.SetOutputs({});
    m_grCond.SetCondition(CSymbolList());
    m_bModified = FALSE;
    UpdateButtons();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Menu and closing

void CVrknDlg::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    // An edit still open in a grid ends before a menu command reads the grids.
    SetFocus();
    const bool bRight = m_pHost && m_pHost->HasUserRight(RIGHT_INBT);
    // Delete, save, new and send need the right; without it they are grayed.
    if (pPopupMenu)
        for (UINT nID : {ID_VRKN_DELETE, ID_VRKN_SAVE, ID_VRKN_NEW, ID_VRKN_SEND})
            pPopupMenu->EnableMenuItem(nID, bRight ? MF_ENABLED : MF_GRAYED);
    CPrevDialog::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}

void CVrknDlg::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    // Grays the same items again while the menu is browsed, when the right is missing.
    if (!(m_pHost && m_pHost->HasUserRight(RIGHT_INBT)))
        for (UINT nID : {ID_VRKN_DELETE, ID_VRKN_SAVE, ID_VRKN_NEW, ID_VRKN_SEND})
            m_menu.EnableMenuItem(nID, MF_GRAYED);
    CPrevDialog::OnMenuSelect(nItemID, nFlags, hSysMenu);
}

void CVrknDlg::SendQuestion()
{
    // While the program goes up it is acknowledged or refused soon; no second send then.
    if (!GetVrknZntrPrg().IsVrknChanged() || GetVrknZntrLink().IsVrknUploadRunning())
        return;
    if (MessageBox("Die Verknüpfungen wurden geändert !\nMöchten Sie die neuen Verknüpfungen nun an die Zentrale "
                   "schicken ?",
                   "Verknüpfungen an Zentrale senden", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Marked as answered, so closing does not ask again.
    m_bSendAnswered = true;
    OnSendZntr();
}

void CVrknDlg::OnExit()
{
    RunClose([this] {
        // A cancelled save question stops the whole close.
        if (!LeaveCard(false))
            return;
        if (!m_bSendAnswered)
            SendQuestion();
        // The radios are read before the manager goes, so the undriven-outputs setting written
        // below is current.
        UpdateData(TRUE);
        delete g_pVrknMngr;
        g_pVrknMngr = nullptr;
        // The destructor must not delete the manager a second time.
        m_bOwnMngr = false;
        EndDialog(IDOK);
        CPropCard& prop = GetLivePropCard();
        prop.m_nVkUnusedOuts = m_nUnusedOuts;
        try
        {
            if (g_pPropMngr && !g_pPropMngr->OnWrite(prop))
                MessageBox("Die Einstellungen konnten nicht gespeichert werden.", "Fehler", MB_OK | MB_ICONERROR);
        }
        catch (const CDaoException& e)
        {
            MessageBox("Die Einstellungen konnten nicht gespeichert werden:\n" + e.GetDescription(), "Fehler",
                       MB_OK | MB_ICONERROR);
        }
    });
}

// Empty, so Enter does not close the dialog.
void CVrknDlg::OnOK()
{
}

void CVrknDlg::OnCancel()
{
    // Escape asks about sending and then closes through OnClose.
    if (!m_bSendAnswered)
        SendQuestion();
    PostMessage(WM_CLOSE);
}

void CVrknDlg::OnClose()
{
    // Focus moves to the catalogue before "&Beenden" is posted, so the close runs its usual path.
    m_grCtlg.SetFocus();
    PostMessage(WM_COMMAND, IDC_EXIT);
}
