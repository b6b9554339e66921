// Lookups, lists and checks over the modules and their rows.
#include "platform/db/sqlite_util.h"
#include "project/io_find.h"
#include "project/io_rename.h"
#include "project/mldr_mngr.h"
#include "project/mldr_sql.h"
#include "project/vrkn_services.h"

#include <algorithm>
#include <unordered_set>

namespace NMldr
{

using namespace NSql;

namespace
{

// "Bez = ?" as identifiers held twice are judged: a stored text with blanks around it counts
// as the identifier without them. Bound to IoName of the name. Lookups take CIoFinder.
const std::string c_strIoNameIs = IoNameClashSql("Bez");
// c_strUsedIos is shared by GetUsedIos and GetUsedIoNames, so both lists keep the same used-rows
// filter and name order.
const std::string c_strByBez = " ORDER BY Bez" + c_strNoCase;
const std::string c_strUsedIos = " FROM MelderEA WHERE EABenutzt" + c_strByBez;

// The first row of a snapshot on the statement; false when it has none.
bool OpenFirst(CDaoRecordset& rs, const std::string& strSql, const CDaoParams& params)
{
    // The recordset stays open on the first row, so callers read its fields straight after a true
    // result.
    rs.Open(dbOpenSnapshot, strSql.c_str(), params);
    return !rs.IsEOF();
}

// The first module other than nExceptId that has the serial, the one with the very text first.
bool OpenSnrOwner(CDaoRecordset& rs, const CString& strSnr, LONG nExceptId)
{
    // nExceptId binds the first placeholder; SnrIs and SnrTextFirst append their own parameters
    // after it, in the order their placeholders appear in the statement.
    CDaoParams params{COleVariant(nExceptId)};
    std::string strSql = "SELECT * FROM MelderS WHERE MelderID <> ? AND " + SnrIs("MelderSNr", strSnr, params);
    strSql += SnrTextFirst("MelderSNr", strSnr, params);
    return OpenFirst(rs, strSql, params);
}

COleVariant Number(int n)
{
    return COleVariant(static_cast<LONG>(n));
}

// "Melder D0000011 (Tirl, Bus-Nr. 003, Einbauort Flur)", the bus position only with bBus.
CString ModuleText(const CCard& card, bool bBus)
{
    // The bus is printed with three digits, so bus 3 gives ", Bus-Nr. 003". Bus 0 gives ", ohne
    // Bus-Nr.", an empty type gives "ohne Typ", and an empty place drops the ", Einbauort "
    // prefix.
    CString strBus;
    if (bBus && card.m_nBus != 0)
        strBus.Format(", Bus-Nr. %03d", static_cast<int>(card.m_nBus));
    else if (bBus)
        strBus = ", ohne Bus-Nr.";
    CString text;
    text.Format("Melder D%s (%s%s%s%s)", card.m_strSnr.GetString(),
                card.m_strTyp.IsEmpty() ? "ohne Typ" : card.m_strTyp.GetString(), strBus.GetString(),
                card.m_strOrt.IsEmpty() ? "" : ", Einbauort ", card.m_strOrt.GetString());
    return text;
}

// The rows that link outputs find (or point at among others), read once: a lookup per row
// would scan the outputs for every row of the list.
class CLinkOutputs
{
  public:
    explicit CLinkOutputs(CDaoDatabase* pDb)
    {
        // Every output name that is not null adds the ids of the rows it names to m_ids. Names
        // need not be unique, so one name can add several ids.
        const CIoFinder rows = CIoFinder::ReadAll(pDb);
        CDaoRecordset rs(pDb);
        rs.Open(dbOpenSnapshot, "SELECT vko_OutKn FROM vkoF_VrknAusg");
        for (; !rs.IsEOF(); rs.MoveNext())
            if (const COleVariant name = rs.GetFieldValue(0); !name.IsNull())
                rows.Named(name.ToText(), m_ids);
    }
    // Whether a link output names the row.
    bool Names(LONG nId) const
    {
        return m_ids.count(nId) != 0;
    }

