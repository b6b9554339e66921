// The list of inputs, outputs and markers and the BACnet EDE file.
#include "editors/mldr_export.h"

#include "editors/bacnet_db.h"
#include "editors/mldr_csv.h"
#include "editors/zntr_area.h"
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/files.h"
#include "platform/base/ctime.h"
#include "platform/base/msgbox.h"
#include "platform/db/dao.h"
#include "project/io_find.h"
#include "project/io_rename.h"
#include "project/prop_card.h"
#include "project/prop_hooks.h"

#include <charconv>
#include <set>
#include <string>
#include <utility>
#include <vector>

using NMldrCsv::AppendField;

namespace
{

const char c_szListHeader[] = "MelderID;S/N;E/A-Kennung;Wartungsnamen;E/A-Typ;E/A-Nr;benutzt;Sollwert;Istwert;"
                              "BACnetObjectname;ObjectType;Instance;AlarmValue;EventEnable;BusPosition;Einbauort;"
                              "Gruppe;BACnetDescription;Meldertype;Gerätetyp";
const char c_szListFilter[] =
    "EDE Dateiformat (*.csv)|*.csv|CSV Dateiformat (*.csv)|*.csv|Textdateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*|";
const char c_szEdeFilter[] = "EDE Projektdatei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|";
const char c_szLogLine[] = "Export der E/A-Kennungen...";

// The rows of the modules on the bus, modules by bus position, rows by record id. Markers
// (kind "M") are no module's rows, also not of a module without serial number.
const char c_szModuleRowsSql[] =
    "SELECT e.MelderEAID,s.MelderSNr,e.Bez,e.EANutz,e.Typ,e.Nr,e.EABenutzt,e.Norm,e.Value,e.BACobjectName,"
    "e.BACalarmVal,e.BACeventEnable,s.MelderBus,s.MelderOrt,s.MelderGruppe,e.BACobjectDesc,s.MelderTyp,"
    "s.MelderDevType,e.BACobjectID FROM MelderS s JOIN MelderEA e ON e.MelderSnr = s.MelderSNr "
    "WHERE s.MelderBus > 0 AND e.Typ <> 'M' ORDER BY s.MelderBus,s.MelderID,e.MelderEAID";
enum EModuleRowCol
{
    eColId,
    eColSnr,
    eColBez,
    eColNutz,
    eColTyp,
    eColNr,
    eColUsed,
    eColNorm,
    eColValue,
    eColObjName,
    eColAlarm,
    eColEvent,
    eColBus,
    eColOrt,
    eColGruppe,
    eColDescr,
    eColMldrTyp,
    eColDevType,
    eColObjId,
};
const char c_szMarkersSql[] = "SELECT MelderEAID,Bez,EANutz,Nr,Norm,Value,Typ,BACobjectName,BACalarmVal,"
                              "BACeventEnable FROM MelderEA WHERE Typ = 'M' ORDER BY MelderEAID";
enum EMarkerCol
{
    eMrkId,
    eMrkBez,
    eMrkNutz,
    eMrkNr,
    eMrkNorm,
    eMrkValue,
    eMrkTyp,
    eMrkObjName,
    eMrkAlarm,
    eMrkEvent,
};

// The rows a refusal names.
constexpr std::size_t c_nOddShown = 10;

// BACnet object types.
constexpr int c_nBinaryInput = 3;
constexpr int c_nBinaryOutput = 4;
constexpr int c_nBinaryValue = 5;
constexpr int c_nDevice = 8;
// The instance before the first marker's.
constexpr int c_nFirstMarkerInstance = 6;

// One line of fields separated by ";".
class CLine
{
  public:
    CLine()
    {
        m_line.reserve(256);
    }
    CLine& Text(const CString& strText, const char* pszSpecial = NMldrCsv::c_szListSpecial)
    {
        Sep();
        AppendField(m_line, strText.Str(), pszSpecial);
        return *this;
    }
    CLine& Number(long nValue, int nDigits = 0)
    {
        Sep();
        char sz[24];
        const auto res = std::to_chars(sz, sz + sizeof sz, nValue);
        for (auto n = res.ptr - sz; n < nDigits; ++n)
            m_line += '0';
        m_line.append(sz, res.ptr);
        return *this;
    }
    // Text written as it stands.
    CLine& Raw(const char* pszText)
    {
        Sep();
        m_line += pszText;
        return *this;
    }
    const std::string& Str() const
    {
        return m_line;
    }

