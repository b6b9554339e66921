// Whether the BACnet object list publishes each instance for the point its row carries.
#include "editors/bacnet_db.h"
#include "editors/bacnet_mngr.h"
#include "project/io_find.h"
#include "project/mldr_snr.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace NBACnetDb;

namespace NBACnetDb
{

const char c_szRebuildAdvice[] =
    "Bitte legen Sie die BACnet-Objektliste neu an: im Fenster \"BACnet Objekte\" mit \"Instanzen 1:1 "
    "zuordnen\" (alle Instanzen neu) oder mit der Inbetriebnahme ohne \"Instanzen 1:1 zuordnen\" (die "
    "Instanzen bleiben, neue Ein-/Ausgänge bekommen die nächsten).";

CString LinesShown(const std::vector<CString>& lines, std::size_t nShown, const char* pszMore)
{
    CString text;
    for (std::size_t n = 0; n < lines.size() && n < nShown; ++n)
        text += lines[n] + "\n";
    if (lines.size() > nShown)
    {
        CString more;
        more.Format("(und %zu weitere%s\n", lines.size() - nShown, pszMore);
        text += more;
    }
    return text;
}

bool IsDisplayChannel(const CString& strModTyp, char cKind, long nNr)
{
    // Only inputs 3 and up of a DISPQ module are channels; its inputs 1 and 2 and all its outputs
    // keep their objects.
    return cKind == 'E' && strModTyp == "DISPQ" && nNr > 2;
}

bool HasObject(const TIoRow& row, char cKind)
{
    return !IsDisplayChannel(row.strModTyp, cKind, row.nNr);
}

int ObjectType(char cKind)
{
    // Any kind other than 'E' maps to a BO, and any type other than a BI maps back to 'A'.
    return cKind == 'E' ? CBACnetMngr::eBinaryInput : CBACnetMngr::eBinaryOutput;
}

char RowKind(int nType)
{
    return nType == CBACnetMngr::eBinaryInput ? 'E' : 'A';
}

CString RowText(const TIoRow& row, char cKind)
{
    CString text;
    // %02d pads the row number, so input 1 prints as "Eingang 01".
    text.Format("%s %02d \"%s\" von Melder D%s auf Bus %d", cKind == 'E' ? "Eingang" : "Ausgang", row.nNr,
                row.strBez.GetString(), NMldr::SnrShown(row.strModSnr).GetString(), row.nBus);
    return text;
}

std::vector<TListed> ReadList()
{
    CDaoRecordset rs(Db());
    // The selected columns are in the order of TListed's members, which the brace initialiser
    // below fills one by one.
    rs.Open(dbOpenSnapshot, "SELECT bac_Id,bac_Type,bac_Inst,bac_BusNr,bac_IONr,bac_Name,bac_Description FROM "
                            "BACnet_Objekte ORDER BY bac_Id");
    std::vector<TListed> list;
    for (; !rs.IsEOF(); rs.MoveNext())
        list.push_back({rs.GetFieldValue(0).ToLong(), static_cast<int>(rs.GetFieldValue(1).ToLong()),
                        rs.GetFieldValue(2).ToLong(), static_cast<int>(rs.GetFieldValue(3).ToLong()),
                        static_cast<int>(rs.GetFieldValue(4).ToLong()), rs.GetFieldValue(5).ToText(),
                        rs.GetFieldValue(6).ToText()});
    return list;
}

bool IsIoObject(const TListed& obj)
{
    return obj.nType == CBACnetMngr::eBinaryInput || obj.nType == CBACnetMngr::eBinaryOutput;
}

bool IsMarkerValue(const TListed& obj)
{
    // A BV at bus 0 is taken for one of the system flags' BVs.
    return obj.nType == CBACnetMngr::eBinaryValue && obj.nBus != 0;
}

TRowsByInstance ReadRowsByInstance()
{
    TRowsByInstance rows;
    // Inputs are read before outputs. Rows with no instance yet all gather under the key (type,
    // 0), and display channels are left out.
    for (char cKind : {'E', 'A'})
        for (const TIoRow& row : ReadIoRows(cKind))
            if (HasObject(row, cKind))
                rows[{ObjectType(cKind), row.nInst}].push_back(row);
    return rows;
}

std::vector<TMarkerValue> ReadMarkerValues()
{
    CDaoRecordset rs(Db());
    // Markers are ordered by record id, so nPos is each marker's place in that order, counted from
    // 1.
    rs.Open(dbOpenSnapshot, "SELECT Bez,nr,MelderEAID,BACobjectDesc FROM MelderEA WHERE Typ = ? ORDER BY MelderEAID",
            CDaoParams{"M"});
    std::vector<TMarkerValue> markers;
    for (int nPos = 1; !rs.IsEOF(); rs.MoveNext(), ++nPos)
        markers.push_back({nPos, rs.GetFieldValue(0).ToText(), rs.GetFieldValue(1).ToLong(),
                           rs.GetFieldValue(2).ToLong(), rs.GetFieldValue(3).ToText()});
    return markers;
}

} // namespace NBACnetDb

namespace
{

// Whether the object's name finds the row (NMldr::CIoFinder), or points at it among rows an
// older file left alike, none of which it names exactly (the upload refuses such a name,
// naming them).
bool NamesRow(const NMldr::CIoFinder& names, const CString& strName, long nId)
{
    std::vector<const NMldr::CIoRef*> twins;
    // Lookup returns the row the name finds exactly. Otherwise it fills twins with the rows the
    // name points at among alike ones.
    if (const NMldr::CIoRef* pRow = names.Lookup(strName, &twins))
        return pRow->nId == nId;
    return std::any_of(twins.begin(), twins.end(), [nId](const NMldr::CIoRef* pTwin) { return pTwin->nId == nId; });
}

CString ObjectText(int nType, long nInst)
{
    CString text;
    text.Format("%s_%ld", nType == CBACnetMngr::eBinaryInput ? "BI" : "BO", nInst);
    return text;
}

} // namespace

