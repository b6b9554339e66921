// CVrknDlg ("Verknüpfungen"): the link editor. The list of all links; for the link in the
// current row its driven outputs and its condition as token lines; the outputs and markers no
// link drives yet and the usable operands as pick lists. New, store, delete, export and import
// as link text, send to the central unit, print and preview the link list.
#pragma once

#include "controls/grid.h"
#include "controls/prevdialog.h"
#include "logic/ui/vrkn_cond_grid.h"
#include "logic/vrkn_card.h"
#include "platform/ui/menu.h"
#include "project/mldr_mngr.h"

#include <functional>
#include <memory>

class CFont;

// What the link editor needs of the program around it; the application gives it. Without one
// no right is held and monitoring is off.
class IVrknDlgHost
{
  public:
    virtual ~IVrknDlgHost() = default;
    // Whether the logged-in user holds the right (2: commissioning and links).
    virtual bool HasUserRight(int nRight) const = 0;
    // Monitoring is on; the main view's monitoring command (32775) switches it over.
    virtual bool IsWchnOn() const = 0;
    virtual void SwitchWchn() = 0;
};

// The link list of the link editor and of the maintenance groups' link editor. The link its
// owner edits is the grid's record row, which stays on its link when a heading click sorts the
// rows and while the focus leaves the row and comes back (a click on another cell of the row).
class CVrknCtlgGrid : public CGrid
{
  public:
    // GUI-IDs of the columns both editors have.
    enum
    {
        COL_NAME = 1,
        COL_DISABLED = 2, // "Ja"/"Nein"
    };

    // One of this grid's notifications: TRUE when it changed the link (an edit that changed a
    // cell, another choice in "Sperren", a cell changed otherwise).
    BOOL IsChangeNotify(const CGridNotifyRec& rec);

  private:
    CString m_strEditText; // the cell when its edit began
};

class CVrknDlg : public CPrevDialog
{
  public:
    enum
    {
        IDD = 140,
        IDR_MENU = 147,
        IDC_OUTS = 1023,
        IDC_COND = 1024,
        IDC_NEW = 1035,
        IDC_SAVE = 1036,
        IDC_DELETE = 1037,
        IDC_EXIT = 1038,
        IDC_CTLG = 1041,
        IDC_FREE = 1042,
        IDC_EQUAL = 1044, // negation choice: "=", "nicht"
        IDC_NOT = 1045,
        IDC_AND = 1046, // operator choice: "und", "oder", "x-oder"
        IDC_OR = 1047,
        IDC_XOR = 1048,
        IDC_INPUTS = 1049,
        IDC_UNUSED0 = 1050, // undriven outputs: "0", "1", kept
        IDC_UNUSED1 = 1051,
        IDC_UNUSED_KEEP = 1052,
        IDC_PRINT = 1218,
    };
    // Menu commands.
    enum
    {
        ID_VRKN_DELETE = 32782,
        ID_VRKN_EXIT = 32783,
        ID_VRKN_EXPORT = 32784,
        ID_VRKN_NEW = 32785,
        ID_VRKN_SAVE = 32786,
        ID_VRKN_IMPORT = 32787,
        ID_VRKN_SEND = 32788,
        ID_VRKN_PRINT = 32795,
        ID_VRKN_PREVIEW = 32832,
    };
    // GUI-IDs of the link list, the free outputs and the inputs.
    enum
    {
        COL_NAME = 1,
        COL_DISABLED = 2,
        COL_ORDER = 3,
        COL_DELAY = 4,
        COL_FREE = 301,
        COL_INPUT = 401,
    };
    static constexpr int RIGHT_INBT = 2;
    static constexpr int MAX_DELAY = 255;

    // Makes the shared link manager g_pVrknMngr when there is none.
    explicit CVrknDlg(CWnd* pParent = nullptr, IVrknDlgHost* pHost = nullptr);
    ~CVrknDlg() override;
    static const NDlg::CDlgTemplate& Template();
    static const NMenu::CMenuTemplate& Menu();

