#include "project/mldr_mngr.h"

#include "framework/excp.h"
#include "platform/db/sqlite_util.h"
#include "project/io_rename.h"
#include "project/mldr_sql.h"
#include "project/vrkn_services.h"

#include <algorithm>
#include <set>
#include <string>

NMldr::CMngr* g_pMldrMngr = nullptr;

namespace NMldr
{

using namespace NSql;

namespace
{

const char c_szTable[] = "MelderS";
const char c_szMarker[] = "M";
const char c_szById[] = "SELECT * FROM MelderS WHERE MelderID = ?";

// The stored fields of a row; the module's serial comes from its card.
void PutIoFields(const CCard::CIo& io, const CString& strSnr, CDaoRecordset& rs)
{
    rs.SetFieldValue("MelderSnr", strSnr);
    rs.SetFieldValue("Typ", CString(io.m_cTyp));
    rs.SetFieldValue("Bez", io.m_strBez);
    rs.SetFieldValue("EANutz", io.m_strNutz);
    rs.SetFieldValue("EABenutzt", COleVariant(static_cast<LONG>(io.m_nBenutzt)));
    rs.SetFieldValue("Nr", COleVariant(static_cast<LONG>(io.m_nNr)));
    rs.SetFieldValue("Norm", COleVariant(static_cast<LONG>(io.m_nNorm)));
    rs.SetFieldValue("Value", COleVariant(static_cast<LONG>(io.m_nValue)));
}

// A module stored without serial gets its id as "%03d", or the next number above it that no other
// module has (the unit knows a module by its number alone: "0000002" is "002"); identifiers made
// before it had a serial ("-E1") get it in front.
void FillEmptySnr(CCard& card)
{
    if (!card.m_strSnr.IsEmpty())
        return;
    std::set<std::string> taken;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderSNr FROM MelderS WHERE MelderID <> ?", {COleVariant(card.m_nId)});
    for (; !rs.IsEOF(); rs.MoveNext())
        taken.insert(SnrKey(Text(rs, "MelderSNr")));
    long long nSnr = card.m_nId;
    while (taken.count(std::to_string(nSnr)) != 0)
        ++nSnr;
    card.m_strSnr.Format("%03lld", nSnr);
    for (CCard::CIo& io : card.m_arrIo)
        if (io.m_strBez.Left(1) == "-")
            io.m_strBez = card.m_strSnr + io.m_strBez;
}

// The identifiers a store of the card over the stored rows changes: a stored row's by the card's
// row of its kind and number, and the card's rows that no stored row has.
TIoRenames IoRenames(const CMngr::TIoArray& stored, const CCard& card)
{
    TIoRenames renames;
    for (const CCard::CIo& io : stored)
    {
        CCard::CIo same;
        if (card.FindIo(io.m_cTyp, io.m_nNr, same) && same.m_strBez != io.m_strBez)
            renames.emplace_back(io.m_strBez, same.m_strBez);
    }
    for (const CCard::CIo& io : card.m_arrIo)
        if (io.m_nNr != 0 && !io.m_strBez.IsEmpty() &&
            std::none_of(stored.begin(), stored.end(),
                         [&io](const CCard::CIo& s) { return s.m_cTyp == io.m_cTyp && s.m_nNr == io.m_nNr; }))
            renames.emplace_back(CString(), io.m_strBez);
    return renames;
}

} // namespace

CMngr::CMngr()
    : NMr::CMngr(&m_card), m_pCtlgSet(std::make_unique<CDaoRecordset>(Db())),
      m_pCardSet(std::make_unique<CDaoRecordset>(Db())), m_pIoSet(std::make_unique<CDaoRecordset>(Db()))
{
    m_strTable = c_szTable;
    SetKind();
    OnNewCard(0);
    ClearDispqTable();
}

CMngr::~CMngr()
{
    m_pCtlgSet->Close();
    CloseCardSets();
}

void CMngr::SetKind()
{
    m_nKind = NMr::eKindMldr;
}

BOOL CMngr::OnNewCard(int nId)
{
    m_card.Clear();
    m_card.m_nId = nId;
    return TRUE;
}

BOOL CMngr::OnTakeCard(int nId)
{
    if (m_card.m_nId != 0 || nId == 0)
        return FALSE;
    return LoadCard(c_szById, {COleVariant(static_cast<LONG>(nId))});
}

BOOL CMngr::OnTakeCardBySnr(const CString& strSnr)
{
    if (m_card.m_nId != 0 || strSnr.IsEmpty())
        return FALSE;
    const LONG nId = FindIdBySnr(strSnr);
    return nId != 0 && LoadCard(c_szById, {COleVariant(nId)});
}

BOOL CMngr::TakeCardByBus(int nBus)
{
    if (m_card.m_nId != 0 || nBus == 0)
        return FALSE;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderID,MelderSNr FROM MelderS WHERE MelderBus = ? ORDER BY MelderID",
            {COleVariant(static_cast<LONG>(nBus))});
    if (rs.IsEOF())
        return FALSE;
    return OnTakeCard(Long(rs, "MelderID"));
}

