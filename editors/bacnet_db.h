// What the BACnet object manager's operations share: the rows of "BACnet_Objekte" as they are
// written, the input and output rows of the modules on the bus, and the refusal of an instance
// the central unit's table cannot carry.
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/dao.h"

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
};

// The rows of kind cKind ('E' or 'A') of the modules on the bus, in bus order and by number
// on each module.
std::vector<TIoRow> ReadIoRows(char cKind);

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
};
// The whole list in bac_Id order.
std::vector<TListed> ReadList();
// A BI or BO.
bool IsIoObject(const TListed& obj);

// The BVs of the system flags are instances 1 to 5; the markers' follow them.
constexpr int c_nSystemFlags = 5;
// A marker as a BV: the marker at place nPos (from 1) of the markers by record id is BV
// 5 + nPos at bus position nPos, named after it, as the rebuild, the refresh and the EDE file
// have it.
struct TMarkerValue
{
    int nPos = 0;
    CString strName;
    long nNr = 0; // the marker's number
};
// Every marker by record id.
std::vector<TMarkerValue> ReadMarkerValues();
// Its object: instance, name, "general purpose flag %d" with its place, bus position.
TObject MarkerObject(const TMarkerValue& marker);

// The rows of the modules on the bus that have an object, by object type and instance: each
// instance once in a list that fits.
using TRowsByInstance = std::map<std::pair<int, long>, std::vector<TIoRow>>;
TRowsByInstance ReadRowsByInstance();

// Where the list no longer publishes each instance for the point its row carries: an object
// whose instance no row or several rows carry, or whose name or place differs from its row's;
// an instance the list has twice; a row whose instance, or which without an instance, has no
// object. One German line each; none when the list fits the rows.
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