    // Choices of the radio groups.
    int m_nNot = 0;        // 0 "=", 1 "nicht"
    int m_nOp = 0;         // 0 "und", 1 "oder", 2 "x-oder"
    int m_nUnusedOuts = 0; // the setting VK_UnusedOuts
    BOOL m_bEnableNew = TRUE;
    BOOL m_bModified = FALSE; // also the enable flag of "&Speichern"
    BOOL m_bEnableDelete = TRUE;
    CVrknCtlgGrid m_grCtlg;
    // The row of the link list whose link is edited (0: none), wherever a sort has put it.
    int CurRow() const
    {
        return m_grCtlg.GetRecordRow();
    }
    CVrknOutGrid m_grOuts;
    CVrknCondGrid m_grCond;
    CGrid m_grFree;
    CGrid m_grInputs;
    CVrknCard m_card; // the edited link

    // The print lines of the last print job.
    CStringArray m_printLines;

    void UpdateButtons();

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;
    void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) override;

    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  private:
    // Commands
    void OnNew();
    void OnSave();
    void OnDelete();
    void OnExit();
    void OnExport();
    void OnImport();
    void OnSendZntr();
    void OnPrintCmd();
    void OnPreview();
    void OnUnusedOuts();

    // Grids
    bool InitGrids();
    void FillPickLists();
    // The free outputs from the used rows given, or read anew.
    void FillFreeOutputs(const NMldr::CMngr::TIoArray* pUsed = nullptr);
    void OnCtlgNotify(const CGridNotifyRec& rec, LRESULT* pResult);
    void OnRowEntered(int nRow);
    void OnFreeDblClick(int nRow);
    void OnInputDblClick(int nRow);
    void OnOutputDeleting(int nRow);
    void AddFreeRow(const CString& strName, DWORD nData);
    void EnableEditGrids(BOOL bEnable);
    void FocusCtlgRow(int nRow);

    // The edited link
    void SetGuiData();
    BOOL GetGuiData();
    BOOL LeaveCard(bool bClose);
    BOOL SaveCard();
    BOOL DeleteCurrentCard();
    // The manager's current card into the edited link.
    void TakeMngrCard();
    void ShowCard();
    BOOL CheckRight();
    bool AskSendAtClose();
    void SendQuestion();
    void SetVrknChanged();

    // Printing (vrkn_dlg_print.cpp)
    void PrintHeader(CDC* pDC, const CRect& rect);
    void PrintFooter(CDC* pDC, const CRect& rect, CPrintInfo* pInfo);
    void PrintColumnHeader(CDC* pDC, const CRect& rect);
    // Lines wider than the page are wrapped at blanks (or cut where there is none) onto
    // further lines, indented like the line they continue.
    void WrapPrintLines(CDC* pDC, int nWidth);

    IVrknDlgHost* m_pHost;
    bool m_bOwnMngr = false;
    bool m_bSendAnswered = false; // the question at closing was answered with "&Ja"
    CMenu m_menu;

    std::unique_ptr<CFont> m_pPrintFont;
    int m_nCharW = 0;   // average character width
    int m_nLineH = 0;   // line height
    int m_nHorzRes = 0; // printer page in device pixels
    int m_nVertRes = 0;
    int m_nPageW = 0; // logical page
    int m_nPageH = 0;
    int m_nBodyH = 0; // the lines' part of a page
};

// Where the link exports start: the folder named like the project file beside it, or, while
// there is none, the project file's folder.
CString VrknExportFolder();
// Writes an export under the wait cursor. A failure is shown over pOwner in two boxes "Export":
// the reason (a framework or database error's text, else "Ein Fehler ist aufgetreten."), then
// that the links could not be exported. TRUE when it was written.
BOOL RunVrknExport(CWnd* pOwner, const std::function<void()>& write);