BOOL CMngr::OnCloseCard()
{
    OnNewCard(0);
    CloseCardSets();
    return TRUE;
}

BOOL CMngr::GetCard(CCard** ppCard)
{
    if (ppCard)
        *ppCard = &m_card;
    return TRUE;
}

void CMngr::GetCardFields(CDaoRecordset& rs, CCard& card)
{
    card.m_nId = Long(rs, "MelderID");
    card.m_strSnr = Text(rs, "MelderSNr");
    card.m_strTyp = Text(rs, "MelderTyp");
    card.m_strOrt = Text(rs, "MelderOrt");
    card.m_strGruppe = Text(rs, "MelderGruppe");
    card.m_nBus = static_cast<WORD>(Long(rs, "MelderBus"));
    card.m_nVdw = static_cast<WORD>(Long(rs, "MelderVdw"));
    card.m_nRegNr = static_cast<WORD>(Long(rs, "MelderRegNr"));
    card.m_nNorm = Long(rs, "MelderNorm");
    card.m_nBenutzt = Flag(rs, "MelderBenutzt");
    card.m_strDevType = Text(rs, "MelderDevType");
}

void CMngr::GetIoFields(CDaoRecordset& rs, CCard::CIo& io)
{
    io.m_nId = Long(rs, "MelderEAID");
    io.m_strSnr = Text(rs, "MelderSnr");
    const CString strTyp = Text(rs, "Typ");
    io.m_cTyp = strTyp.IsEmpty() ? '\0' : strTyp.GetString()[0];
    io.m_strBez = Text(rs, "Bez");
    io.m_strNutz = Text(rs, "EANutz");
    io.m_nBenutzt = Flag(rs, "EABenutzt");
    io.m_nNr = static_cast<BYTE>(Long(rs, "Nr"));
    io.m_nNorm = Long(rs, "Norm");
    io.m_nValue = static_cast<BYTE>(Long(rs, "Value"));
    io.m_nMgId = Long(rs, "io_MgId");
    io.m_strMgCode = Text(rs, "io_MgCode");
}

void CMngr::PutCardFields(const CCard& card, CDaoRecordset& rs)
{
    rs.SetFieldValue("MelderID", COleVariant(card.m_nId));
    rs.SetFieldValue("MelderSNr", card.m_strSnr);
    rs.SetFieldValue("MelderTyp", card.m_strTyp);
    rs.SetFieldValue("MelderOrt", card.m_strOrt);
    rs.SetFieldValue("MelderGruppe", card.m_strGruppe);
    rs.SetFieldValue("MelderBus", COleVariant(static_cast<LONG>(card.m_nBus)));
    rs.SetFieldValue("MelderVdw", COleVariant(static_cast<LONG>(card.m_nVdw)));
    rs.SetFieldValue("MelderRegNr", COleVariant(static_cast<LONG>(card.m_nRegNr)));
    rs.SetFieldValue("MelderNorm", COleVariant(static_cast<LONG>(card.m_nNorm)));
    rs.SetFieldValue("MelderBenutzt", COleVariant(static_cast<LONG>(card.m_nBenutzt)));
    rs.SetFieldValue("MelderDevType", card.m_strDevType);
}

BOOL CMngr::LoadCard(const std::string& strSql, const CDaoParams& params)
{
    m_card.Clear();
    CloseCardSets();
    try
    {
        m_pCardSet->Open(dbOpenDynaset, strSql.c_str(), params);
        if (m_pCardSet->IsEOF())
        {
            m_pCardSet->Close();
            return FALSE;
        }
        GetCardFields(*m_pCardSet, m_card);
        OpenIoSet(m_card.m_strSnr);
        for (; m_pIoSet->IsOpen() && !m_pIoSet->IsEOF(); m_pIoSet->MoveNext())
        {
            CCard::CIo io;
            GetIoFields(*m_pIoSet, io);
            m_card.m_arrIo.push_back(io);
        }
        return TRUE;
    }
    catch (...)
    {
        OnCloseCard();
        throw;
    }
}

// The rows under an empty serial belong to no module (markers, leftovers): a module never takes
// them, so the row set stays closed then.
void CMngr::OpenIoSet(const CString& strSnr)
{
    m_pIoSet->Close();
    if (strSnr.IsEmpty())
        return;
    m_pIoSet->Open(dbOpenDynaset,
                   ("SELECT * FROM MelderEA WHERE MelderSnr = ?" + c_strNoCase + " AND Typ <> ?" + c_strNoCase +
                    " ORDER BY Bez" + c_strNoCase)
                       .c_str(),
                   {strSnr, CString(c_szMarker)});
}

