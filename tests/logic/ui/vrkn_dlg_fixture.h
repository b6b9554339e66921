// The link editor on a project database with two modules on the bus and two markers, driven as
// a user drives it: clicks, double clicks and typing into the grids, buttons by control id.
#pragma once

#include "controls/grid_ctlg.h"
#include "editors/ask_flags.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "project/prop_card.h"
#include "project/prop_mngr.h"
#include "tests/logic/link_db.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/grid_input.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace NTest
{

// The program around the editor: the user's right and the monitoring switch.
class CRecDlgHost : public IVrknDlgHost
{
  public:
    bool HasUserRight(int nRight) const override
    {
        return m_bRight && nRight == CVrknDlg::RIGHT_INBT;
    }
    bool IsWchnOn() const override
    {
        return m_bWchn;
    }
    void SwitchWchn() override
    {
        m_bWchn = !m_bWchn;
        m_switches.push_back(m_bWchn);
    }

    bool m_bRight = true;
    bool m_bWchn = false;
    std::vector<bool> m_switches; // monitoring after each switch
};

class CVrknDlgFixture : public CLinkDb
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Modules 0000003 at bus 3 (inputs Taster 1, Rauchmelder 2) and 0000004 at bus 4 (outputs
    // Horn 1, Lampe 2, Klappe 3), markers Brand (1) and Alarmzustand (2).
    void AddProject();

    // --- the grids as the user sees them ---
    static std::vector<std::string> Column(const CGrid& grid, int nGuiId);
    // Per row of the link list: name|disabled|order|delay.
    static std::vector<std::string> CtlgRows(const CGrid& grid);
    // Per row of the condition grid: prefix|operand|suffix|operator.
    static std::vector<std::string> CondRows(const CGrid& grid);
    // Per row of the driven outputs: identifier|=/N.
    static std::vector<std::string> OutRows(const CGrid& grid);
    // "&Beenden", answering the question to send the changed links with "&Nein".
    void ExitWithoutSending(CVrknDlg& dlg, QWidget* w);
    // The menu command as its item sends it.
    static void MenuCommand(CVrknDlg& dlg, int nID);
    // Every stored link as "name: infix" in name order, with "[disabled]", "#order", "+delay".
    std::string StoredLinks();
    // The program of the stored links as it goes to the central unit.
    static CVkPrg CompiledProgram();

    CPropCard m_prop;
    std::unique_ptr<CPropMngr> m_pProps;
    CGridCtlgAccess m_ctlg;
    NMr::ICtlgGrid* m_pPrevCtlg = nullptr;
    CRecDlgHost m_host;
    CMsgBoxAnswerer m_boxes;
};

} // namespace NTest
