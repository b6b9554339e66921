// The group-link manager (kind 27): the links of the maintenance groups in "wgvF_Vrkn" (one row
// per link), "wgvoF_VrknAusg" (its outputs) and "wgvsF_VrknStack" (the symbols of its
// condition), their check for the group editor, their ordering and their program text.
#pragma once

#include "framework/mr.h"
#include "logic/vrkn_mngr.h"
#include "maintenance/wrtn_grp_vk_card.h"
#include "platform/base/cstring.h"
#include "project/io_find.h"
#include "project/prop_card.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CVrknIoData;

// The result of CWrtnGrpVkMngr::CheckCard.
enum EWrtnGrpVkCheck
{
    eWgvCheckOk = 0,
    eWgvCheckNoOutput = 1,
    eWgvCheckNameUsed = 2,
    eWgvCheckNoCondition = 3,
    eWgvCheckOrderUsed = 4,
    eWgvCheckOrderInvalid = 5,
    eWgvCheckNoName = 6,
    eWgvCheckUnsetMarker = 7, // the condition reads a marker that no link of its program sets
};

class CWrtnGrpVkMngr : public NMr::CMngr
{
  public:
    // An identifier of a link's condition or outputs, and a link, as the ordering sees them.
    using CTerm = CVrknMngr::CTerm;
    using CVk = CVrknMngr::CVk;

    // The files of a group's link export: the chosen path holds the ordinary links; beside it
    // title + "_Preparation" and title + "_Condition" with the same extension.
    struct CExportFiles
    {
        CString strPrep;
        CString strCond;
        CString strLink;
    };

    // pCard: the current card, owned by the caller. Works on the database of g_pDbManager.
    explicit CWrtnGrpVkMngr(CWrtnGrpVkCard* pCard);
    ~CWrtnGrpVkMngr() override;

    void SetKind() override;
    // Resets the current card to kind 0 and gives it the id.
    BOOL OnNewCard(int nId) override;
    // Loads the link with its outputs (in name order, each with the id of its I/O row) and its
    // condition into the current card; the link is held until CloseSets, OnDeleteCard or the
    // next take. 0 for id 0 or a missing link.
    BOOL OnTakeCard(int nId) override;
    // Deletes the current link with its outputs and symbols in one transaction; 0 when the
    // current card has no id. A database error rolls back and reaches the caller.
    BOOL OnDeleteCard() override;
    // The tables come from the schema check of the database owner. Returns 1.
    BOOL ChkDb() override;

    // The links of the group (kinds nKind, 3 and 4) in name order into the editor's link grid:
    // row data the id, GUI-IDs 1 name (its kind as the cell's value), 2 "Ja"/"Nein" disabled,
    // 3 order, 4 delay; rows of kind 3 and 4 fixed. A missing "Vorbereitung" or "Bedingung"
    // follows as a row with row data 0. Returns 1, 0 without a grid or grid access.
    virtual BOOL FillGrid(CGrid* pGrid, int nKind, int nGroupId);
    // Stores a card into the current link (the card's id must be 0 or the current one, its name
    // not empty): the row, its outputs and its symbols written anew in one transaction, also
    // when the card has no output (the outputs stored before are removed then). A database
    // error rolls back, leaves the current card as it was and reaches the caller. 0 without a
    // current link or when the link row is gone.
    virtual BOOL OnModifyCard(const CWrtnGrpVkCard* pCard);
    // With bReset the current card is reset first; then the current link is let go. Returns 1.
    virtual BOOL CloseSets(BOOL bReset);
    // Makes a new link from the card (or from the current card) and holds it. A link without
    // outputs is not made: 1, and *pnId is not written. 0 while a link is current, or when the
    // store is refused; a database error rolls back and reaches the caller.
    virtual BOOL OnMakeCard(const CWrtnGrpVkCard* pCard, int* pnId);
    virtual BOOL GetCard(CWrtnGrpVkCard** ppCard);