std::vector<CString> NBACnetDb::ListMisfits()
{
    const TRowsByInstance rows = ReadRowsByInstance();
    const NMldr::CIoFinder names = NMldr::CIoFinder::ReadAll(Db());
    // Counts each (type, instance) of the BIs and BOs in the list. The last loop uses it to find
    // carried instances that have no object.
    std::map<std::pair<int, long>, int> listed;
    std::vector<CString> misfits;
    CString text;
    const std::vector<TListed> list = ReadList();
    for (const TListed& obj : list)
    {
        if (!IsIoObject(obj))
            continue;
        const std::pair<int, long> key{obj.nType, obj.nInst};
        const char cKind = RowKind(obj.nType);
        const CString strObject = ObjectText(obj.nType, obj.nInst);
        // The "several times" line is added once, when the count reaches exactly 2; a third copy
        // adds nothing.
        if (++listed[key] == 2)
        {
            text.Format("%s steht mehrmals in der Objektliste.", strObject.GetString());
            misfits.push_back(text);
        }
        // Instance 0 never looks up its key, because (type, 0) holds the rows without an instance,
        // so such an object counts as one with no carrier.
        const auto it = obj.nInst == 0 ? rows.end() : rows.find(key);
        // Only the first copy of an object is checked. An instance carried by several rows is
        // reported in the last loop instead.
        if (listed[key] > 1 || (it != rows.end() && it->second.size() > 1))
            continue; // said once, or below with the rows that carry it
        if (it == rows.end())
        {
            text.Format("%s \"%s\": kein %s eines Melders auf dem Bus trägt diese Instanz.", strObject.GetString(),
                        obj.strName.GetString(), cKind == 'E' ? "Eingang" : "Ausgang");
            misfits.push_back(text);
            continue;
        }
        // The name finds the row as every lookup of an identifier does.
        const TIoRow& row = it->second.front();
        // A mismatch in the name, bus or number gives one line that names the row actually
        // carrying the instance.
        if (!NamesRow(names, obj.strName, row.nId) || row.nBus != obj.nBus || row.nNr != obj.nIoNr)
        {
            text.Format("%s \"%s\" steht für Bus %d, Nr. %02d; die Instanz trägt %s.", strObject.GetString(),
                        obj.strName.GetString(), obj.nBus, obj.nIoNr, RowText(row, cKind).GetString());
            misfits.push_back(text);
        }
    }
    // Two objects of one point: the unit would drive or report the point for both.
    std::map<std::tuple<int, int, int>, std::vector<const TListed*>> byPoint;
    // Objects at bus 0 have no point and are not grouped.
    for (const TListed& obj : list)
        if (IsIoObject(obj) && obj.nBus != 0)
            byPoint[{obj.nType, obj.nBus, obj.nIoNr}].push_back(&obj);
    for (const auto& [point, objects] : byPoint)
    {
        if (objects.size() < 2)
            continue;
        const auto& [nType, nBus, nIoNr] = point;
        text.Empty();
        std::vector<CString> modules;
        for (const TListed* pObj : objects)
        {
            text += CString(text.IsEmpty() ? "" : " und ") + ObjectText(pObj->nType, pObj->nInst) + " \"" +
                    pObj->strName + "\"";
            const auto it = rows.find({pObj->nType, pObj->nInst});
            // A module is named only for an instance with exactly one carrier. The find keeps each
            // module text once.
            if (it != rows.end() && it->second.size() == 1)
                if (const CString strModule = "Melder D" + NMldr::SnrShown(it->second.front().strModSnr);
                    std::find(modules.begin(), modules.end(), strModule) == modules.end())
                    modules.push_back(strModule);
        }
        CString strPoint;
        strPoint.Format(" stehen für einen Punkt: %s %02d an Bus %d.",
                        nType == CBACnetMngr::eBinaryInput ? "Eingang" : "Ausgang", nIoNr, nBus);
        text += strPoint;
        // More than one distinct module behind one point means that two modules share the bus
        // position.
        if (modules.size() > 1)
        {
            CString strBus;
            strBus.Format(" Die Busposition %d ist mehrfach belegt: ", nBus);
            for (std::size_t n = 0; n < modules.size(); ++n)
                strBus += (n == 0 ? "" : n + 1 == modules.size() ? " und " : ", ") + modules[n];
            text += strBus + ". Prüfen Sie die Melder-Stammdaten.";
        }
        misfits.push_back(text);
    }
    // The map is ordered by type and then by instance, so the rows without an instance come first
    // within each type.
    for (const auto& [key, carriers] : rows)
    {
        const char cKind = RowKind(key.first);
        if (key.second == 0)
        {
            // Each row without an instance gets a line of its own.
            for (const TIoRow& row : carriers)
                misfits.push_back(RowText(row, cKind) + " hat noch keine BACnet-Instanz.");
            continue;
        }
        const CString strObject = ObjectText(key.first, key.second);
        if (carriers.size() > 1)
        {
            text = strObject + " tragen mehrere Ein-/Ausgänge:";
            for (const TIoRow& row : carriers)
                text += (&row == &carriers.front() ? " " : ", ") + RowText(row, cKind);
            misfits.push_back(text + ".");
        }
        else if (listed.find(key) == listed.end())
            misfits.push_back(RowText(carriers.front(), cKind) + " mit " + strObject + " fehlt in der Objektliste.");
    }
    return misfits;
}