  private:
    void Sep()
    {
        if (m_bAny)
            m_line += ';';
        m_bAny = true;
    }
    std::string m_line;
    bool m_bAny = false;
};

CString Text(CDaoRecordset& rs, int nCol)
{
    return NZntrArea::FieldText(rs, nCol);
}
long Long(CDaoRecordset& rs, int nCol)
{
    return static_cast<long>(rs.GetFieldValue(nCol).ToLong());
}
int Flag(CDaoRecordset& rs, int nCol)
{
    return rs.GetFieldValue(nCol).ToBool() ? 1 : 0;
}

// The object name field of the list: the stored name, or the identifier when the stored
// name is shorter than 2 characters.
CString ObjectName(CDaoRecordset& rs, int nNameCol, int nBezCol)
{
    CString strName = Text(rs, nNameCol);
    return strName.GetLength() < 2 ? Text(rs, nBezCol) : strName;
}

// The display channels of a display module: its inputs above 2.
bool IsDisplayChannel(const CString& strMldrTyp, const CString& strTyp, long nNr)
{
    return strTyp == "E" && NBACnetDb::IsDisplayChannel(strMldrTyp, 'E', nNr);
}

// The project's name: the name of the project file without its extension, in capitals.
CString ProjectName()
{
    CString strName = NLib::GetFileTitle(g_pDbManager->GetName()).ToCString();
    return strName.MakeUpper();
}

// The refusal of a list whose identifiers would not read back: those holding a control
// character (an older import stored "Klappe 2\r"), which breaks the line or the import refuses.
[[noreturn]] void RefuseOddIdentifiers(const std::vector<NMldr::CIoRef>& odd)
{
    std::vector<const NMldr::CIoRef*> rows;
    for (std::size_t i = 0; i < odd.size() && i < c_nOddShown; ++i)
        rows.push_back(&odd[i]);
    CString text = "Die Liste kann nicht exportiert werden: diese Kennungen enthalten ein Steuerzeichen ([CR] "
                   "Wagenrücklauf, [LF] Zeilenvorschub, [Tab] Tabulator), und die Datei ließe sich nicht wieder "
                   "einlesen:" +
                   NMldr::IoTwinsList(rows);
    if (odd.size() > c_nOddShown)
        text.AppendFormat("\r\n... und %zu weitere", odd.size() - c_nOddShown);
    throw NLib::CExcp(text + "\r\n\nBitte benennen Sie diese Ein-/Ausgänge und Merker im Melder- oder Merker-Editor "
                             "um. Es wurde nichts exportiert.");
}

// Refuses the list, before its file is made, when an identifier it would write holds a control
// character.
void CheckListIdentifiers()
{
    std::vector<NMldr::CIoRef> odd;
    const auto check = [&odd](const CString& strBez, const CString& strTyp, long nNr, const CString& strSnr) {
        if (NMldr::FindControlChar(strBez.Str()) != std::string::npos)
            odd.push_back({0, strBez, strTyp.IsEmpty() ? '\0' : strTyp.GetString()[0], static_cast<int>(nNr), strSnr});
    };
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    for (rs.Open(dbOpenSnapshot, c_szModuleRowsSql); !rs.IsEOF(); rs.MoveNext())
        check(Text(rs, eColBez), Text(rs, eColTyp), Long(rs, eColNr), Text(rs, eColSnr));
    for (rs.Open(dbOpenSnapshot, c_szMarkersSql); !rs.IsEOF(); rs.MoveNext())
        check(Text(rs, eMrkBez), "M", Long(rs, eMrkNr), CString());
    if (!odd.empty())
        RefuseOddIdentifiers(odd);
}

void BuildList(NZntrArea::CListing& file)
{
    file.Record(c_szListHeader);
    long nInputs = 0, nOutputs = 0, nMarkers = c_nFirstMarkerInstance - 1;
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    rs.Open(dbOpenSnapshot, c_szModuleRowsSql);
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const CString strTyp = Text(rs, eColTyp);
        const CString strMldrTyp = Text(rs, eColMldrTyp);
        const long nNr = Long(rs, eColNr);
        int nType = 0;
        long nInstance = 0;
        // Display channels have no object; the others are numbered by type through the file.
        if (!IsDisplayChannel(strMldrTyp, strTyp, nNr) && (strTyp == "E" || strTyp == "A"))
        {
            nType = strTyp == "E" ? c_nBinaryInput : c_nBinaryOutput;
            nInstance = strTyp == "E" ? ++nInputs : ++nOutputs;
        }
        CLine line;
        line.Number(Long(rs, eColId))
            .Text("D" + Text(rs, eColSnr))
            .Text(Text(rs, eColBez))
            .Text(Text(rs, eColNutz))
            .Text(strTyp)
            .Number(nNr, 2)
            .Raw(Flag(rs, eColUsed) ? "Ja" : "Nein")
            .Number(Long(rs, eColNorm) != 0 ? 1 : 0)
            .Number(Long(rs, eColValue) != 0 ? 1 : 0)
            .Text(ObjectName(rs, eColObjName, eColBez))
            .Number(nType)
            .Number(nInstance)
            .Number(Flag(rs, eColAlarm))
            .Number(Long(rs, eColEvent))
            .Number(Long(rs, eColBus))
            .Text(Text(rs, eColOrt))
            .Text(Text(rs, eColGruppe))
            .Text(Text(rs, eColDescr))
            .Text(strMldrTyp)
            .Text(Text(rs, eColDevType));
        file.Record(line.Str());
    }

