/*
 * Loads and stores the one row of table Prop through a DAO recordset. ChkDb creates the table, or
 * appends the columns it lacks after checking the existing ones by name and position. OpenRow
 * opens the recordset and runs ChkDb once if opening fails. OnRead then adds a first row if the
 * table is empty and copies each field into the card member of the same index. OnWrite edits that
 * row with every member's value. ValueOf and ReadInto convert between members and variants
 * according to the member's pointer type.
 */
#include "project/prop_mngr.h"

#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "platform/db/dao.h"
#include "project/prop_columns.h"

#include <cstdlib>
#include <vector>

namespace
{

const char c_szTable[] = "Prop";
const char c_szSelect[] = "SELECT * FROM Prop";
const char c_szForeign[] = "Falsche Datenbank !!!";

template <class... Ts> struct TOverload : Ts...
{
    using Ts::operator()...;
};
// Spelt out for compilers without deduction from aggregate initialisers (clang before 17).
template <class... Ts> TOverload(Ts...) -> TOverload<Ts...>;

// Depends on the global database manager existing whenever the Prop manager runs.
CDaoDatabase* Database()
{
    return g_pDbManager->GetDatabase();
}

// A whole-number text, decimal or hexadecimal with "0x", as the 32-bit value a Long holds.
LONG NumberFromText(const char* pszText)
{
    // Base 0 lets strtoll read "0x" hex. Going through DWORD keeps the bit pattern, so
    // "0xFFFFFF00" becomes the LONG -256.
    return static_cast<LONG>(static_cast<DWORD>(std::strtoll(pszText, nullptr, 0)));
}

// Strings and spans keep their own variant types, while BYTE, WORD, LONG and DWORD members are
// widened or cast to LONG. A DWORD above 0x7FFFFFFF, such as a subnet mask, is stored as a
// negative Long.
COleVariant ValueOf(const NProp::TMember& member)
{
    return std::visit(TOverload{
                          [](const CString* p) { return COleVariant(*p); },
                          [](const COleDateTimeSpan* p) { return COleVariant(*p); },
                          [](const auto* p) { return COleVariant(static_cast<LONG>(*p)); },
                      },
                      member);
}

// A null Date/Time reads as a zero span. The LONG case turns Boolean columns into 1 or 0, whatever
// nonzero value the field held.
void ReadInto(const NProp::TMember& member, const COleVariant& value, short nType)
{
    std::visit(TOverload{
                   [&](CString* p) { *p = value.ToText(); },
                   [&](BYTE* p) { *p = static_cast<BYTE>(value.ToLong()); },
                   [&](WORD* p) { *p = static_cast<WORD>(value.ToLong()); },
                   [&](LONG* p) { *p = nType == dbBoolean ? (value.ToBool() ? 1 : 0) : value.ToLong(); },
                   [&](DWORD* p) { *p = static_cast<DWORD>(value.ToLong()); },
                   [&](COleDateTimeSpan* p) { *p = COleDateTimeSpan(value.IsNull() ? 0.0 : value.ToDouble()); },
               },
               member);
}

} // namespace

CPropMngr* g_pPropMngr = nullptr;

// The base gets the address of m_card, not a copy.
CPropMngr::CPropMngr() : NMr::CMngr(&m_card), m_pSet(std::make_unique<CDaoRecordset>(Database()))
{
    m_strTable = c_szTable;
    SetKind();
    OnNewCard(0);
}

CPropMngr::~CPropMngr()
{
    if (m_pSet->IsOpen())
        m_pSet->Close();
}

void CPropMngr::SetKind()
{
    m_nKind = NMr::eKindProp;
}

BOOL CPropMngr::ChkDb()
{
    // If the table definition cannot be opened, the table counts as missing and is created.
    CDaoTableDef tableDef(Database());
    try
    {
        tableDef.Open(m_strTable);
    }
    catch (const CDaoException&)
    {
        return CreateTable();
    }
    // Run only on an existing table; the foreign-database exception from it propagates out of
    // ChkDb.
    const BOOL bOk = AddMissingColumns(tableDef);
    tableDef.Close();
    return bOk;
}

// Builds all 62 columns in table order. Creation defaults come from the column table, or for
// bCreateFromCard from the value m_card holds at that moment.
BOOL CPropMngr::CreateTable()
{
    CDaoTableDef tableDef(Database());
    tableDef.Create(m_strTable);
    for (int i = 0; i < NProp::c_nColumns; ++i)
    {
        const NProp::TColumn& col = NProp::Column(i);
        CDaoFieldInfo info;
        CDbManager::FillFieldInfo(info, col.pszName, col.nType, col.nSize);
        if (col.bCreateFromCard)
            info.m_strDefaultValue = ValueOf(NProp::Member(m_card, i)).ToText();
        else if (col.pszCreate)
            info.m_strDefaultValue = col.pszCreate;
        tableDef.CreateField(info);
    }
    // Sgnt is the unique primary key, so rows must differ in their signature.
    CDaoIndexInfo index;
    index.m_strName = "Sgnt";
    index.m_fields.push_back({"Sgnt", FALSE});
    index.m_bPrimary = TRUE;
    index.m_bUnique = TRUE;
    tableDef.CreateIndex(index);
    tableDef.Append();
    tableDef.Close();
    return TRUE;
}

