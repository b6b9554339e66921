// The template manager (kind 26): the maintenance templates in "wtF_WrtnTmpl" and their groups,
// whose assignment lives in the groups' rows (wg_WtId, wg_WtKn of "wgF_WrtnGrp").
#pragma once

#include "framework/mr.h"
#include "maintenance/wrtn_tmpl_card.h"

// The result of CWrtnTmplMngr::CheckCard.
enum EWrtnTmplCheck
{
    eWtCheckOk = 1,
    eWtCheckNameUsed = 2,
    eWtCheckNoName = 3,
    eWtCheckNoGroup = 4,
};

class CWrtnTmplMngr : public NMr::CMngr
{
  public:
    // pCard: the current card, owned by the caller. Works on the database of g_pDbManager.
    explicit CWrtnTmplMngr(CWrtnTmplCard* pCard);
    ~CWrtnTmplMngr() override;

    void SetKind() override;
    // Clears the current card and gives it the id.
    BOOL OnNewCard(int nId) override;
    // Every template by name: row data the id, GUI-ID 1 the name. FALSE without a grid or grid
    // access.
    BOOL OnFillCtlg(CGrid* pGrid) override;
    // Loads the template with its groups (by id) into the current card. FALSE for id 0, while
    // the current card has an id (close it first), or when there is no such template (the
    // card is then empty, without groups).
    BOOL OnTakeCard(int nId) override;
    // Lets the template go: the current card is cleared. TRUE.
    BOOL OnCloseCard() override;
    // Deletes the current template and frees its groups in one transaction; the groups and
    // the runs made from it stay. FALSE when the current card has no id or its row is gone; a
    // database error rolls back and reaches the caller.
    BOOL OnDeleteCard() override;

    // The id of a template without a name.
    BOOL FindBlankRow(int* pnId);
    // Stores the current template in one transaction: name and description, groups no longer
    // in its list freed, new ones assigned (id and name); groups that stay keep the name they
    // were given. A card other than the current one gives its name and description (its id
    // must be 0 or the current one). FALSE without a card, without a current id or when the
    // row is gone; a database error rolls back and reaches the caller.
    BOOL OnModifyCard(const CWrtnTmplCard* pCard);
    // Stores the card (or the current card) as a new template; the current card takes the new
    // id, also *pnId. FALSE while the current card has an id or when the store fails (the
    // current card then has no id); a database error rolls back and reaches the caller.
    BOOL OnMakeCard(const CWrtnTmplCard* pCard, int* pnId);
    BOOL GetCard(CWrtnTmplCard** ppCard);
    // Whether the card may be stored: another template has its name (also an empty one), the
    // name is empty, it has no group; in this order.
    EWrtnTmplCheck CheckCard(const CWrtnTmplCard& card);

  private:
    CWrtnTmplCard& Card()
    {
        return *static_cast<CWrtnTmplCard*>(m_pCard);
    }
    // Writes the current card's row and its groups' assignment.
    bool WriteCurrent();
};

// The template manager of the template dialogs and the run dialog.
extern CWrtnTmplMngr* g_pWrtnTmplMngr;
