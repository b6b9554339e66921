/*
 * Keeps one current user card and reads and writes it in the user record file, one fixed-size
 * tagged-field record per user. EncodeCard and DecodeCard convert between record and card, and
 * Walk runs over the records, skipping those that fail to decode. Taking or making a card leaves
 * the manager's cursor on its record, which modifying and deleting overwrite; passwords are hashed
 * by Prepare before any write.
 */
#include "app/core/usrmngr.h"

#include "framework/ctlggrid.h"
#include "framework/excp.h"
#include "framework/tagcodec.h"
#include "platform/crypto/password_hash.h"

#include <climits>
#include <cstring>

NUsr::CMngr* g_pUsrMngr = nullptr;

namespace NUsr
{

namespace
{
// Field tags of a record; their numbers are stored in the file, and an unknown tag makes
// DecodeCard reject the record.
enum ETag : WORD
{
    TAG_ID = 1,
    TAG_NAME = 2,
    TAG_FULLNAME = 3,
    TAG_PASSWORD = 4,
    TAG_TEXT5 = 5,
    TAG_TEXT6 = 6,
    TAG_RIGHT = 7,
    TAG_END = 8,
    TAG_LEVEL = 9,
};

// Grid column id that receives the login name in the catalogue.
constexpr int kGuiIdName = 1;
const char kWrongFile[] = "Falsche Benutzerdatei !";
} // namespace

// m_pos is bound to m_file here, which works because m_file is declared before it; OnNewCard then
// starts with an empty card and no record.
CMngr::CMngr() : NMr::CMngr(&m_card), m_strFile("TVX.USR"), m_pos(m_file)
{
    OnNewCard(0);
}

CMngr::~CMngr() = default;

void CMngr::SetKind()
{
    m_nKind = NMr::eKindUsr;
}

BOOL CMngr::OnNewCard(int nId)
{
    m_card.Clear();
    m_card.m_nId = nId;
    m_nCardRecord = -1;
    return TRUE;
}

void CMngr::SetFile(const NLib::CStr& strBase)
{
    m_strFile = strBase + ".USR";
}

template <class F> bool CMngr::Walk(NLib::CRecFile::CPos& pos, bool& bDamaged, F fn)
{
    // One record as 512 words; DecodeCard resets m_strError for each record, so the first damage
    // text is kept aside and restored after the walk.
    WORD buf[REC_SIZE / 2];
    NLib::CStr strDamage;
    bool bStopped = false;
    for (BOOL ok = pos.First(buf); ok; ok = pos.Next(buf))
    {
        CCard card;
        if (!DecodeCard(buf, REC_SIZE, &card))
        {
            if (!bDamaged)
                strDamage = m_strError;
            bDamaged = true;
            continue;
        }
        if (fn(card))
        {
            bStopped = true;
            break;
        }
    }
    if (bDamaged)
        m_strError = strDamage;
    return bStopped;
}

BOOL CMngr::OnFillCtlg(CGrid* pGrid)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess)
        return FALSE;
    // A local file and cursor leave the manager's cursor on the current card's record. Grid rows
    // start at 1: after three users the row count is at least 4.
    NLib::CRecFile file;
    if (!file.Open(m_strFile, REC_SIZE))
        return FALSE;
    NLib::CRecFile::CPos pos(file);
    bool bDamaged = false;
    int nRow = 0;
    Walk(pos, bDamaged, [&](const CCard& card) {
        ++nRow;
        if (pAccess->GetRowCount(*pGrid) < nRow + 1)
            pAccess->SetRowCount(*pGrid, nRow + 1);
        pAccess->SetRowData(*pGrid, nRow, static_cast<DWORD>(card.m_nId));
        pAccess->SetCellStrById(*pGrid, nRow, kGuiIdName, card.m_strName);
        return false;
    });
    return nRow > 0 && !bDamaged;
}

BOOL CMngr::OnTakeCard(int nId)
{
    // Closing the open card also closes the manager's file. The walk uses m_pos, so on a match it
    // stays on the found record for later writes.
    if (m_card.m_nId != 0)
        OnCloseCard();
    if (nId == 0 || !m_file.Open(m_strFile, REC_SIZE))
        return FALSE;
    bool bDamaged = false;
    return Walk(m_pos, bDamaged, [&](const CCard& card) {
        if (card.m_nId != nId)
            return false;
        m_card = card;
        m_nCardRecord = m_pos.GetPos();
        return true;
    });
}

BOOL CMngr::OnCloseCard()
{
    OnNewCard(0);
    m_file.Close();
    return TRUE;
}

BOOL CMngr::OnDeleteCard()
{
    // Clearing the card first makes the encoded record an empty one with id 0, written over the
    // current record so the account's record stays in place.
    if (m_card.m_nId == 0)
        return FALSE;
    OnNewCard(0);
    WORD buf[REC_SIZE / 2];
    const BOOL ok = EncodeCard(buf, m_card) && m_pos.WriteAt(buf);
    m_file.Close();
    return ok;
}

BOOL CMngr::OnModifyCard(const CCard* pCard)
{
    // The given card may carry id 0 or the current id; any other id is refused. The current card
    // changes only after the write succeeded, so a failed write leaves it as it was.
    if (m_card.m_nId == 0 || (pCard && pCard->m_nId != 0 && pCard->m_nId != m_card.m_nId))
        return FALSE;
    CCard next(m_card);
    if (pCard)
    {
        next.CopyFrom(*pCard);
        next.m_nId = m_card.m_nId;
    }
    WORD buf[REC_SIZE / 2];
    if (!Prepare(buf, next) || !m_pos.WriteAt(buf))
        return FALSE;
    m_card = next;
    return TRUE;
}

