// The settings manager (kind 7): checks, creates and extends the table "Prop", reads its one row
// into a settings record and writes a record back.
#pragma once

#include "framework/mr.h"
#include "project/prop_card.h"

#include <memory>

class CDaoRecordset;
class CDaoTableDef;

class CPropMngr : public NMr::CMngr
{
  public:
    CPropMngr();
    ~CPropMngr() override;

    void SetKind() override;
    // Creates the table when it is missing, otherwise appends the columns it lacks. FALSE when
    // a statement failed; throws NLib::CExcp "Falsche Datenbank !!!" on a foreign table.
    BOOL ChkDb() override;

    // Fills the card from the row, creating the row first when the table is empty. Database
    // errors other than a failed first open propagate as CDaoException.
    BOOL OnRead(CPropCard& card);
    // Writes every column; FALSE, with the row as it was, when the write failed.
    BOOL OnWrite(const CPropCard& card);

  private:
    void OpenRow();
    void AddFirstRow();
    BOOL CreateTable();
    BOOL AddMissingColumns(CDaoTableDef& tableDef);

    CPropCard m_card;
    std::unique_ptr<CDaoRecordset> m_pSet;
};

// The settings manager of the open project; null while no project is open.
extern CPropMngr* g_pPropMngr;