  private:
    std::unordered_set<LONG> m_ids;
};

} // namespace

BOOL CMngr::GetIoPosition(const CString& strBez, CString& strSnr, CString& strTyp, WORD& nNr, WORD& nBus)
{
    CDaoRecordset rs(Db());
    // The bus is written only for input and output rows, taken from the owning module; other kinds
    // leave nBus as the caller passed it. The call fails when no module has the row's serial.
    const LONG nId = FindIoId(Db(), strBez);
    if (nId == 0 || !OpenFirst(rs, "SELECT MelderSnr,Typ,Nr FROM MelderEA WHERE MelderEAID = ?", {COleVariant(nId)}))
        return FALSE;
    const CString strRowSnr = Text(rs, "MelderSnr");
    const CString strRowTyp = Text(rs, "Typ");
    if (strRowTyp == "E" || strRowTyp == "A")
    {
        WORD nModuleBus = 0;
        if (!GetBusBySnr(strRowSnr, nModuleBus))
            return FALSE;
        nBus = nModuleBus;
    }
    strSnr = strRowSnr;
    strTyp = strRowTyp;
    nNr = static_cast<WORD>(Long(rs, "Nr"));
    return TRUE;
}

BOOL CMngr::GetIoInfo(const CString& strSnr, const CString& strTyp, int nNr, CString& strOrt, CString& strGruppe,
                      CString& strBez, WORD& nNorm, int& nBenutzt)
{
    // A module's rows carry its serial as the module has it.
    CDaoParams params;
    // The module is found through SnrIs and the row is joined on that module's own serial text.
    // Typ and Nr are added after the SnrIs parameters to follow the placeholders' order, and
    // SnrTextFirst then adds its ordering and parameters.
    std::string strSql = "SELECT MelderEA.Bez,MelderEA.Norm,MelderS.MelderOrt,MelderEA.EABenutzt,MelderS.MelderGruppe "
                         "FROM MelderS,MelderEA WHERE " +
                         SnrIs("MelderS.MelderSNr", strSnr, params) +
                         " AND MelderEA.MelderSnr = MelderS.MelderSNr AND MelderEA.Typ = ?" + c_strNoCase +
                         " AND MelderEA.Nr = ?";
    params.Add(strTyp);
    params.Add(Number(nNr));
    strSql += SnrTextFirst("MelderS.MelderSNr", strSnr, params);
    CDaoRecordset rs(Db());
    if (!OpenFirst(rs, strSql, params))
        return FALSE;
    strBez = Text(rs, "Bez");
    nNorm = static_cast<WORD>(Long(rs, "Norm"));
    strOrt = Text(rs, "MelderOrt");
    nBenutzt = Flag(rs, "EABenutzt");
    strGruppe = Text(rs, "MelderGruppe");
    return TRUE;
}

BOOL CMngr::GetIoNameByBus(int nBus, const CString& strTyp, int nNr, CString& strBez, CString& strOrt)
{
    CDaoRecordset rs(Db());
    // When several modules share the bus position, the first row the query returns is used.
    if (!OpenFirst(rs,
                   "SELECT MelderEA.Bez,MelderS.MelderOrt FROM MelderEA,MelderS WHERE MelderS.MelderBus = ? AND "
                   "MelderEA.Typ = ?" +
                       c_strNoCase + " AND MelderEA.Nr = ? AND MelderS.MelderSNr = MelderEA.MelderSnr",
                   {Number(nBus), strTyp, Number(nNr)}))
        return FALSE;
    strBez = Text(rs, "Bez");
    strOrt = Text(rs, "MelderOrt");
    return TRUE;
}

BOOL CMngr::GetBusBySnr(const CString& strSnr, WORD& nBus)
{
    CDaoRecordset rs(Db());
    // An empty serial fails before any query is run.
    if (strSnr.IsEmpty() || !OpenSnrOwner(rs, strSnr, 0))
        return FALSE;
    nBus = static_cast<WORD>(Long(rs, "MelderBus"));
    return TRUE;
}

LONG CMngr::GetIoIdByName(const CString& strBez)
{
    return FindIoId(Db(), strBez);
}

BOOL CMngr::ReadCardBySnr(const CString& strSnr, CCard& card)
{
    CDaoRecordset rs(Db());
    if (strSnr.IsEmpty() || !OpenSnrOwner(rs, strSnr, 0))
        return FALSE;
    // Reading into a fresh card means no field the record lacks is carried over from the caller's
    // card.
    CCard read;
    GetCardFields(rs, read);
    card = read;
    return TRUE;
}

BOOL CMngr::ReadIoByName(const CString& strBez, CCard::CIo& io)
{
    const LONG nId = FindIoId(Db(), strBez);
    // An id of 0 means no row has the identifier.
    return nId != 0 && ReadIoById(nId, io);
}

BOOL CMngr::ReadIoById(LONG nId, CCard::CIo& io)
{
    CDaoRecordset rs(Db());
    if (!OpenFirst(rs, "SELECT * FROM MelderEA WHERE MelderEAID = ?", {COleVariant(nId)}))
        return FALSE;
    GetIoFields(rs, io);
    return TRUE;
}

BOOL CMngr::ReadIoList(const std::string& strSql, const CDaoParams& params, std::unique_ptr<TIoArray>& pArray,
                       const std::function<bool(CDaoRecordset&)>& keep)
{
    // The pointer is reset first, so it is null after any FALSE. A missing keep filter takes every
    // row; an empty result gives FALSE rather than an empty list.
    pArray.reset();
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, strSql.c_str(), params);
    auto pRead = std::make_unique<TIoArray>();
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        if (keep && !keep(rs))
            continue;
        CCard::CIo io;
        GetIoFields(rs, io);
        pRead->push_back(io);
    }
    if (pRead->empty())
        return FALSE;
    pArray = std::move(pRead);
    return TRUE;
}

