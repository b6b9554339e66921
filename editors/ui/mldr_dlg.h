// CMldrDlg ("Stammdaten der Melder"): the modules of the open project in the upper grid, the
// inputs and outputs of the module in the focus row in the lower one; create, change, store and
// delete a module, and the commands that act on all modules or on the central unit: the tables
// for the central unit, the 3964R and MODBUS numbering and maps, the display-module assignment.
#pragma once

#include "controls/grid.h"
#include "editors/zntr_tables.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "project/mldr_card.h"

#include <memory>
#include <vector>

// What the editor asks of the application: the current user's rights and levels.
class IMldrDlgHost
{
  public:
    virtual ~IMldrDlgHost() = default;
    // Whether the current user holds the right (2: change master data and send it).
    virtual bool HasRight(int nRight) const = 0;
    // The user level for a function class (4 the 3964R data words, 5 the MODBUS registers);
    // a refusal shows its own box.
    virtual bool CheckUserLevel(int nClass) = 0;
};

// What the editor asks of the central unit.
class IMldrDlgZntr
{
  public:
    virtual ~IMldrDlgZntr() = default;
    // Queues the login; 1 while the unit is connected, -1 otherwise.
    virtual int ChkConnect() = 0;
    // The unit is connected and speaks BACnet.
    virtual bool HasBacnet() const = 0;
};

class CMldrDlg : public CDialog, public IMldrUplParent
{
  public:
    enum
    {
        IDD = 139,
        IDR_MENU = 150,
        IDC_MLDR_GRID = 1030,
        IDC_IO_GRID = 1031,
        IDC_NEW = 1035,
        IDC_SAVE = 1036,
        IDC_DELETE = 1037,
        IDC_EXIT = 1038,
        IDC_PRINT = 1094,
        IDC_ASSIGN = 1095,
        IDC_AUTO_ASSIGN = 1096,
        IDC_CLEAR_ASSIGN = 1097,
        // menu 150
        ID_MLDR_NEW = 32798,
        ID_MLDR_SAVE = 32799,
        ID_MLDR_DELETE = 32800,
        ID_MLDR_PRINT = 32801,
        ID_MLDR_EXIT = 32802,
        ID_SEND_DATAWORDS = 32812,
        ID_SEND_REGNR = 32813,
        ID_SET_DATAWORDS_1TO1 = 32839,
        ID_SET_REGNR_1TO1 = 32840,
        ID_SEND_EAKENNUNG = 32849,
        ID_SEND_DISPQ = 32852,
        ID_DELETE_ALL_DISPQ = 32854,
        ID_EXPORT_EAKENNUNG = 32855,
        ID_IMPORT_EAKENNUNG = 32856,
        ID_EXPORT_EDE = 32860,
        ID_SEND_DESCRIPTION = 32864,
    };
    // GUI-IDs of the module grid.
    enum
    {
        COL_SNR = 1,
        COL_TYP = 2,
        COL_DEVTYPE = 3,
        COL_ORT = 4,
        COL_GRUPPE = 5,
        COL_NORM = 6,
        COL_USED = 7,
        COL_BUS = 8,
        COL_SPSDB = 9,
        COL_ERWDB = 10,
        COL_SPSDW = 11,
        COL_REGNR = 12,
    };
    // GUI-IDs of the I/O grid.
    enum
    {
        IO_BEZ = 1,
        IO_NUTZ = 2,
        IO_TYP = 3,
        IO_NR = 4,
        IO_GROUP = 5,
        IO_NORM = 6,
        IO_USED = 7,
    };
    // The right to change master data and to send it.
    static constexpr int c_nRightEdit = 2;

    // pHost: the user's rights (none without a host); pZntr: the central unit (the program's
    // central-unit manager when null).
    explicit CMldrDlg(CWnd* pParent = nullptr, IMldrDlgHost* pHost = nullptr, IMldrDlgZntr* pZntr = nullptr);
    ~CMldrDlg() override;
    static const NDlg::CDlgTemplate& Template();
    static const NMenu::CMenuTemplate& Menu();

    CGrid m_mldrGrid;
    CGrid m_ioGrid;
    NMldr::CCard m_card; // the module of the current row
    // The row of the module edited (0: none), stored or new, wherever a sort has put it.
    int CurRow() const
    {
        return m_mldrGrid.GetRecordRow();
    }
    BOOL m_bModified = FALSE;   // the card has edits not yet stored
    BOOL m_bDispq = FALSE;      // the card is a display module: the assignment buttons show
    BYTE m_bDispqChanged = 0;   // a display module's assignment changed in this run
    BOOL m_bProtModbus = FALSE; // the protocol when the editor opened
    BOOL m_bProt3964R = FALSE;

