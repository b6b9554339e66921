/*
 * Compiles the stored link statements into the central unit's instruction form, and uses change
 * counters so the reminder clears only for a program built after the last change.
 */
#include "logic/vrkn_zntr_prg.h"

#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"

int CVrknZntrPrg::BuildVrknPrg(std::vector<CZntrPrgInstr>& prg)
{
    prg.clear();
    // The count taken is the one from when the statements were set, not the current one.
    m_nBuiltChanges = m_nStatementChanges;
    CVrknIoData io;
    CVkPrg compiled;
    const int nResult = NVkPrg::BuildVrknPrg(compiled, m_statements, io);
    prg.reserve(compiled.size());
    for (const CVkInstr& instr : compiled)
        prg.push_back({instr.m_nOpcode, instr.m_nOperand});
    return nResult;
}

void CVrknZntrPrg::OnUploadAcked()
{
    // For example, statements set at count 4 and two more changes make 6, so the acknowledgement
    // leaves the reminder on.
    if (m_nBuiltChanges == m_nChanges)
        m_bVrknChanged = FALSE;
}

void CVrknZntrPrg::SetVrknChanged()
{
    m_bVrknChanged = TRUE;
    ++m_nChanges;
}

CVrknZntrPrg& GetVrknZntrPrg()
{
    static CVrknZntrPrg s_prg;
    return s_prg;
}
