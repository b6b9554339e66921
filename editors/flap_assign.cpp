/*
 * Manages which module and I/O point each of the 16 channels of a display module shows, and stores
 * these assignments in "DISPQ_Zuordnung". A CFlapAssign is filled by Load, which also records each
 * channel's serial and I/O number in m_loaded. ReadChannel then parses box texts back into
 * records, and it marks in m_bad any text whose serial is unusable. IsChanged compares the records
 * against m_loaded, and Store writes all channels back. AutoAssign fills the module manager's
 * display table in bus order instead, and the delete functions remove stored rows.
 */
#include "editors/flap_assign.h"

#include "framework/dbmanager.h"
#include "platform/db/dao.h"
#include "platform/db/daoexception.h"
#include "project/mldr_mngr.h"
#include "project/mldr_sql.h"
#include "project/mldr_typ.h"

#include <algorithm>
#include <cstdlib>

namespace NFlap
{

using namespace NMldr::NSql;

namespace
{

// Appended to a channel's text when its module has bus position 0.
const char c_szBpZero[] = "   BP = 0 !!!";
// Shared by Load and Store; Store edits these rows through a dynaset, so every field it sets must
// be in this list.
const char c_szColumns[] = "SELECT Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,MelderType,"
                           "Active FROM DISPQ_Zuordnung";

int TypCode(const CString& strTyp)
{
    return NMldr::CTyp::CodeFromName(strTyp);
}

// Returns the text after "(" in an entry, including the closing parenthesis. Tirlo gives "E1,E2)"
// for I/O 1 or 2 and "E3,E4)" above that. Duvo maps I/O 3 and 4 to outputs, so I/O 4 gives "A2)".
// Unknown types fall back to "E1,E2)".
CString Suffix(const CString& strTyp, int nIo)
{
    CString text;
    switch (TypCode(strTyp))
    {
    case NMldr::eTypTirlo:
        return nIo < 2 ? "E1,E2)" : "E3,E4)";
    case NMldr::eTypKabo:
    case NMldr::eTypPelzan:
        text.Format("E%d)", nIo);
        return text;
    case NMldr::eTypPelwen:
        text.Format("A%d)", nIo);
        return text;
    case NMldr::eTypDuvo:
        text.Format(nIo <= 2 ? "E%d)" : "A%d)", nIo <= 2 ? nIo : nIo - 2);
        return text;
    default:
        return "E1,E2)";
    }
}

LONG Value(CDaoRecordset& rs, const char* pszField)
{
    return rs.GetFieldValue(pszField).ToLong();
}

} // namespace

// "%-6s" pads the type, so Duvo with I/O 4 and serial "0005678" gives "0005678  Duvo   (A2)".
// ReadChannel depends on this layout to parse the text back.
CString EntryText(const CString& strMldrSnr, const CString& strTyp, int nIo)
{
    CString text;
    text.Format("%s  %-6s (%s", strMldrSnr.GetString(), strTyp.GetString(), Suffix(strTyp, nIo).GetString());
    return text;
}

// The filters are ordered Dampers < Kabo < All. A Kabo type, which needs filter 1, is therefore
// empty under eFilterDampers and listed under Kabo or All.
std::vector<int> ListedIos(const CString& strTyp, int nFilter)
{
    return nFilter >= FilterFor(strTyp) ? NMldr::DispqIos(strTyp) : std::vector<int>();
}

// Any type not named here, including an unknown name, counts as a damper module and is listed
// under every filter.
int FilterFor(const CString& strTyp)
{
    switch (TypCode(strTyp))
    {
    case NMldr::eTypKabo:
        return eFilterKabo;
    case NMldr::eTypDuvo:
    case NMldr::eTypPelzan:
    case NMldr::eTypPelwen:
        return eFilterAll;
    default:
        return eFilterDampers;
    }
}

// Entries come in the order of MelderSNr. One module adds one entry per listed I/O, while nModules
// counts modules, not entries.
CChannelList ReadChannelList(int nFilter)
{
    CChannelList list;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderSNr,MelderTyp,MelderBus,MelderBenutzt FROM MelderS ORDER BY MelderSNr");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const CString strSnr = Text(rs, "MelderSNr");
        const CString strTyp = Text(rs, "MelderTyp");
        const std::vector<int> ios = ListedIos(strTyp, nFilter);
        // A module whose serial the unit's tables cannot carry cannot be chosen: not offered.
        if (ios.empty() || !NMldr::IsValidSnr(strSnr))
            continue;
        ++list.nModules;
        for (int nIo : ios)
            list.entries.push_back(EntryText(strSnr, strTyp, nIo));
    }
    return list;
}

// ---------------------------------------------------------------------------------------------