BOOL CMngr::GetUnlinkedOutputs(std::unique_ptr<TIoArray>& pArray)
{
    // Used rows that are not inputs, sorted by name, leaving out every row that some link output
    // names.
    const CLinkOutputs linked(Db());
    return ReadIoList("SELECT * FROM MelderEA WHERE Typ <> ?" + c_strNoCase + " AND EABenutzt" + c_strByBez,
                      {CString("E")}, pArray,
                      [&linked](CDaoRecordset& rs) { return !linked.Names(rs.GetFieldValue("MelderEAID").ToLong()); });
}

BOOL CMngr::GetUsedIos(std::unique_ptr<TIoArray>& pArray)
{
    return ReadIoList("SELECT *" + c_strUsedIos, {}, pArray);
}

BOOL CMngr::GetUsedIoNames(std::unique_ptr<TIoArray>& pArray)
{
    pArray.reset();
    auto pRead = std::make_unique<TIoArray>();
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, ("SELECT MelderEAID,Typ,Bez" + c_strUsedIos).c_str());
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        // Only id, kind and name are filled. An empty type text gives the kind '\0'.
        CCard::CIo& io = pRead->emplace_back();
        io.m_nId = rs.GetFieldValue(0).ToLong();
        const CString strTyp = rs.GetFieldValue(1).ToText();
        io.m_cTyp = strTyp.IsEmpty() ? '\0' : strTyp.GetString()[0];
        io.m_strBez = rs.GetFieldValue(2).ToText();
    }
    if (pRead->empty())
        return FALSE;
    pArray = std::move(pRead);
    return TRUE;
}

// Ordered by identifier, so that whoever builds on the list gets the same result on every run.
void CMngr::GetUnlinkedOutputNames(CStringArray& names)
{
    names.RemoveAll();
    // Unlike GetUnlinkedOutputs, this list has no used-row filter, so unused outputs are included.
    const CLinkOutputs linked(Db());
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, ("SELECT Bez,MelderEAID FROM MelderEA WHERE Typ <> ?" + c_strNoCase + c_strByBez).c_str(),
            {CString("E")});
    for (; !rs.IsEOF(); rs.MoveNext())
        if (!linked.Names(rs.GetFieldValue(1).ToLong()))
            names.Add(rs.GetFieldValue(0).ToText());
}

CMngr::CIoTable CMngr::ReadIoTable()
{
    CIoTable table;
    CDaoRecordset rs(Db());
    // Every row goes into byId, but only rows with a stored name go into the finder. Rows of kind
    // 'M' are entered there without a serial.
    rs.Open(dbOpenSnapshot, "SELECT * FROM MelderEA ORDER BY MelderEAID");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        CCard::CIo io;
        GetIoFields(rs, io);
        if (!rs.GetFieldValue("Bez").IsNull())
            table.finder.Add(CIoRef{io.m_nId, io.m_strBez, io.m_cTyp, static_cast<int>(io.m_nNr),
                                    io.m_cTyp == 'M' ? CString() : io.m_strSnr});
        table.byId.emplace(io.m_nId, std::move(io));
    }
    return table;
}

