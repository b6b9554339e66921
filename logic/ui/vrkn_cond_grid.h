// The grid in which a link's condition is edited, one token line per row (logic/vrkn_cond.h),
// and the grid of the outputs a link drives. The link editor and the maintenance groups' link
// editor host them alike: the owner binds each to its control (DDX_Grid), sets up the columns,
// fills and reads them, passes their notifications to IsChangeNotify to learn whether the link
// was changed, and appends operands and outputs chosen in its pick lists.
#pragma once

#include "controls/grid.h"
#include "logic/vrkn_cond.h"

#include <vector>

class CVrknCondGrid : public CGrid
{
  public:
    // GUI-IDs of the columns.
    enum
    {
        COL_PREFIX = 201,  // "N" and "("
        COL_OPERAND = 202, // read-only: chosen from the pick list
        COL_SUFFIX = 203,  // ")"
        COL_OP = 204,      // "UND", "ODER", "X-OD" or empty
    };
    static constexpr int WIDTH_PREFIX = 35;
    static constexpr int WIDTH_SUFFIX = 22;
    static constexpr int WIDTH_OP = 50;

    // The columns, in row mode; pszOperandTitle heads the operand column.
    void SetupCondColumns(const char* pszOperandTitle);
    // Prefix, suffix and operator at their widths (or their texts' when wider); the operand
    // takes the rest of the window. Filling the grid lays it out again.
    void LayoutCondColumns();

    // The rows of the condition; the rows before go without notifications.
    void SetCondition(const CSymbolList& condition);
    // The data rows, and their symbols (each with its row as line).
    std::vector<NVrknCond::CRow> GetRows() const;
    CInfixExpression GetCondition() const;
    // The condition through the syntax check; an error is shown over pOwner in a box "Error"
    // with the warning icon, and FALSE comes back.
    BOOL CheckSyntax(CWnd* pOwner) const;

    // Adds the operand joined to the row above by the operator (1 "UND", 2 "ODER", 3 "X-OD"):
    // into the focus row when its operand is empty, else into a new row below it (at the end
    // without a focus row). An empty row always ends the grid afterwards, and the focus goes to
    // it: quietly to its heading cell, or with bGoToRow to its operand with the grid's
    // notifications. The row that got the operand.
    int AppendOperand(const CString& strOperand, int nOpType, bool bGoToRow = false);

    // One of this grid's notifications: TRUE when it changed the condition (an edit that changed
    // a cell, the Delete key, a row deleted while bLinkCurrent).
    BOOL IsChangeNotify(const CGridNotifyRec& rec, bool bLinkCurrent);

  private:
    // The prefix, suffix and operator of the row when its edit began.
    CString m_strEditPrefix;
    CString m_strEditSuffix;
    CString m_strEditOp;
};

class CVrknOutGrid : public CGrid
{
  public:
    enum
    {
        COL_NAME = 101, // read-only: chosen from the free outputs
        COL_NOT = 102,  // "=" driven by the condition, "N" by its negation
    };
    static constexpr int WIDTH_NOT = 35;

    struct COutRow
    {
        CString strName;
        BOOL bNot = FALSE;
        DWORD nData = 0; // the row data (the group links: the output's record id)
    };

    // The two columns, in row mode with sorting by a heading click; pszTitle heads the name.
    void SetupOutColumns(const char* pszTitle, int nNotWidth = WIDTH_NOT);
    // The "=/N" column at its width (or its texts' when wider), the name takes the rest of the
    // window. Filling the grid lays it out again.
    void LayoutOutColumns();

    // The rows of the outputs; the rows before go without notifications.
    void SetOutputs(const std::vector<COutRow>& outs);
    // The data rows that name an output, in row order.
    std::vector<COutRow> GetOutputs() const;
    // New rows at the focus row (at the end without one), in the order given; the last one.
    int InsertOutputs(const std::vector<COutRow>& outs);

    // One of this grid's notifications: TRUE when it changed the outputs (an edit that changed
    // a cell or the "=/N" choice, the Delete key).
    BOOL IsChangeNotify(const CGridNotifyRec& rec);

  private:
    CString m_strEditNot;
};
