// The run manager (kind 11): the maintenance runs in "Wartung" with their test positions in
// "Wartungspos": lists for grids, loading, storing head and positions in one transaction,
// deleting, unique names, positions built from maintenance groups, and the runs that start by
// themselves.
#pragma once

#include "framework/mr.h"
#include "maintenance/wrtn_card.h"
#include "maintenance/wrtn_grp_card.h"

#include <cstdint>
#include <map>
#include <vector>

// A run that starts by itself, as the scheduler keeps it: its state there, its due date, its id.
struct CWrtnAutoRun
{
    int nState = 0;
    NLib::CDateTime date;
    int nRunId = 0;
};
// The scheduler's table by due date in seconds, earliest first; runs due in the same second are
// all kept, in the order of their ids.
using CWrtnAutoRunTable = std::multimap<std::int64_t, CWrtnAutoRun>;

class CWrtnMngr : public NMr::CMngr
{
  public:
    // Works on the database of g_pDbManager.
    CWrtnMngr();
    ~CWrtnMngr() override;

    void SetKind() override;
    // Clears the current card and gives it the id.
    BOOL OnNewCard(int nId) override;
    // Ignores the record. TRUE.
    BOOL OnNotify(const NMr::CNotifyRec* pRec) override;
    // Loads the run with its positions (by group, then damper) into the current card; each
    // position shows the group its damper belongs to now. FALSE for id 0, a missing run or a
    // database error.
    BOOL OnTakeCard(int nId) override;
    BOOL OnCloseCard() override;
    // Deletes the current run with its positions in one transaction; FALSE when the current
    // card has no id. A database error rolls back and reaches the caller.
    BOOL OnDeleteCard() override;

    // The runs into a grid, by date: mode 1 those that can be executed (status 0 or 3) with
    // GUI-IDs 1 name, 2 date, 3 status text, 4 next date or "Nein"; any other mode the executed
    // ones (protocols), GUI-IDs 1 to 3. Row data the id. TRUE; FALSE without a grid or access.
    BOOL FillGrid(CGrid* pGrid, int nMode);
    // The id of a run without a name.
    BOOL FindBlankRow(int* pnId);
    // Stores the card (or, without one, the current card) as the current run: head and
    // positions in one transaction. FALSE for a card of another run, without an id, or when a
    // write fails (nothing is changed then, the current card is as it was).
    BOOL OnModifyCard(const CWrtnCard* pCard);
    // Stores the card (or the current card) as a new run; *pnId its id. FALSE while the current
    // card has an id, or when a write fails (nothing is changed then).
    BOOL OnMakeCard(const CWrtnCard* pCard, int* pnId);
    // A copy of the current card, with its name.
    BOOL GetCard(CWrtnCard* pCard);
    // 3 when the card's status forbids a change (neither 0 nor 3), else 2 for an empty name,
    // else 1 when another stored run has the name, else 0.
    int IsNameUsed(const CWrtnCard& card);
    // A name no stored run has: the name itself, else name + "_001", "_002", ... "_999".
    void MakeUniqueName(CString& strName);

    // The writers, on the current card; each a database error gives FALSE. SaveHead adds the
    // row of a new run (the card gets its id) or writes the stored one; AddPos adds or writes
    // position nIndex (a new one gets an id and the run's id); UpdatePos writes a stored
    // position alone; SaveAll writes head and positions in one transaction, deleting the
    // stored positions the card no longer has, and rolls everything back when one write fails.
    BOOL SaveHead();
    BOOL AddPos(int nIndex);
    BOOL UpdatePos(int nIndex);
    BOOL SaveAll();

    // Appends to the card one position per motorised damper of each group, group after group
    // and by damper within a group; selected for test unless the card is a single test.
    // TRUE; a group without dampers adds none.
    BOOL BuildPosList(CWrtnCard& card, const std::vector<CWrtnGrpCard>& groups);
    // The runs marked for automatic start with status 0 or 3 into the table; their number.
    static int LoadAutoStartRuns(CWrtnAutoRunTable& table);

  protected:
    CWrtnCard m_card;

  private:
    bool WriteHead();
    bool WritePos(CWrtnCard::CPos& pos, bool bNew);
};

// The run manager of the run dialog and the run selections.
extern CWrtnMngr* g_pWrtnMngr;