namespace
{

// Whether the store gives the row its identifier anew: the row is not stored yet, or stored
// under another one.
bool IsGivenName(const CCard::CIo& io)
{
    // A stored row counts as given anew when no row has both its id and its current name, that is,
    // when the user changed the name.
    if (io.m_nId == 0)
        return true;
    CDaoRecordset rs(Db());
    return !OpenFirst(rs, "SELECT MelderEAID FROM MelderEA WHERE MelderEAID = ? AND " + c_strIoNameIs,
                      {COleVariant(io.m_nId), IoName(io.m_strBez)});
}

// The serial of a module as stored; empty for a module not stored.
CString StoredSnr(LONG nId)
{
    // An id of 0 stands for a module not yet stored and returns an empty serial without a query.
    if (nId == 0)
        return CString();
    CDaoRecordset rs(Db());
    return OpenFirst(rs, "SELECT MelderSNr FROM MelderS WHERE MelderID = ?", {COleVariant(nId)}) ? Text(rs, "MelderSNr")
                                                                                                 : CString();
}

} // namespace

LONG CMngr::FindIdBySnr(const CString& strSnr)
{
    CDaoRecordset rs(Db());
    // Returns 0 when the serial is empty or no module has it.
    if (strSnr.IsEmpty() || !OpenSnrOwner(rs, strSnr, 0))
        return 0;
    return Long(rs, "MelderID");
}

BOOL CMngr::FindSnrOwner(const CCard& card, CCard& owner)
{
    CDaoRecordset rs(Db());
    // The card's own id is excluded, so a stored module does not clash with itself.
    if (card.m_strSnr.IsEmpty() || !OpenSnrOwner(rs, card.m_strSnr, card.m_nId))
        return FALSE;
    owner.Clear();
    GetCardFields(rs, owner);
    return TRUE;
}

CString CMngr::SnrTakenText(const CCard& card)
{
    CCard owner;
    CString strOwner;
    // The owner's line appears only when another module holds the serial; otherwise the text has
    // just the two fixed sentences.
    if (FindSnrOwner(card, owner))
        strOwner.Format("Die Seriennummer %s hat schon der %s.\r\n\n", card.m_strSnr.GetString(),
                        ModuleText(owner, true).GetString());
    return "Melder bereits vorhanden.\r\n\n" + strOwner + "Speichern nicht möglich.";
}

BOOL CMngr::FindBusOwner(const CCard& card, CCard& owner)
{
    // Bus position 0 means the module is off the bus, so it never clashes. With several owners,
    // the lowest MelderID is reported.
    if (card.m_nBus == 0)
        return FALSE;
    CDaoRecordset rs(Db());
    if (!OpenFirst(rs, "SELECT * FROM MelderS WHERE MelderBus = ? AND MelderID <> ? ORDER BY MelderID",
                   {Number(card.m_nBus), COleVariant(card.m_nId)}))
        return FALSE;
    owner.Clear();
    GetCardFields(rs, owner);
    return TRUE;
}

CString CMngr::BusTakenText(const CCard& card, const CCard& owner, bool bHeld)
{
    CString text;
    // bHeld chooses between "ist" (the clash is stored) and "wäre" (it would be stored).
    text.Format("Die Busposition %d %s mehrfach belegt: %s und %s. Prüfen Sie die Melder-Stammdaten.",
                static_cast<int>(card.m_nBus), bHeld ? "ist" : "wäre", ModuleText(card, false).GetString(),
                ModuleText(owner, false).GetString());
    return text;
}

WORD CMngr::CheckUnique(const CCard& card)
{
    // Returns 1 for a serial clash, checked first, 2 for an identifier clash with the stored rows
    // or within the card, and 0 when there is neither.
    CCard owner;
    if (FindSnrOwner(card, owner))
        return 1;
    CString strBez;
    CCard::CIo io;
    return FindIoNameClash(card, StoredSnr(card.m_nId), nullptr, strBez, io) ? 2 : 0;
}