CFlapAssign::CFlapAssign(const CString& strDispSnr, int nDispBus) : m_strDispSnr(strDispSnr), m_nDispBus(nDispBus)
{
}

// Everything is reset first, so a channel that has no row stays free and compares as (0,0).
void CFlapAssign::Load(std::array<CString, c_nChannels>& texts, int& nFilter)
{
    for (CString& text : texts)
        text.Empty();
    for (CFlapChannelRec& rec : m_channels)
        rec = CFlapChannelRec();
    m_loaded.fill({0, 0});
    try
    {
        CDaoRecordset rs(Db());
        CDaoParams params;
        rs.Open(dbOpenSnapshot,
                (std::string(c_szColumns) + " WHERE " + SnrIs("DISPQSnr", m_strDispSnr, params)).c_str(), params);
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            const int nChannel = static_cast<int>(Value(rs, "DISPQ_Channel"));
            // Rows whose channel number lies outside 1 to 16 are ignored. Stored channels are
            // 1-based, while the arrays are 0-based.
            if (nChannel < 1 || nChannel > c_nChannels)
                continue;
            const std::size_t c = static_cast<std::size_t>(nChannel - 1);
            CFlapChannelRec& rec = m_channels[c];
            rec.m_strMldrSnr = Text(rs, "MelderSnr");
            rec.m_strMldrTyp = Text(rs, "MelderType");
            rec.m_nMldrBus = static_cast<int>(Value(rs, "MelderBusNr"));
            rec.m_nIo = static_cast<int>(Value(rs, "MelderEAID"));
            // A row with bus position 1000 or above keeps its record and loaded pair but gets no
            // box text.
            if (rec.m_nIo != 0 && rec.m_nMldrBus < 1000)
            {
                texts[c] = EntryText(rec.m_strMldrSnr, rec.m_strMldrTyp, rec.m_nIo);
                if (rec.m_nMldrBus == 0)
                    texts[c] += c_szBpZero;
            }
            // nFilter is only ever raised, so the value the caller passes in acts as a floor.
            nFilter = std::max(nFilter, FilterFor(rec.m_strMldrTyp));
            if (rec.m_nIo != 0)
            {
                // The serial is set only for rows with an I/O number, so a row without one stays
                // free in both m_channels and m_loaded.
                rec.m_nSnr = NMldr::SnrNumber(rec.m_strMldrSnr);
                m_loaded[c] = {rec.m_nSnr, rec.m_nIo};
            }
        }
    }
    catch (const CDaoException&)
    {
        // A database error midway would otherwise leave channels from a partial read, so
        // everything is cleared again.
        for (CString& text : texts)
            text.Empty();
        for (CFlapChannelRec& rec : m_channels)
            rec = CFlapChannelRec();
        m_loaded.fill({0, 0});
    }
}

void CFlapAssign::ReadChannel(int nChannel, const CString& strText)
{
    // Here nChannel is 0-based and indexes m_channels directly.
    CFlapChannelRec& rec = m_channels[static_cast<std::size_t>(nChannel)];
    rec = CFlapChannelRec();
    m_bad[static_cast<std::size_t>(nChannel)] = false;
    // The type follows the serial, whatever its length (the lists show it as stored).
    int nSerialEnd = 0;
    // The serial is the run of leading digits. For "0001234  Tirlo  (E3,E4)", nSerialEnd becomes
    // 7.
    while (nSerialEnd < strText.GetLength() && strText[nSerialEnd] >= '0' && strText[nSerialEnd] <= '9')
        ++nSerialEnd;
    // A text of ten characters or fewer yields serial 0, so the channel counts as free.
    rec.m_nSnr = strText.GetLength() > 10 ? NMldr::SnrNumber(strText.Left(nSerialEnd)) : 0;
    rec.m_nDispBus = m_nDispBus;
    rec.m_strDispSnr = m_strDispSnr;
    rec.m_strMldrSnr = strText;
    // A text that is not empty stands for a module: its serial must be one a module can have,
    // or the channel would be stored as free.
    if (!CString(strText).Trim().IsEmpty() && rec.m_nSnr == 0)
        m_bad[static_cast<std::size_t>(nChannel)] = true;
    // With spaces removed, the example reads "Tirlo(E3,E4)". p is 5, the type is "Tirlo", and atoi
    // reads "3,E4)" starting at p + 2, giving 3.
    CString strRest = strText.Mid(nSerialEnd);
    strRest.Remove(' ');
    const int p = strRest.Find('(');
    if (p < 0)
    {
        rec.m_strMldrTyp = strRest;
        return;
    }
    rec.m_strMldrTyp = strRest.Left(p);
    rec.m_nIo = std::atoi(strRest.Mid(p + 2).GetString());
    // This reverses Suffix for Duvo: "(A2" gives 2 + 2 = 4.
    if (TypCode(rec.m_strMldrTyp) == NMldr::eTypDuvo && strRest.Mid(p, 2) == "(A" && rec.m_nIo < 3)
        rec.m_nIo += 2;
    // The serial text is rebuilt from its number. It replaces the raw box text, which stays in
    // m_strMldrSnr only when no "(" was found.
    rec.m_strMldrSnr = NMldr::SnrText(rec.m_nSnr);
    try
    {
        // The module by its serial as the table keeps it, else by the serial's number (a serial
        // stored with another number of digits).
        CDaoParams params;
        std::string strSql = "SELECT MelderSNr,MelderBus,MelderTyp,MelderBenutzt FROM MelderS WHERE " +
                             SnrIs("MelderSNr", rec.m_strMldrSnr, params);
        strSql += SnrTextFirst("MelderSNr", rec.m_strMldrSnr, params);
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot, strSql.c_str(), params);
        // If no module matches or the query fails, the bus position stays 0 and ShowText appends
        // the BP marker.
        if (!rs.IsEOF())
            rec.m_nMldrBus = static_cast<int>(Value(rs, "MelderBus"));
    }
    catch (const CDaoException&)
    {
    }
}

