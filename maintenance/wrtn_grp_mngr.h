// The group manager (kind 27): the maintenance groups in "wgF_WrtnGrp", their dampers'
// membership in the columns io_MgId and io_MgCode of "MelderEA", and their standard links.
#pragma once

#include "framework/mr.h"
#include "maintenance/wrtn_grp_card.h"

// The result of CWrtnGrpMngr::IsNameUsed.
enum EWrtnGrpCheck : WORD
{
    eWgCheckOk = 1,
    eWgCheckNameUsed = 2,
    eWgCheckNoName = 3,
    eWgCheckNoDamper = 4,
};

class CWrtnGrpMngr : public NMr::CMngr
{
  public:
    // pCard: the current card, owned by the caller. Works on the database of g_pDbManager.
    explicit CWrtnGrpMngr(CWrtnGrpCard* pCard);
    ~CWrtnGrpMngr() override;

    void SetKind() override;
    // Clears the current card and gives it the id; nothing is read.
    BOOL OnNewCard(int nId) override;
    // Every group by name: row data the id, GUI-ID 1 the name. Returns 1, 0 without a grid or
    // grid access.
    BOOL OnFillCtlg(CGrid* pGrid) override;
    // Loads the group with its motorised dampers (those whose output row names the group) into
    // the current card. 0 for id 0 or a missing group.
    BOOL OnTakeCard(int nId) override;
    // Lets the group go; the current card keeps what it holds. Returns 1.
    BOOL OnCloseCard() override;
    // Deletes the current group, frees its dampers and deletes its links, all in one
    // transaction. 0 when the current card has no id or the group is gone; a database error
    // rolls back and reaches the caller.
    BOOL OnDeleteCard() override;

    // The first group without a name (made by "&Neu" and not stored since); 0 when none.
    virtual BOOL FindBlank(int* pnId);
    // Stores the card as the current group in one transaction: name and start delay (not the
    // template), dampers no longer in the card freed, new ones taken from any group they were
    // in, and the group's name on every member. The card's id must be 0 or the current one.
    // 0 without a current group or when its row is gone; a database error rolls back, leaves
    // the current card as it was and reaches the caller.
    virtual BOOL OnModifyCard(const CWrtnGrpCard* pCard);
    // Makes a new group from the card (or the current card) with its standard links
    // ("Bedingung" driving START) and makes it current; *pnId the new id. 0 while a group is
    // current; a database error rolls back and reaches the caller.
    virtual BOOL OnMakeCard(const CWrtnGrpCard* pCard, int* pnId);
    virtual BOOL GetCard(CWrtnGrpCard** ppCard);

    // Whether the card may be stored: another group has its name, the name is empty, it has no
    // damper; in this order.
    EWrtnGrpCheck IsNameUsed(const CWrtnGrpCard& card);

  private:
    CWrtnGrpCard& Card()
    {
        return *static_cast<CWrtnGrpCard*>(m_pCard);
    }
    // Writes the current card into its row and the membership of the dampers.
    bool WriteCurrent();
};

// The group manager of the group dialogs and the run dialog.
extern CWrtnGrpMngr* g_pWrtnGrpMngr;