    rs.Open(dbOpenSnapshot, c_szMarkersSql);
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        CLine line;
        line.Number(Long(rs, eMrkId))
            .Raw("")
            .Text(Text(rs, eMrkBez))
            .Text(Text(rs, eMrkNutz))
            .Text(Text(rs, eMrkTyp))
            .Number(Long(rs, eMrkNr), 2)
            .Raw("Ja")
            .Number(Long(rs, eMrkNorm) != 0 ? 1 : 0)
            .Number(Long(rs, eMrkValue) != 0 ? 1 : 0)
            .Text(ObjectName(rs, eMrkObjName, eMrkBez))
            .Number(c_nBinaryValue)
            .Number(++nMarkers)
            .Number(Flag(rs, eMrkAlarm))
            .Number(Long(rs, eMrkEvent))
            .Number(0)
            .Raw("")
            .Raw("");
        file.Record(line.Str());
    }
}

// An EDE line: a keyname, the device instance, an object name, type and instance, the
// description, then the fixed tail.
std::string EdeObject(const CString& strName, long nDevice, int nType, long nInstance, const CString& strDescr,
                      const char* pszTail)
{
    const char* q = NMldrCsv::c_szEdeSpecial;
    CLine line;
    line.Text(strName, q).Number(nDevice).Text(strName, q).Number(nType).Number(nInstance).Text(strDescr, q);
    return line.Str() + pszTail;
}

// A fixed text with the device instance in place of "%ld".
std::string EdeFixed(const char* pszFormat, long nDevice)
{
    CString line;
    line.Format(pszFormat, nDevice);
    return line.Str();
}

const char* const c_notificationClasses[] = {
    "fire_and_smoke_exhaust_flaps;%ld;fire_and_smoke_exhaust_flaps;15;1;event notifications for motorized "
    "flaps;;;;N;N;;;;",
    "QMB_PELZAN_field_bus_modules;%ld;QMB_PELZAN_field_bus_modules;15;2;event notifications for QMB/PELZAN "
    "modules;;;;N;N;;;;",
    "QMB_Kabo_field_bus_modules;%ld;QMB_Kabo_field_bus_modules;15;3;event notifications for QMB/Kabo "
    "modules;;;;N;N;;;;",
    "internal flags;%ld;internal flags;15;4;event notifications for the internal flags;;;;N;N;;;;",
    "general purpose events_1;%ld;general purpose events_1;15;5;event notifications group -1-;;;;N;N;;;;",
    "general purpose events_2;%ld;general purpose events_2;15;6;event notifications group -2-;;;;N;N;;;;",
    "general purpose events_3;%ld;general purpose events_3;15;7;event notifications group -3-;;;;N;N;;;;",
    "general purpose events_4;%ld;general purpose events_4;15;8;event notifications group -4-;;;;N;N;;;;",
    "general purpose events_5;%ld;general purpose events_5;15;9;event notifications group -5-;;;;N;N;;;;",
    "general purpose events_6;%ld;general purpose events_6;15;10;event notifications group -6-;;;;N;N;;;;",
};
const char* const c_systemValues[] = {
    "SYSTEM_ERROR;%ld;SYSTEM_ERROR;5;1;error flag, system not in operation !;;;;N;Y;;;;",
    "RINGBUS_ERROR;%ld;RINGBUS_ERROR;5;2;error flag, error on the ring bus !;;;;N;Y;;;;",
    "EXTERNAL flag;%ld;EXTERNAL flag;5;3;external access enabled for digital outputs;;;;N;Y;;;;",
    "CLEAR_ALL_EXTERNAL_Flags;%ld;CLEAR_ALL_EXTERNAL_Flags;5;4;used to clear all overridden flags;;;;Y;Y;;;;",
    "MAINTENANCE flag;%ld;MAINTENANCE flag;5;5;internal flag, maintenance of the flaps running;;;;N;Y;;;;",
};