CString CFlapAssign::ShowText(int nChannel) const
{
    const CFlapChannelRec& rec = Channel(nChannel);
    // A channel counts as free only by its serial; its I/O number is not checked.
    if (rec.m_nSnr == 0)
        return CString();
    CString text = EntryText(rec.m_strMldrSnr, rec.m_strMldrTyp, rec.m_nIo);
    if (rec.m_nMldrBus == 0)
        text += c_szBpZero;
    return text;
}

bool CFlapAssign::IsChanged() const
{
    for (std::size_t c = 0; c < m_channels.size(); ++c)
    {
        const CFlapChannelRec& rec = m_channels[c];
        // A free channel compares as (0,0) whatever I/O number it holds, which matches how Load
        // fills m_loaded.
        const std::pair<long, int> now =
            rec.m_nSnr != 0 ? std::make_pair(rec.m_nSnr, rec.m_nIo) : std::make_pair(0L, 0);
        if (now != m_loaded[c])
            return true;
    }
    return false;
}

int CFlapAssign::FirstBadChannel() const
{
    for (int c = 0; c < c_nChannels; ++c)
        if (m_bad[static_cast<std::size_t>(c)])
            return c;
    return -1;
}

bool CFlapAssign::Store(CString& strError)
{
    try
    {
        CDbTrans trans(g_pDbManager);
        CDaoRecordset rs(Db());
        // MAX(Id) is read once; each new row then takes the next number after it, one per added
        // channel.
        rs.Open(dbOpenSnapshot, "SELECT MAX(Id) FROM DISPQ_Zuordnung");
        LONG nMaxId = rs.GetFieldValue(0).ToLong();
        rs.Close();
        CDaoParams params;
        const std::string strSql = std::string(c_szColumns) + " WHERE " + SnrIs("DISPQSnr", m_strDispSnr, params) +
                                   " AND DISPQ_Channel = ? ORDER BY Id";
        for (int c = 0; c < c_nChannels; ++c)
        {
            const CFlapChannelRec& rec = Channel(c);
            // A channel is stored as active only with both a serial and an I/O number; otherwise
            // its module fields are blanked.
            const bool bActive = rec.m_nSnr != 0 && rec.m_nIo != 0;
            // Each channel gets a copy of the serial parameters with its own 1-based channel
            // number added.
            CDaoParams channel = params;
            channel.Add(COleVariant(static_cast<LONG>(c + 1)));
            rs.Open(dbOpenDynaset, strSql.c_str(), channel);
            if (!rs.IsEOF())
            {
                // The display's serial stored with other digits as well: one row for the channel.
                for (rs.MoveNext(); !rs.IsEOF(); rs.MoveNext())
                    rs.Delete();
                // After the duplicates are deleted, the cursor goes back to the first row by Id,
                // which is the one kept and edited.
                rs.MoveFirst();
                rs.Edit();
            }
            else
            {
                rs.AddNew();
                rs.SetFieldValue("Id", COleVariant(++nMaxId));
            }
            rs.SetFieldValue("DISPQBusNr", COleVariant(static_cast<LONG>(m_nDispBus)));
            rs.SetFieldValue("DISPQSnr", m_strDispSnr);
            rs.SetFieldValue("DISPQ_Channel", COleVariant(static_cast<LONG>(c + 1)));
            rs.SetFieldValue("MelderSnr", bActive ? rec.m_strMldrSnr : CString());
            rs.SetFieldValue("MelderBusNr", COleVariant(static_cast<LONG>(bActive ? rec.m_nMldrBus : 0)));
            rs.SetFieldValue("MelderEAID", COleVariant(static_cast<LONG>(bActive ? rec.m_nIo : 0)));
            rs.SetFieldValue("MelderType", bActive ? rec.m_strMldrTyp : CString());
            rs.SetFieldValue("Active", COleVariant(static_cast<LONG>(bActive ? 1 : 0)));
            rs.Update();
            rs.Close();
        }
        // The commit comes only after all 16 channels are written.
        trans.Commit();
    }
    catch (const CDaoException& e)
    {
        strError = e.GetDescription();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

void AutoAssign(NMldr::CMngr& mngr)
{
    using NMldr::CDispqRow;
    // The table is cleared first, so display rows beyond those filled here stay empty.
    mngr.ClearDispqTable();
    int nDisplays = 0;
    {
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot, ("SELECT MelderSNr,MelderBus FROM MelderS WHERE MelderTyp = 'DISPQ'" + c_strNoCase +
                                 " ORDER BY MelderBus, MelderID")
                                    .c_str());
        // Display modules with no bus position (0 or less) are skipped. At most c_nDispqRows
        // displays are taken.
        for (; !rs.IsEOF() && nDisplays < NMldr::c_nDispqRows; rs.MoveNext())
        {
            const int nBus = static_cast<int>(Value(rs, "MelderBus"));
            if (nBus <= 0)
                continue;
            CDispqRow& row = mngr.m_dispq[static_cast<std::size_t>(nDisplays++)];
            row.m_nSnr = static_cast<int>(NMldr::SnrNumber(Text(rs, "MelderSNr")));
            row.m_nBus = nBus;
        }
    }
    // d is the display row and c is the channel within it; together they form the cursor that
    // place advances.
    int d = 0;
    int c = 0;
    // Fills the channel under the cursor and moves the cursor on, to the next display module
    // after the last channel.
    const auto place = [&](int nSnr, const CString& strTyp, int nBus, int nIo) {
        // Once every display is full, further modules are dropped.
        if (d >= nDisplays)
            return;
        CDispqRow& row = mngr.m_dispq[static_cast<std::size_t>(d)];
        const std::size_t i = static_cast<std::size_t>(c);
        row.m_nMldrSnr[i] = nSnr;
        row.m_strMldrTyp[i] = strTyp;
        row.m_nChannel[i] = NMldr::DispqWord(nBus, nIo, true);
        // A Tirlo takes two consecutive channels, for I/O 1 and 3. If the first lands on a
        // display's last channel, the second goes to channel 0 of the next display.
        if (++c == CDispqRow::c_nChannels)
        {
            c = 0;
            ++d;
        }
    };
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderSNr,MelderTyp,MelderBus FROM MelderS ORDER BY MelderBus, MelderID");
    // The scan stops as soon as the cursor passes the last display.
    for (; !rs.IsEOF() && d < nDisplays; rs.MoveNext())
    {
        const CString strTyp = Text(rs, "MelderTyp");
        const int nTyp = TypCode(strTyp);
        if (nTyp != NMldr::eTypTirl && nTyp != NMldr::eTypTirlo && nTyp != NMldr::eTypRusk)
            continue;
        const int nSnr = static_cast<int>(NMldr::SnrNumber(Text(rs, "MelderSNr")));
        const int nBus = static_cast<int>(Value(rs, "MelderBus"));
        place(nSnr, strTyp, nBus, 1);
        if (nTyp == NMldr::eTypTirlo)
            place(nSnr, strTyp, nBus, 3);
    }
    rs.Close();
    // The manager stores the rebuilt table only after all channels have been placed.
    mngr.SaveDispqTable();
}

BOOL DeleteAssignment(int nDispBus, const CString& strDispSnr)
{
    // A positive bus position deletes every row at that position, whatever serial those rows
    // carry.
    if (nDispBus > 0)
        return g_pDbManager->Execute("DELETE FROM DISPQ_Zuordnung WHERE DISPQBusNr = ?",
                                     {COleVariant(static_cast<LONG>(nDispBus))}, TRUE);
    // Without a bus position only this module's rows: other modules off the bus share position 0.
    CDaoParams params;
    return g_pDbManager->Execute(("DELETE FROM DISPQ_Zuordnung WHERE " + SnrIs("DISPQSnr", strDispSnr, params)).c_str(),
                                 params, TRUE);
}

BOOL DeleteAllAssignments()
{
    return g_pDbManager->Execute("DELETE FROM DISPQ_Zuordnung", TRUE);
}

} // namespace NFlap