    // IMldrUplParent
    bool AskListingPath(const CListingFileDlg& dlg, CString& strPath) override;
    void BeginWait() override;
    void EndWait() override;
    void ClearDispqChanged() override;
    void OnExit() override;

    // The commands of menu 150 and the assignment buttons.
    void OnNew();
    void OnSave();
    void OnDelete();
    void OnPrintList();
    void OnExportEde();
    void OnExportEAKennung();
    void OnImportEAKennung();
    void OnSendEAKennung();
    void OnSendDescription();
    void OnSendDispqTable();
    void OnSendDataWords();
    void OnSendRegNr();
    void OnSetDataWords1to1();
    void OnSetRegNr1to1();
    void OnDeleteAllDispq();
    void OnAssignDispq();
    void OnAutoAssignDispq();
    void OnClearDispq();

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;
    // Enter does nothing; Escape and the close box end as "&Beenden" does.
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;

  private:
    void SetupMldrColumns();
    void SetupIoColumns();
    void LayoutColumns();
    void OnMldrNotify(const CGridNotifyRec& rec, LRESULT* pResult);
    void OnIoNotify(const CGridNotifyRec& rec);
    void OnMldrEndEdit(int nCol);
    // A text typed into a cell that cannot be stored (a serial the unit's tables cannot carry,
    // characters outside code page 1252): told in a box, the cell shows its text from before the
    // edit; false when the text may stay.
    bool RefuseTypedText(CGrid& grid, const CGridNotifyRec& rec);
    // An identifier emptied in the I/O grid while links use the stored one: told with the links,
    // the cell shows strBefore again; false when the identifier may go.
    bool RefuseEmptiedIdentifier(int nRow, int nCol, const CString& strBefore);
    // The stored identifier of an I/O grid row (by its row id); empty for a row not stored.
    CString StoredIdentifier(int nIoRow) const;
    // The type cell changed: the rows follow the new type, unless that drops stored rows that
    // links use (told with the links, the cell shows the old type again).
    void OnTypeChanged();
    void OnRowEntered(int nRow, int nCol);
    // The card of a new module, as its row shows it and the store takes it: "Kabo", normally on,
    // used.
    void NewCard();
    void CardToRow();
    // The text a number column (bus position, data block and word, register number) shows for
    // the card.
    CString NumberText(int nGuiId) const;
    // The number cells of the current row (the register number always, the others while the row
    // holds edits): a wrong one is told and shows the card's number again; FALSE then.
    BOOL CheckNumberCells();
    // The module of the current row anew from the database, after a command changed it.
    void ReloadCurRow();
    void CardToIoGrid();
    void RowToCard();
    BOOL SaveCard();
    // After a refused store: the manager takes the module as stored again.
    void RetakeStored();
    // The card's rows, read anew, in the order of shown (the rows as the user saw them before a
    // store); rows shown has not come after.
    void KeepIoOrder(const std::vector<NMldr::CCard::CIo>& shown);
    // The refusal of the card's first text that code page 1252 cannot hold; empty when none.
    CString TextsRefusal() const;
    BOOL CanLeaveRow();
    // The manager's current card into the dialog's card; FALSE when it has none.
    BOOL TakeMngrCard();
    // The manager takes the module anew and the dialog's card follows it, its rows fitted to its
    // type; FALSE when it cannot be read (a database error is shown).
    BOOL LoadModule(LONG nId);
    void FocusRow(int nRow);
    void UpdateButtons();
    void EnableButton(int nID, BOOL bEnable);
    bool HasRight() const;
    // The stored module as the links know it (the card as loaded), for the checks of use.
    NMldr::CCard StoredCard() const;
    void ShowDbError(const CString& strWhat, const CString& strError);
    // The right to change master data, with the refusal box when it is missing.
    bool CheckEditRight();
    void SendNumberTable(bool bModbus);

    IMldrDlgHost* m_pHost;
    IMldrDlgZntr* m_pZntr;
    CMenu m_menu;
    CString m_strEditText;          // the cell's text when its edit began
    BOOL m_bModifiedAtEdit = FALSE; // the modified flag then
    BOOL m_bShowIoName2 = FALSE;
    std::unique_ptr<CWaitCursor> m_pWait;
};