void BuildEde(NZntrArea::CListing& file, int& nLeftOut)
{
    // A marker's description that an older file kept in its BV alone goes to the marker first.
    {
        CDbTrans trans(g_pDbManager);
        NBACnetDb::TakeOverMarkerTexts();
        trans.Commit();
    }
    const CPropCard& prop = GetLivePropCard();
    const long nDevice = static_cast<long>(prop.m_bac.m_nDevInstance);
    const char* q = NMldrCsv::c_szEdeSpecial;
    const IPropHooks* pHooks = GetPropHooks();
    const CTime now = CTime::GetCurrentTime();

    file.Record("# Proposal_Engineering-Data-Exchange - B.I.G. - EDE-Project-Team;;;;;;;;;;;;;;;");
    file.Record(
        CLine().Raw("PROJEKT_NAME").Text(prop.m_strProjName, q).Text(g_pDbManager->GetName().ToCString(), q).Str() +
        ";;;;;;;;;;;;;");
    file.Record("VERSION_OF_REFERENCEFILE;1;;;;;;;;;;;;;;");
    file.Record(
        CLine().Raw("TIMESTAMP_OF_LAST_CHANGE").Text(now.Format("%d.%m.%y"), q).Text(now.Format("%H:%M:%S"), q).Str() +
        ";;;;;;;;;;;;;");
    file.Record(CLine().Raw("AUTHOR_OF_LAST_CHANGE").Text(pHooks ? pHooks->GetUserName() : CString(), q).Str() +
                ";;;;;;;;;;;;;;");
    file.Record("VERSION_OF_LAYOUT;2;;;;;;;;;;;;;;");
    file.Record("#mandatory;mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;optional;optional;"
                "optional;optional;optional;optional;optional;optional;optional");
    file.Record("# keyname;device obj.-instance;object-name;object-type;object-instance;description;"
                "present-value-default;min-present-value;max-present-value;settable;supports COV;hi-limit;low-limit;"
                "state-text-reference;unit-code;vendor-specific-address");
    file.Record(EdeObject(prop.m_bac.m_strDeviceName, nDevice, c_nDevice, nDevice, prop.m_bac.m_strDeviceDescr,
                          ";;;;N;N;;;;;;"));
    for (const char* pszClass : c_notificationClasses)
        file.Record(EdeFixed(pszClass, nDevice));

    // One object per instance and type: a row without one is left out, and so is every row of
    // an instance several rows carry, since none of them is the one the unit publishes for sure.
    nLeftOut = 0;
    std::set<std::pair<int, long>> written;
    for (const auto& [key, carriers] : NBACnetDb::ReadRowsByInstance())
        if (key.second != 0 && carriers.size() > 1)
            written.insert(key);
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    rs.Open(dbOpenSnapshot, c_szModuleRowsSql);
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const CString strTyp = Text(rs, eColTyp);
        if (IsDisplayChannel(Text(rs, eColMldrTyp), strTyp, Long(rs, eColNr)))
            continue;
        const bool bInput = strTyp == "E";
        const int nType = bInput ? c_nBinaryInput : c_nBinaryOutput;
        const long nInstance = Long(rs, eColObjId);
        if (nInstance == 0 || !written.emplace(nType, nInstance).second)
        {
            ++nLeftOut;
            continue;
        }
        // The description the object list shows and the unit gets.
        const CString strDescr = NBACnetDb::IoDescription(Text(rs, eColDescr), Text(rs, eColMldrTyp), Text(rs, eColSnr),
                                                          bInput ? 'E' : 'A', Long(rs, eColNr));
        file.Record(EdeObject(Text(rs, eColBez), nDevice, nType, nInstance, strDescr,
                              bInput ? ";;;;N;Y;;;;;;" : ";;;;Y;Y;;;;;;"));
    }
    for (const char* pszValue : c_systemValues)
        file.Record(EdeFixed(pszValue, nDevice));

    // The markers' BVs as the object list has them, with the descriptions it shows.
    for (const NBACnetDb::TMarkerValue& marker : NBACnetDb::ReadMarkerValues())
    {
        const NBACnetDb::TObject value = NBACnetDb::MarkerObject(marker);
        file.Record(EdeObject(marker.strName, nDevice, c_nBinaryValue, value.nInst, value.strDescr, ";;;;Y;Y;;;;;;"));
    }
}