// Fields that already exist must carry the column names in the same order, or the database is
// refused as foreign. The missing tail is added one column at a time and, where the column has a
// default, filled into every existing row.
BOOL CPropMngr::AddMissingColumns(CDaoTableDef& tableDef)
{
    BOOL bOk = TRUE;
    const std::vector<CDaoFieldInfo> fields = tableDef.GetFields();
    const int nFields = static_cast<int>(fields.size());
    for (int i = 0; i < NProp::c_nColumns; ++i)
    {
        const NProp::TColumn& col = NProp::Column(i);
        if (i < nFields)
        {
            const CDaoFieldInfo& info = fields[static_cast<std::size_t>(i)];
            if (info.m_strName != col.pszName)
                throw NLib::CExcp(c_szForeign);
            continue;
        }
        NLib::CStr sql;
        sql.Format("ALTER TABLE %s ADD COLUMN %s %s", static_cast<const char*>(m_strTable), col.pszName,
                   static_cast<const char*>(CDbManager::GetTypeName(col.nType)));
        if (col.nType == dbText)
            sql += NLib::CStr(col.nSize, " (%i)");
        // A column that could not be added would shift every later one to the wrong position.
        if (!g_pDbManager->Execute(sql, TRUE))
            return FALSE;
        if (!col.pszDefault)
            continue;
        sql.Format("UPDATE %s SET %s = ?", static_cast<const char*>(m_strTable), col.pszName);
        // Parsing the text lets the hex BAC address defaults reach the Long columns as their bit
        // patterns.
        const COleVariant value =
            col.nType == dbText ? COleVariant(col.pszDefault) : COleVariant(NumberFromText(col.pszDefault));
        // A failed fill only marks the result as false, and the remaining columns are still added.
        if (!g_pDbManager->Execute(sql, CDaoParams{value}, TRUE))
            bOk = FALSE;
    }
    return bOk;
}

void CPropMngr::OpenRow()
{
    if (m_pSet->IsOpen())
        m_pSet->Close();
    try
    {
        m_pSet->Open(dbOpenDynaset, c_szSelect);
    }
    catch (const CDaoException&)
    {
        // A second failure after the table check throws to the caller.
        ChkDb();
        m_pSet->Open(dbOpenDynaset, c_szSelect);
    }
}

// The key is "new". Only columns with nNew are set, so the rest keep their table defaults;
// Wrtn_Lz1Max 20 is written as a 20-second span.
void CPropMngr::AddFirstRow()
{
    m_pSet->AddNew();
    m_pSet->SetFieldValue(0, COleVariant("new"));
    for (int i = 1; i < NProp::c_nColumns; ++i)
    {
        const NProp::TColumn& col = NProp::Column(i);
        if (!col.nNew)
            continue;
        if (col.nType == dbDate)
            m_pSet->SetFieldValue(i, COleVariant(COleDateTimeSpan(0, 0, 0, *col.nNew)));
        else
            m_pSet->SetFieldValue(i, COleVariant(static_cast<LONG>(*col.nNew)));
    }
    m_pSet->Update();
    // Requery makes the added row the one the following reads see.
    m_pSet->Requery();
}

// Field i is read into member i, which relies on the table order that ChkDb enforces.
BOOL CPropMngr::OnRead(CPropCard& card)
{
    OpenRow();
    if (m_pSet->GetRecordCount() == 0)
        AddFirstRow();
    // Read into a copy, so that a failed read leaves the caller's record as it was.
    CPropCard read(card);
    for (int i = 0; i < NProp::c_nColumns; ++i)
        ReadInto(NProp::Member(read, i), m_pSet->GetFieldValue(i), NProp::Column(i).nType);
    // Values above 60 are treated as out of range and reset to the card default of 5.
    if (read.m_wrtn.m_nWrtnMaxLaufzeit > 60)
        read.m_wrtn.m_nWrtnMaxLaufzeit = 5;
    card = read;
    return TRUE;
}

BOOL CPropMngr::OnWrite(const CPropCard& card)
{
    // Member needs a non-const card, so the values are taken from a copy.
    CPropCard values(card);
    try
    {
        if (m_pSet->IsOpen())
            m_pSet->Close();
        m_pSet->Open(dbOpenDynaset, c_szSelect);
        // No row: nothing to write, which is a failure, not a success.
        if (m_pSet->IsEOF())
        {
            m_pSet->Close();
            return FALSE;
        }
        // Edits the first row, the one the dynaset is positioned on after opening.
        m_pSet->Edit();
        for (int i = 0; i < NProp::c_nColumns; ++i)
            m_pSet->SetFieldValue(i, ValueOf(NProp::Member(values, i)));
        m_pSet->Update();
        m_pSet->Close();
        return TRUE;
    }
    catch (const CDaoException&)
    {
        if (m_pSet->IsOpen())
        {
            // A pending edit is cancelled before closing, so the failed values are not kept in the
            // recordset.
            if (m_pSet->GetEditMode() != dbEditNone)
                m_pSet->CancelUpdate();
            m_pSet->Close();
        }
        return FALSE;
    }
}