BOOL CMngr::FindIoNameClash(const CCard& card, const CString& strOwnSnr, const std::unordered_set<std::string>* pJudged,
                            CString& strBez, CCard::CIo& owner)
{
    // Identifiers as the store takes them, without the blanks around them.
    std::vector<std::string> folded;
    // Keys are built once per row, so the inner loop compares them without recomputing. Rows with
    // an empty key are skipped, and with pJudged only the keys in it are checked.
    for (const CCard::CIo& io : card.m_arrIo)
        folded.push_back(IoNameClashKey(io.m_strBez));
    const std::vector<CCard::CIo>& rows = card.m_arrIo;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        if (folded[i].empty() || (pJudged && pJudged->count(folded[i]) == 0))
            continue;
        // strBez receives the identifier as the store would keep it, so the message shows that
        // text.
        strBez = IoName(rows[i].m_strBez);
        // The module's own stored rows are rewritten or deleted by the store and do not count.
        if (FindIoNameOwner(strBez, rows[i].m_nId, strOwnSnr, owner))
            return TRUE;
        // Two rows of the card itself would be stored with one identifier as well.
        for (std::size_t j = 0; j < rows.size(); ++j)
            if (j != i && folded[j] == folded[i])
            {
                // The row's serial is replaced with the card's so that IoPlaceText names this
                // module.
                owner = rows[j];
                owner.m_strSnr = card.m_strSnr;
                return TRUE;
            }
    }
    return FALSE;
}

BOOL CMngr::FindIoNameOwner(const CString& strBez, LONG nId, const CString& strOwnSnr, CCard::CIo& owner)
{
    CDaoRecordset rs(Db());
    // With a serial given, that module's own rows are left out, except those of kind 'M'. The
    // parameters are added in the order of the placeholders: name, id, then serial. The lowest
    // MelderEAID wins.
    const std::string strSql =
        "SELECT * FROM MelderEA WHERE " + c_strIoNameIs + " AND MelderEAID <> ?" +
        (strOwnSnr.IsEmpty() ? "" : " AND NOT (MelderSnr = ?" + c_strNoCase + " AND Typ <> 'M')") +
        " ORDER BY MelderEAID";
    CDaoParams params{strBez, COleVariant(nId)};
    if (!strOwnSnr.IsEmpty())
        params.Add(strOwnSnr);
    if (!OpenFirst(rs, strSql, params))
        return FALSE;
    GetIoFields(rs, owner);
    return TRUE;
}

CString CMngr::IoNameOwnerText(const CString& strBez, const CCard::CIo& owner)
{
    CString text;
    text.Format("Die Kennung \"%s\" ist schon vergeben (%s).", strBez.GetString(),
                IoPlaceText(owner.m_cTyp, static_cast<int>(owner.m_nNr), owner.m_strSnr).GetString());
    return text;
}

CString CMngr::IoNameTakenText(const CCard& card)
{
    // An identifier the user gave is named before one the module had already.
    std::unordered_set<std::string> given;
    // Collects the keys of names that are new or changed; unchanged names stay out of the first
    // check.
    for (const CCard::CIo& io : card.m_arrIo)
        if (const CString strName = IoName(io.m_strBez); !strName.IsEmpty() && IsGivenName(io))
            given.insert(IoNameClashKey(strName));
    const CString strOwnSnr = StoredSnr(card.m_nId);
    CString strBez;
    CCard::CIo owner;
    CString strOwner;
    // The first pass judges only the given names, so a clash the user just typed is reported
    // before one the module already had. The second pass covers all rows.
    if ((!given.empty() && FindIoNameClash(card, strOwnSnr, &given, strBez, owner)) ||
        FindIoNameClash(card, strOwnSnr, nullptr, strBez, owner))
        strOwner = IoNameOwnerText(strBez, owner) + "\r\n\n";
    return "Falsche Daten.\r\n\n" + strOwner + "Speichern nicht möglich.";
}

