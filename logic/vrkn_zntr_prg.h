// The link program as the central-unit manager asks for it (IZntrVrknPrg): the statements of
// the links last prepared for sending, compiled against the module data when it asks. It also
// keeps the link editor's reminder that links were stored or deleted since the unit last
// acknowledged a program made from them.
#pragma once

#include "link/zntr_hooks.h"
#include "logic/symbol.h"

#include <vector>

class CVrknZntrPrg : public IZntrVrknPrg
{
  public:
    void SetStatements(const CPostfixExpressionList& statements)
    {
        m_statements = statements;
        m_nStatementChanges = m_nChanges;
    }
    // Empties prg and compiles the statements into it (NVkPrg::BuildVrknPrg); its errors pass on.
    int BuildVrknPrg(std::vector<CZntrPrgInstr>& prg) override;
    // Clears the reminder when no link changed since the acknowledged program was made.
    void OnUploadAcked() override;

    // A link was stored with changes or deleted in the link editor.
    void SetVrknChanged();
    BOOL IsVrknChanged() const
    {
        return m_bVrknChanged;
    }

  private:
    CPostfixExpressionList m_statements;
    BOOL m_bVrknChanged = FALSE;
    // Changes counted, and the count when the statements were set and when the program was built.
    unsigned m_nChanges = 0;
    unsigned m_nStatementChanges = 0;
    unsigned m_nBuiltChanges = 0;
};

// The program's one link program; the application gives it to the central-unit manager.
CVrknZntrPrg& GetVrknZntrPrg();
