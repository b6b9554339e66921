// What the BACnet object manager's operations share: the rows of "BACnet_Objekte" as they are
// written, the input and output rows of the modules on the bus, and the refusal of an instance
// the central unit's table cannot carry.
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/dao.h"

#include <initializer_list>
#include <string>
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

// An instance above what the central unit's table carries; the operation ends with a box.
struct CInstanceRefused
{
    CString strText;
};
// Throws CInstanceRefused when the row's instance is outside 1 to 4,095.
void CheckInstance(const TIoRow& row, char cKind, long nInst);

} // namespace NBACnetDb