// Shows that the file could not be written, and why when it is known.
void ReportNotWritten(const CString& strPath, NPlat::EFileFault fault)
{
    CString text;
    if (fault == NPlat::EFileFault::eNone || fault == NPlat::EFileFault::eFailed)
        text.Format(
            "Die Datei %s kann nicht geschrieben werden.\n\nBitte prüfen Sie den Ordner und die Zugriffsrechte.",
            strPath.GetString());
    else
        text = NPlat::FileFaultText(strPath, fault, true);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The listing at strPath, written anew with what fill puts in it.
template <class F> bool WriteListing(NZntrArea::CListing& file, const CString& strPath, F fill)
{
    file.SetPath(strPath);
    file.Clear();
    fill(file);
    return file.Write();
}

// The command around a writer: the path, the wait cursor, the box when the file could not be
// written, the log line. Whether the file was written.
template <class F> bool RunExport(IMldrUplParent* pParent, NZntrArea::CListing& file, const char* pszFilter, F fill)
{
    if (!g_pDbManager || !g_pDbManager->GetDatabase() || !g_pDbManager->GetDatabase()->IsOpen())
        return false;
    if (!file.Choose(pParent, "csv", pszFilter, true))
        return false;
    bool bWritten = false;
    try
    {
        NZntrArea::CWaitParent wait(pParent);
        bWritten = WriteListing(file, file.GetPath(), fill);
    }
    catch (const NLib::CExcp& e)
    {
        // Refused before the file was made.
        AfxMessageBox(e.GetText(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!bWritten)
        ReportNotWritten(file.GetPath(), file.GetFault());
    NZntrArea::LogUser(c_szLogLine);
    return bWritten;
}

} // namespace

bool WriteEAKennungFile(const CString& strPath)
{
    CheckListIdentifiers();
    NZntrArea::CListing file("", "");
    return WriteListing(file, strPath, BuildList);
}

bool WriteEdeFile(const CString& strPath, int& nLeftOut)
{
    NZntrArea::CListing file("", "");
    return WriteListing(file, strPath, [&nLeftOut](NZntrArea::CListing& listing) { BuildEde(listing, nLeftOut); });
}

void OnExportEAKennung(IMldrUplParent* pParent)
{
    NZntrArea::CListing file("EA_Export_", ".csv");
    RunExport(pParent, file, c_szListFilter, BuildList);
}

void OnExportEde(IMldrUplParent* pParent)
{
    if (!g_pDbManager)
        return;
    NZntrArea::CListing file((ProjectName() + "_EDE_").GetString(), ".csv");
    int nLeftOut = 0;
    const bool bWritten = RunExport(pParent, file, c_szEdeFilter,
                                    [&nLeftOut](NZntrArea::CListing& listing) { BuildEde(listing, nLeftOut); });
    if (bWritten && nLeftOut > 0)
    {
        CString text;
        text.Format("%d Ein-/Ausgänge ohne eigene BACnet-Objektnummer stehen nicht in der EDE-Datei.\n\n%s\n\n"
                    "Erzeugen Sie danach die Datei erneut.",
                    nLeftOut, NBACnetDb::c_szRebuildAdvice);
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
}
