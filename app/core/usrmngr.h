// The user manager over the user record file "TVX.USR": 1,024-byte records behind two header
// records, one user per record in the tagged-field code.
#pragma once

#include "app/core/usrcard.h"
#include "framework/mr.h"
#include "framework/recfile.h"
#include "framework/str.h"

namespace NUsr
{

class CMngr : public NMr::CMngr
{
  public:
    static constexpr WORD REC_SIZE = 1024;

    CMngr();
    ~CMngr() override;

    void SetKind() override;
    BOOL OnNewCard(int nId) override;
    // Lists every user record that decodes (deleted ones with id 0); FALSE when the file cannot be
    // opened, has no user record, or a damaged record had to be passed over.
    BOOL OnFillCtlg(CGrid* pGrid) override;
    BOOL OnTakeCard(int nId) override;
    BOOL OnCloseCard() override;
    BOOL OnDeleteCard() override;

    // Rewrites the current record with the given card (null: as it is), keeping the current id.
    BOOL OnModifyCard(const CCard* pCard);
    // Appends the card as a new user with the next free id, which is written into the card.
    BOOL OnMakeCard(CCard& card);
    BOOL GetCard(CCard& card) const;
    // Makes the first user with exactly this login name the current card.
    BOOL FindByName(const NLib::CStr& strName);
    // Where the current card's record lies in the file (its byte position); -1 without a card.
    // An account keeps its record for good, whatever is changed in it: a deleted account's
    // record stays empty and a new one is appended.
    std::int64_t GetCardRecord() const
    {
        return m_nCardRecord;
    }

    // The file becomes the base name plus ".USR".
    void SetFile(const NLib::CStr& strBase);

    // Whether the typed password is the one stored in the card.
    static BOOL VerifyPassword(const CCard& card, const NLib::CStr& strTyped);

    // FALSE when the card's fields do not fit into one record.
    BOOL EncodeCard(WORD* pBuf, const CCard& card) const;
    // Fills pCard, or the current card when it is null; FALSE for a damaged record.
    BOOL DecodeCard(const WORD* pBuf, WORD nSize, CCard* pCard);

    NLib::CStr GetLastErrorText() const
    {
        return m_strError;
    }

  private:
    // Walks the user records from the first; fn gets each one that decodes and returns true to stop
    // there. Damaged records are passed over (bDamaged tells). True when fn stopped the walk.
    template <class F> bool Walk(NLib::CRecFile::CPos& pos, bool& bDamaged, F fn);
    // Encodes the card for writing, the password in its stored form.
    BOOL Prepare(WORD* pBuf, CCard& card) const;

    CCard m_card;
    NLib::CStr m_strFile;
    NLib::CRecFile m_file;
    NLib::CRecFile::CPos m_pos;
    std::int64_t m_nCardRecord = -1;
    NLib::CStr m_strError;
};

} // namespace NUsr

// The one user manager, created at start-up.
extern NUsr::CMngr* g_pUsrMngr;