    // Deletes every link of the group of the kind, 3 and 4, with their rows, in one
    // transaction. Returns 1; a database error rolls back and reaches the caller.
    BOOL DeleteGroupLinks(int nKind, int nGroupId);
    // Takes the link and copies it into card; 0 when it does not exist.
    BOOL ReadLinkById(CWrtnGrpVkCard& card, int nId);
    // The links of exactly this kind and group in name order: the first, then one by one; 0
    // past the last, with the walk ended.
    BOOL ReadFirstLink(CWrtnGrpVkCard& card, int nKind, int nGroupId);
    BOOL ReadNextLink(CWrtnGrpVkCard& card);

    // Whether the card may be stored: name, name used by another link of the group, order
    // number, order number used by another group link, condition, outputs, and (for an enabled
    // link) a marker its condition reads that neither it nor another enabled stored link of its
    // kind and group sets; in this order. That marker into *pstrMarker.
    EWrtnGrpVkCheck CheckCard(const CWrtnGrpVkCard& card, CString* pstrMarker = nullptr);
    // Why a link that reads a marker its program does not set is refused.
    static CString UnsetMarkerText(const CString& strLink, const CString& strMarker);
    // The pick lists of the group editor: the used outputs and markers that no link of the
    // group drives yet (their rows as the links find them now: the query is made anew after the
    // links change), and every used input, output and marker; {MelderEAID, Bez} by name.
    static CString GetFreeOutputsSql(int nGroupId);
    static CString GetUsedIosSql();

    // The enabled links of the kind and group in evaluation order, checked against the module
    // data as the logic links are (NLib::CExcp for an unknown, unused or off-module
    // identifier, and for a marker read that no link of them sets): the links placed by dependency, then those with a
    // fixed position, then the "Rest" record (id -1) of the outputs no logic link drives, unless VK_UnusedOuts is 2.
    // FALSE when links are left that read what no link of the kind produces (without
    // Opt_Recurs): unplaced then names them. Links without outputs drive nothing and are left
    // out; a kind whose links all have none gives TRUE and nothing.
    BOOL LoadLinks(std::vector<CWrtnGrpVkCard>& cards, std::vector<CVk>& unplaced, int nKind, int nGroupId,
                   const CPropCard& settings = GetLivePropCard());
    // Writes the links of the kind and group as link text to the file, created anew; the
    // markers keep their numbers. NLib::CExcp (or the calculator's error) when the links
    // cannot be ordered or written; what was written before an error stays. TRUE after writing.
    BOOL MakeLinkText(const CString& strPath, int nKind, int nGroupId, const CPropCard& settings = GetLivePropCard());

    // The three files of the export to the chosen path, built with the path functions.
    static CExportFiles GetExportFiles(const CString& strPath);
    // The files of that export that exist already and would be overwritten, in writing order.
    static CStringArray GetExistingExportFiles(const CString& strPath);
    // Writes the preparation, condition and ordinary links of the group into the three files,
    // in this order; the errors of MakeLinkText pass on, the files written before stay.
    BOOL ExportGroupLinks(const CString& strPath, int nGroupId, const CPropCard& settings = GetLivePropCard());

  private:
    // The first marker the link's condition reads that none of the outputs names; empty when
    // there is none. The central unit does not report markers: the group's program knows only
    // the markers its own links set.
    static CString FindUnsetMarker(const CWrtnGrpVkCard& link, const std::vector<CString>& outputs, CVrknIoData& io);
    // The link with this id into the current card; FALSE when it does not exist.
    BOOL ReadCurrent(int nId);
    // Writes the current card into its row, outputs and symbols.
    bool WriteCurrent();
    BOOL TakeWalkRow(CWrtnGrpVkCard& card);

    CWrtnGrpVkCard& Card()
    {
        return *static_cast<CWrtnGrpVkCard*>(m_pCard);
    }

    bool m_bHeld = false;       // a link was taken or made and is current
    std::vector<int> m_walk;    // the ids of ReadFirstLink's walk
    std::size_t m_nWalkPos = 0; // the next of them
    // The output rows' ids by folded identifier, read once for the walk's links.
    std::optional<NMldr::CIoFinder> m_walkIoIds;
};

// The group-link manager of the group editor and the run dialog.
extern CWrtnGrpVkMngr* g_pWrtnGrpVkMngr;