void CMngr::CloseCardSets()
{
    m_pCardSet->Close();
    m_pIoSet->Close();
}

void CMngr::ReopenCard()
{
    m_pCardSet->Open(dbOpenDynaset, c_szById, {COleVariant(m_card.m_nId)});
    OpenIoSet(m_card.m_strSnr);
}

void CMngr::RestoreCard(const CCard& before)
{
    m_card = before;
    try
    {
        ReopenCard();
    }
    catch (const CDaoException&)
    {
        // The sets stay closed; the next write reports the database's state.
        CloseCardSets();
    }
}

BOOL CMngr::OnModifyCard(CCard* pCard)
{
    if (!pCard || m_card.m_nId == 0)
        return FALSE;
    if (pCard->m_nId != 0 && pCard->m_nId != m_card.m_nId)
        return FALSE;
    if (!StoreCard(*pCard))
        return FALSE;
    Notify(1, 0, nullptr);
    return TRUE;
}

BOOL CMngr::StoreCard(CCard& card)
{
    for (CCard::CIo& io : card.m_arrIo)
        io.m_strBez = IoName(io.m_strBez);
    // A serial with more places than the unit writes is kept in its seven digits.
    card.m_strSnr = SnrToStore(card.m_strSnr);
    const CCard before = m_card;
    m_card = card;
    m_card.m_nId = before.m_nId;
    std::vector<LONG> newIds;
    BOOL bOk = FALSE;
    try
    {
        FillEmptySnr(m_card);
        RefuseTakenSnr(m_card);
        RefuseTakenBus(m_card);
        CDbTrans trans(g_pDbManager);
        bOk = WriteCard(before.m_strSnr, newIds);
        if (bOk)
        {
            // The display modules' channels follow the module's serial and type.
            DispqFollowSnr(before.m_strSnr, m_card.m_strSnr);
            if (before.m_strTyp != m_card.m_strTyp)
                DispqFollowType(m_card.m_strSnr, m_card.m_strTyp);
            trans.Commit();
        }
    }
    catch (...)
    {
        RestoreCard(before);
        throw;
    }
    if (!bOk)
    {
        RestoreCard(before);
        return FALSE;
    }
    // card may be the current card itself: every index of newIds is valid for both.
    for (std::size_t i = 0; i < newIds.size(); ++i)
        if (newIds[i] != 0)
        {
            m_card.m_arrIo[i].m_nId = newIds[i];
            card.m_arrIo[i].m_nId = newIds[i];
        }
    card.m_nId = m_card.m_nId;
    ReopenCard();
    return TRUE;
}

void CMngr::RefuseTakenSnr(const CCard& card)
{
    CCard owner;
    if (FindSnrOwner(card, owner))
        throw NLib::CExcp(SnrTakenText(card));
}

void CMngr::RefuseTakenBus(const CCard& card)
{
    CCard owner;
    if (FindBusOwner(card, owner))
        throw CDuplicateExcp(BusTakenText(card, owner) + "\r\n\nDer Melder wurde nicht gespeichert.");
}

