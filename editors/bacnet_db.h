// What the BACnet object manager's operations share: the rows of "BACnet_Objekte" as they are
// written, the input and output rows of the modules on the bus, and the refusal of an instance
// the central unit's table cannot carry.
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/dao.h"
#include "project/io_find.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace NBACnetDb
{

CDaoDatabase* Db();

inline COleVariant Long(long n)
{
    return COleVariant(static_cast<LONG>(n));
}

// One object of the list; the fields not set keep the table's defaults.
struct TObject
{
    int nType = 0;
    long nInst = 0;
    CString strName;
    CString strDescr;
    int nBus = 0;
    int nIoNr = 0;
    int nIoType = 0;
    int nAlarmV = 0;
    int nDefV = 0;
};

// Rows written some at a time, one statement for each batch: strHead, then "(?,?,...)" for
// each row, separated by commas, then strTail. Flush writes what is left.
class CRowBatch
{
  public:
    CRowBatch(std::string strHead, std::string strTail, int nColumns);
    void Add(std::initializer_list<COleVariant> values);
    void Flush();

  private:
    std::string m_strHead;
    std::string m_strTail;
    std::string m_strRow; // "(?,?,...)"
    int m_nRows = 0;
    CDaoParams m_params;
};

// Adds objects with the record ids from nFirstId on; Flush writes the last ones.
class CObjectWriter
{
  public:
    explicit CObjectWriter(int nFirstId);
    void Add(const TObject& obj);
    void Flush()
    {
        m_batch.Flush();
    }

  private:
    int m_nNextId;
    CRowBatch m_batch;
};

// An input or output row of a module on the bus.
struct TIoRow
{
    long nId = 0; // MelderEAID
    CString strBez;
    int nNr = 0;
    CString strDescr; // BACobjectDesc
    long nInst = 0;   // BACobjectID: 0 none yet
    CString strModTyp;
    CString strModSnr;
    int nBus = 0;
    bool bValue = false; // Value
    bool bAlarm = false; // BACalarmVal
    int nEvent = 0;      // BACeventEnable
};

// The fields of a row in the order of c_szIoRowFields, from the current row of the recordset.
extern const char c_szIoRowFields[];
TIoRow IoRowFields(CDaoRecordset& rs);

// The rows of kind cKind ('E' or 'A') of the modules on the bus, in bus order and by number
// on each module.
std::vector<TIoRow> ReadIoRows(char cKind);
// Those of them that carry the instance.
std::vector<TIoRow> ReadIoRowsOfInstance(char cKind, long nInst);

// A stored description shorter than this is none: the object shows a default one instead.
constexpr int c_nDescrMin = 5;
// Whether a stored description is one of its own (from 5 characters on).
bool IsOwnDescription(const CString& strDescr);
// The description of a row's object, shown, exported and sent alike: the stored one from 5
// characters on, else one made from the module and the row ("digital input QMB/Tirl
// 0000101-E1", "current detector ..." for input 3 of a Tirl or Rusk, "digital output ...").
CString IoDescription(const CString& strStored, const CString& strModTyp, const CString& strModSnr, char cKind,
                      long nNr);
CString IoDescription(const TIoRow& row, char cKind);

// The inputs of a display module above the second are its channels: they have no object.
bool IsDisplayChannel(const CString& strModTyp, char cKind, long nNr);
// Whether the row has an object (it is no display channel).
bool HasObject(const TIoRow& row, char cKind);

// The object type of a kind of row and back: 'E' a BI, 'A' a BO.
int ObjectType(char cKind);
char RowKind(int nType);

// A row as a message names it: Eingang 01 "T-E1" von Melder D0000011 auf Bus 2.
CString RowText(const TIoRow& row, char cKind);

// An object of the list as it is read back.
struct TListed
{
    long nId = 0;
    int nType = 0;
    long nInst = 0;
    int nBus = 0;
    int nIoNr = 0;
    CString strName;
    CString strDescr;
};
// The whole list in bac_Id order.
std::vector<TListed> ReadList();
// A BI or BO.
bool IsIoObject(const TListed& obj);
// A marker's BV: a BV at a bus position (the system flags' have none).
bool IsMarkerValue(const TListed& obj);

// The BVs of the system flags are instances 1 to 5; the markers' follow them.
constexpr int c_nSystemFlags = 5;
// A marker as a BV: the marker at place nPos (from 1) of the markers by record id is BV
// 5 + nPos at bus position nPos, named after it, as the rebuild, the refresh and the EDE file
// have it.
struct TMarkerValue
{
    int nPos = 0;
    CString strName;
    long nNr = 0;     // the marker's number
    long nId = 0;     // MelderEAID
    CString strDescr; // BACobjectDesc
};
// Every marker by record id.
std::vector<TMarkerValue> ReadMarkerValues();
// The description of its BV: its own, which goes with the marker wherever its place goes, else
// "general purpose flag %d" with its place (a stored text of that form counts as none, so that
// it follows the place).
CString MarkerDescription(const TMarkerValue& marker);
// Its object: instance, name, description, bus position.
TObject MarkerObject(const TMarkerValue& marker);
// An older file kept a marker's typed description in its BV alone: the marker named by the BV
// takes it when it has none of its own, before the BVs are made again from the markers.
void TakeOverMarkerTexts(const std::vector<TListed>& list);
void TakeOverMarkerTexts();

// The rows of the modules on the bus that have an object, by object type and instance: each
// instance once in a list that fits.
using TRowsByInstance = std::map<std::pair<int, long>, std::vector<TIoRow>>;
TRowsByInstance ReadRowsByInstance();

// The one row on the bus that carries the instance of a BI or BO, null for none or several.
const TIoRow* SoleCarrier(const TRowsByInstance& rows, const TListed& obj);

// What the objects of the list stand for: a BI or BO for the one row of a module on the bus that
// carries its instance (when none carries it, the row of its kind that its name finds), a
// marker's BV for the marker at its place. The object list's fill and save find an object's
// row so, never by the name alone, which a row may share with another object ("SYSTEM_ERROR").
class CObjectRows
{
  public:
    static CObjectRows Read();
    // The row of a BI or BO; null when none, or when several carry its instance.
    const TIoRow* IoRow(const TListed& obj) const;
    // The marker of a marker's BV; null for any other object.
    const TMarkerValue* Marker(const TListed& obj) const;
    // The record id of the row of "MelderEA" the object stands for, 0 for none.
    long RowId(const TListed& obj) const;
    // The object's description as the rows give it; obj.strDescr for an object of no row.
    CString Description(const TListed& obj) const;

  private:
    TRowsByInstance m_rows;
    std::vector<TMarkerValue> m_markers;
    std::map<long, TIoRow> m_byId; // every input and output, on the bus or not
    NMldr::CIoFinder m_names;      // over them
};
// The row of "MelderEA" a BI or BO stands for, read alone (as CObjectRows::IoRow finds it);
// false for another object or none.
bool ReadIoRowOfObject(long nObjectId, TIoRow& row);

// Where the list no longer publishes each instance for the point its row carries: an object
// whose instance no row or several rows carry, or whose name or place differs from its row's;
// an instance the list has twice; a row whose instance, or which without an instance, has no
// object; two objects of one point (two modules at one bus position). One German line each;
// none when the list fits the rows.
std::vector<CString> ListMisfits();
// What the user can do about it: the two ways of building the list anew.
extern const char c_szRebuildAdvice[];
// The first nShown lines for a box, each ended by a line break, then "(und %zu weitere" and
// pszMore for the rest.
CString LinesShown(const std::vector<CString>& lines, std::size_t nShown, const char* pszMore = ")");

// An instance above what the central unit's table carries; the operation ends with a box.
struct CInstanceRefused
{
    CString strText;
};
// Throws CInstanceRefused when the row's instance is outside 1 to 4,095.
void CheckInstance(const TIoRow& row, char cKind, long nInst);

} // namespace NBACnetDb