BOOL CMngr::OnMakeCard(CCard& card)
{
    if (m_card.m_nId != 0 || !m_file.Open(m_strFile, REC_SIZE))
        return FALSE;
    // Every record that decodes counts, also those behind a damaged one, so no id is given twice.
    int nMaxId = 0;
    bool bDamaged = false;
    Walk(m_pos, bDamaged, [&](const CCard& rec) {
        if (rec.m_nId > nMaxId)
            nMaxId = rec.m_nId;
        return false;
    });
    // Example: records with ids 2, 5 and 9 give the new id 10; an id of INT_MAX leaves no next id
    // and the card is refused.
    if (nMaxId == INT_MAX)
        return FALSE;
    CCard next(card);
    next.m_nId = nMaxId + 1;
    WORD buf[REC_SIZE / 2];
    if (!Prepare(buf, next) || !m_pos.Append(buf))
        return FALSE;
    m_card = next;
    m_nCardRecord = m_pos.GetPos();
    card.m_nId = next.m_nId;
    return TRUE;
}

BOOL CMngr::GetCard(CCard& card) const
{
    card = m_card;
    return TRUE;
}

BOOL CMngr::FindByName(const NLib::CStr& strName)
{
    NLib::CRecFile file;
    if (!file.Open(m_strFile, REC_SIZE))
        return FALSE;
    NLib::CRecFile::CPos pos(file);
    bool bDamaged = false;
    CCard found;
    std::int64_t nRecord = -1;
    // Deleted records (id 0, empty name) are no users.
    const bool bFound = Walk(pos, bDamaged, [&](const CCard& card) {
        if (card.m_nId == 0 || std::strcmp(card.m_strName, strName) != 0)
            return false;
        found = card;
        nRecord = pos.GetPos();
        return true;
    });
    if (!bFound)
        return FALSE;
    // The manager's cursor belongs to the card taken before; nothing may be written through it
    // for the card found here.
    m_file.Close();
    m_card = found;
    m_nCardRecord = nRecord;
    return TRUE;
}

BOOL CMngr::VerifyPassword(const CCard& card, const NLib::CStr& strTyped)
{
    if (card.m_nId == 0)
        return FALSE;
    const char* pszStored = card.m_strPassword;
    if (NPlat::IsPasswordHash(pszStored))
        return NPlat::VerifyPassword(static_cast<const char*>(strTyped), pszStored) ? TRUE : FALSE;
    // A record written before passwords were hashed; it gets the hash when it is saved next.
    return card.m_strPassword == strTyped;
}

BOOL CMngr::Prepare(WORD* pBuf, CCard& card) const
{
    // A password already in hash form is left alone, so saving a card twice does not hash the
    // hash; a hashing failure writes nothing.
    if (!NPlat::IsPasswordHash(static_cast<const char*>(card.m_strPassword)))
    {
        const auto hash = NPlat::HashPassword(static_cast<const char*>(card.m_strPassword));
        if (!hash)
            return FALSE;
        card.m_strPassword = hash->c_str();
    }
    return EncodeCard(pBuf, card);
}

BOOL CMngr::EncodeCard(WORD* pBuf, const CCard& card) const
{
    // The buffer is zeroed and fields go in a fixed order, one tag per right; any field that does
    // not fit fails the whole encoding.
    std::memset(pBuf, 0, REC_SIZE);
    NLib::CTagWriter writer(pBuf, REC_SIZE);
    bool ok = writer.AddInt(card.m_nId, TAG_ID) && writer.AddText(card.m_strName, TAG_NAME) &&
              writer.AddText(card.m_strFullName, TAG_FULLNAME) && writer.AddText(card.m_strPassword, TAG_PASSWORD) &&
              writer.AddWord(static_cast<WORD>(card.m_nLevel), TAG_LEVEL) &&
              writer.AddText(card.m_strText5, TAG_TEXT5) && writer.AddText(card.m_strText6, TAG_TEXT6);
    for (std::size_t i = 0; ok && i < card.m_rights.size(); ++i)
        ok = writer.AddInt(card.m_rights[i], TAG_RIGHT);
    return ok && writer.AddFill(TAG_END);
}

BOOL CMngr::DecodeCard(const WORD* pBuf, WORD nSize, CCard* pCard)
{
    // The card is built apart and copied out only at the end, so a damaged record changes neither
    // pCard nor the current card; reader exceptions become the error text.
    CCard card;
    try
    {
        NLib::CTagReader reader(pBuf, nSize);
        m_strError.Empty();
        NLib::CStr text;
        for (;;)
        {
            const WORD tag = reader.ReadField(text);
            if (tag == TAG_END)
                break;
            switch (tag)
            {
            case TAG_ID:
                card.m_nId = text.ToInt();
                break;
            case TAG_NAME:
                card.m_strName = text;
                break;
            case TAG_FULLNAME:
                card.m_strFullName = text;
                break;
            case TAG_PASSWORD:
                card.m_strPassword = text;
                break;
            case TAG_TEXT5:
                card.m_strText5 = text;
                break;
            case TAG_TEXT6:
                card.m_strText6 = text;
                break;
            case TAG_RIGHT:
                card.AddRight(text.ToInt());
                break;
            case TAG_LEVEL:
                // The level goes through WORD as EncodeCard wrote it: a stored 65535 reads back as
                // -1.
                card.m_nLevel = static_cast<SHORT>(static_cast<WORD>(text.ToInt()));
                break;
            default: // 0: end or damaged field before the end tag; any other tag
                m_strError = kWrongFile;
                return FALSE;
            }
        }
    }
    catch (const NLib::CExcp& e)
    {
        m_strError = e.GetText();
        return FALSE;
    }
    (pCard ? *pCard : m_card) = card;
    return TRUE;
}

} // namespace NUsr