BOOL CMngr::WriteCard(const CString& strStoredSnr, std::vector<LONG>& newIds)
{
    std::vector<CCard::CIo>& rows = m_card.m_arrIo;
    // A stored row that links use is neither deleted nor left without its identifier: the
    // links would name what no row has.
    TIoArray stored;
    OpenIoSet(strStoredSnr);
    for (; m_pIoSet->IsOpen() && !m_pIoSet->IsEOF(); m_pIoSet->MoveNext())
    {
        CCard::CIo io;
        GetIoFields(*m_pIoSet, io);
        stored.push_back(io);
    }
    if (const std::vector<CIoUse> uses = GetLostUses(stored, m_card); !uses.empty())
        throw CIoUsedExcp("Der Melder kann nicht gespeichert werden: diese Ein-/Ausgänge entfielen oder verlören ihre "
                          "Kennung, werden aber noch benutzt:\r\n\n" +
                          UsesText(uses) + "\r\n\nBitte zuerst aus den Verknüpfungen entfernen.");

    // Every identifier the store changes goes to the links at once: a swap, shift or chain of
    // the module's rows keeps each link on its row. One that another row has already is
    // refused: the links and the unit's tables would not tell the two rows apart.
    const TIoRenames renames = IoRenames(stored, m_card);
    std::unordered_set<std::string> given;
    for (const auto& [strOld, strNew] : renames)
        if (!strNew.IsEmpty())
            given.insert(IoNameClashKey(strNew));
    CString strBez;
    CCard::CIo owner;
    if (!given.empty() && FindIoNameClash(m_card, strStoredSnr, &given, strBez, owner))
        throw NLib::CExcp(IoNameOwnerText(strBez, owner) + "\r\n\nDer Melder wurde nicht gespeichert.");
    try
    {
        RenameIos(renames);
    }
    catch (const CDbRefusedExcp& e)
    {
        throw e.Then("\r\n\nDer Melder wurde nicht gespeichert.");
    }
    catch (const NLib::CExcp& e)
    {
        throw NLib::CExcp(e.GetText().ToCString() + "\r\n\nDer Melder wurde nicht gespeichert.");
    }

    m_pCardSet->Edit();
    PutCardFields(m_card, *m_pCardSet);
    m_pCardSet->Update();

    // The stored rows: written from the card's row of the same id, or deleted.
    std::vector<bool> written(rows.size(), false);
    OpenIoSet(strStoredSnr);
    for (; m_pIoSet->IsOpen() && !m_pIoSet->IsEOF(); m_pIoSet->MoveNext())
    {
        CCard::CIo io;
        GetIoFields(*m_pIoSet, io);
        bool bKept = false;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            if (rows[i].m_nId != io.m_nId)
                continue;
            bKept = true;
            if (rows[i].m_nNr == 0 || written[i])
                continue;
            m_pIoSet->Edit();
            PutIoFields(rows[i], m_card.m_strSnr, *m_pIoSet);
            m_pIoSet->Update();
            written[i] = true;
            break;
        }
        if (!bKept)
            m_pIoSet->Delete();
    }

    // The card's rows without a stored row, under new ids.
    if (!m_pIoSet->IsOpen())
        OpenIoSet(m_card.m_strSnr);
    newIds.assign(rows.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        if (written[i] || rows[i].m_nNr == 0)
            continue;
        int nId = 0;
        if (!g_pDbManager->GetNewId("MelderEA", "MelderEAID", &nId))
            return FALSE;
        m_pIoSet->AddNew();
        m_pIoSet->SetFieldValue("MelderEAID", COleVariant(static_cast<LONG>(nId)));
        PutIoFields(rows[i], m_card.m_strSnr, *m_pIoSet);
        m_pIoSet->Update();
        newIds[i] = nId;
    }
    return TRUE;
}

BOOL CMngr::OnMakeCard(CCard* pCard, LONG* pnNewId)
{
    if (m_card.m_nId != 0)
        return FALSE;
    CDbTrans trans(g_pDbManager);
    int nId = 0;
    if (!g_pDbManager->GetNewId(c_szTable, "MelderID", &nId))
        return FALSE;
    // The serial the card will be stored with, so that the row never collides with another row
    // still without serial; one another module has is refused before anything is written.
    CCard named;
    if (pCard)
    {
        named = *pCard;
        named.m_nId = nId;
        FillEmptySnr(named);
        RefuseTakenSnr(named);
        RefuseTakenBus(named);
    }
    try
    {
        m_pCardSet->Open(dbOpenDynaset, c_szById, {COleVariant(static_cast<LONG>(nId))});
    }
    catch (const CDaoException&)
    {
        return FALSE;
    }
    try
    {
        OnNewCard(nId);
        m_pCardSet->AddNew();
        m_pCardSet->SetFieldValue("MelderID", COleVariant(static_cast<LONG>(nId)));
        if (pCard)
            m_pCardSet->SetFieldValue("MelderSNr", named.m_strSnr);
        m_pCardSet->Update();
        m_pCardSet->Requery();
        if (pCard)
        {
            if (pnNewId)
                *pnNewId = nId;
            if ((pCard->m_nId != 0 && pCard->m_nId != nId) || !StoreCard(*pCard))
            {
                OnCloseCard();
                return FALSE;
            }
        }
        trans.Commit();
    }
    catch (...)
    {
        OnCloseCard();
        throw;
    }
    if (pCard)
        Notify(1, 0, nullptr);
    return TRUE;
}

BOOL CMngr::OnDeleteCard()
{
    if (m_card.m_nId == 0)
        return FALSE;
    {
        CDbTrans trans(g_pDbManager);
        CDaoDatabase* pDb = Db();
        pDb->Execute("DELETE FROM MelderS WHERE MelderID = ?", {COleVariant(m_card.m_nId)});
        if (!m_card.m_strSnr.IsEmpty())
            pDb->Execute(
                ("DELETE FROM MelderEA WHERE MelderSnr = ?" + c_strNoCase + " AND Typ <> ?" + c_strNoCase).c_str(),
                {m_card.m_strSnr, CString(c_szMarker)});
        // Its own channels as a display module go, and channels showing it become free.
        DispqForget(m_card.m_strSnr);
        trans.Commit();
    }
    if (const long nSnr = SnrNumber(m_card.m_strSnr); nSnr > 0)
        ForgetDispqModule(static_cast<int>(nSnr));
    OnCloseCard();
    return TRUE;
}

} // namespace NMldr
