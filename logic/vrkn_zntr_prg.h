// The link program as the central-unit manager asks for it (IZntrVrknPrg): the statements of
// the links last prepared for sending, compiled against the module data when it asks.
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
    }
    // Empties prg and compiles the statements into it (NVkPrg::BuildVrknPrg); its errors pass on.
    int BuildVrknPrg(std::vector<CZntrPrgInstr>& prg) override;

  private:
    CPostfixExpressionList m_statements;
};

// The program's one link program; the application gives it to the central-unit manager.
CVrknZntrPrg& GetVrknZntrPrg();
