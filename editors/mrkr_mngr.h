// The marker manager (kind 3): the rows of kind "M" in "MelderEA" for the marker editor, and
// the numbering of the markers for the link program.
#pragma once

#include "editors/mrkr_card.h"
#include "framework/mr.h"

#include <memory>

class CDaoRecordset;

class CMrkrMngr : public NMr::CMngr
{
  public:
    // Works on the database of g_pDbManager.
    CMrkrMngr();
    ~CMrkrMngr() override;

    void SetKind() override;
    BOOL OnNewCard(int nId) override;
    // One row per marker ordered by identifier: row data the record id, GUI-IDs 1 identifier,
    // 2 "Ja"/"Nein" used, 3 the number as "%03d".
    BOOL OnFillCtlg(CGrid* pGrid) override;
    // Loads one marker as the current card. Refused while a card is current, for id 0 and for
    // an id that is not exactly one marker.
    BOOL OnTakeCard(int nId) override;
    BOOL OnCloseCard() override;
    // Deletes the current marker's row in one transaction. A database error rolls back and
    // reaches the caller; the marker stays current.
    BOOL OnDeleteCard() override;

    // Stores the card into the current marker (the card's id must be 0 or the current one); the
    // identifier loses the blanks around it (NMldr::IoName), and a changed one (letter case
    // included) goes to the links within the same transaction (NMldr::RenameIos). A database
    // error rolls everything back, leaves the current card as it was and reaches the caller;
    // so does the NLib::CExcp of a rename refused or failed, its text ending with "Der Merker
    // wurde nicht gespeichert.".
    virtual BOOL OnModifyCard(const CMrkrCard* pCard);
    // Adds a marker with a new id and the next number, stored as used; the card gets number
    // and used flag and is stored into it. Refused while a card is current. *pnId gets the new
    // id (0 on failure); the new marker is current afterwards.
    virtual BOOL OnMakeCard(CMrkrCard* pCard, int* pnId);
    virtual BOOL GetCard(CMrkrCard** ppCard);

    // 1 when another row of "MelderEA", of any kind, has the card's identifier (compared as
    // NMldr::IoNameClashSql does).
    int IsNameUsed(const CMrkrCard& card);
    // The highest marker number plus 1; 1 without markers.
    int GetNextNr(int* pnNr);

    // Numbers the markers 1, 2, 3, ... in the order of their present numbers (equal numbers
    // by record id), in one transaction. Needs no manager. Returns 1.
    static int RenumberMarkers();
    // The identifier of the marker with that number; 0, with the text left as it was, unless
    // exactly one marker has it.
    static int GetNameByNr(WORD nNr, CString& strName);

  private:
    CMrkrCard m_card;
    std::unique_ptr<CDaoRecordset> m_pCardSet; // open on the current marker's row
};

// The marker manager while the marker editor or the commissioning uses one.
extern CMrkrMngr* g_pMrkrMngr;