void CMngr::FreeNewIoNames(CCard& card)
{
    const CString strOwnSnr = StoredSnr(card.m_nId);
    std::vector<CCard::CIo>& rows = card.m_arrIo;
    // Id 0 excludes no stored row, and the module's own rows are still left out through strOwnSnr.
    // Other rows of the card count as well, compared by their clash keys.
    const auto taken = [&](const CString& strBez, std::size_t nRow) {
        CCard::CIo owner;
        if (FindIoNameOwner(strBez, 0, strOwnSnr, owner))
            return true;
        const std::string strFolded = IoNameClashKey(strBez);
        for (std::size_t j = 0; j < rows.size(); ++j)
            if (j != nRow && IoNameClashKey(rows[j].m_strBez) == strFolded)
                return true;
        return false;
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // Only given names are changed. A suffix is added, counting up from 2: if "Pumpe" and
        // "Pumpe_2" are taken, the row becomes "Pumpe_3". The loop stops only when it finds a free
        // name.
        if (rows[i].m_strBez.IsEmpty() || !IsGivenName(rows[i]) || !taken(rows[i].m_strBez, i))
            continue;
        const CString strBase = rows[i].m_strBez;
        for (int n = 2;; ++n)
        {
            CString strFree;
            strFree.Format("%s_%d", strBase.GetString(), n);
            if (!taken(strFree, i))
            {
                rows[i].m_strBez = strFree;
                break;
            }
        }
    }
}

BOOL CMngr::IsIoNameTaken(const CString& strBez, LONG nId)
{
    CDaoRecordset rs(Db());
    // The row with id nId is excluded, so a row does not clash with its own stored name.
    return OpenFirst(rs, "SELECT MelderEAID FROM MelderEA WHERE " + c_strIoNameIs + " AND MelderEAID <> ?",
                     {IoName(strBez), COleVariant(nId)})
               ? TRUE
               : FALSE;
}

BOOL CMngr::CheckIoNotLinked(const CCard::CIo& io, CString& strMsg)
{
    IVrknServices* pLinks = GetVrknServices();
    CString strLink;
    // Without link services every row counts as not linked.
    if (!pLinks || !pLinks->IsUsed(io.m_strBez, strLink))
        return TRUE;
    strMsg.Format("Der Ein-/Ausgang %s ist benutzt. Bitte zuerst aus der Verknüpfung '%s' entfernen.",
                  io.m_strBez.GetString(), strLink.GetString());
    return FALSE;
}

BOOL CMngr::CheckCardNotLinked(const CCard& card, CString& strMsg)
{
    IVrknServices* pLinks = GetVrknServices();
    if (!pLinks)
        return TRUE;
    // Reports only the first row found in a link, then stops.
    for (const CCard::CIo& io : card.m_arrIo)
    {
        CString strLink;
        if (!pLinks->IsUsed(io.m_strBez, strLink))
            continue;
        strMsg.Format("Melder ist benutzt. Bitte zuerst den Ein-/Ausgang %s aus der Verknüpfung '%s' entfernen.",
                      io.m_strBez.GetString(), strLink.GetString());
        return FALSE;
    }
    return TRUE;
}

std::vector<CIoUse> CMngr::GetLostUses(const TIoArray& stored, const CCard& card)
{
    std::vector<CIoUse> uses;
    IVrknServices* pLinks = GetVrknServices();
    if (!pLinks)
        return uses;
    for (const CCard::CIo& io : stored)
    {
        if (io.m_nId == 0 || io.m_strBez.IsEmpty())
            continue;
        // A stored row is lost when the card no longer has its id, or when the card's row with the
        // same kind and number now has an empty name.
        const bool bKept = std::any_of(card.m_arrIo.begin(), card.m_arrIo.end(),
                                       [&](const CCard::CIo& row) { return row.m_nId == io.m_nId; });
        CCard::CIo same;
        const bool bEmptied = card.FindIo(io.m_cTyp, io.m_nNr, same) && same.m_strBez.IsEmpty();
        if (bKept && !bEmptied)
            continue;
        // Only lost rows that some link still uses are listed.
        std::vector<CString> links = pLinks->GetUsers(io.m_strBez);
        if (!links.empty())
            uses.push_back({io.m_strBez, std::move(links)});
    }
    return uses;
}

CString CMngr::UsesText(const std::vector<CIoUse>& uses)
{
    CString text;
    for (const CIoUse& use : uses)
    {
        CString strLinks;
        // For example, links A and B give "'A', 'B'" with the plural wording. Each row gets its
        // own line, and lines are joined by "\r\n".
        for (const CString& strLink : use.links)
            strLinks += (strLinks.IsEmpty() ? "'" : ", '") + strLink + "'";
        CString strLine;
        strLine.Format("%s in %s %s", use.strBez.GetString(),
                       use.links.size() == 1 ? "der Verknüpfung" : "den Verknüpfungen", strLinks.GetString());
        text += (text.IsEmpty() ? "" : "\r\n") + strLine;
    }
    return text;
}

} // namespace NMldr
