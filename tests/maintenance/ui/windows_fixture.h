// The windows that store, run or send the rows of their grids, on the group dialog's project:
// the link services and the central-unit manager they reach, the hosts with every right, and the
// records the tests of their grids start from (links, a group with its links, a run's template,
// a template of groups).
#pragma once

#include "editors/bacnet_mngr.h"
#include "link/zntr_mngr.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "project/vrkn_services.h"
#include "tests/logic/symbol_text.h"
#include "tests/maintenance/ui/dlg_hosts.h"
#include "tests/maintenance/ui/wrtn_grp_dlg_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace NTest
{

class CWindowsFixture : public CWrtnGrpDlgFixture
{
  protected:
    void SetUp() override
    {
        CWrtnGrpDlgFixture::SetUp();
        m_pPrevLinks = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_links);
        g_pZntrMngr = &m_zntr;
    }
    void TearDown() override
    {
        g_pZntrMngr = nullptr;
        NMldr::SetVrknServices(m_pPrevLinks);
        GetVrknZntrPrg() = CVrknZntrPrg();
        delete g_pBACnetMngr;
        g_pBACnetMngr = nullptr;
        CWrtnGrpDlgFixture::TearDown();
    }

    static Strings Sorted(Strings rows)
    {
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The grid column of the GUI-ID.
    static int ColOf(const CGrid& grid, int nGuiId)
    {
        int nCol = -1;
        grid.GetColumns().FindById(nGuiId, nCol);
        return nCol;
    }
    // The rows the query reads, each its fields joined by ",", sorted.
    Strings StoredList(const char* pszSql, const CDaoParams& params = {})
    {
        Strings rows;
        const std::string all = Rows(pszSql, params);
        for (std::size_t at = 0; at < all.size();)
        {
            const std::size_t end = all.find(';', at);
            rows.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return Sorted(rows);
    }

    // The links Alpha (Horn, Lampe) and Beta (Sirene, Summer), both of Taster AND Rauchmelder.
    void StoreAlphaAndBeta()
    {
        CVrknMngr mngr;
        for (const char* pszName : {"Alpha", "Beta"})
        {
            CVrknCard card;
            card.m_strName = pszName;
            card.m_outs.emplace_back(pszName[0] == 'A' ? "Horn" : "Sirene", false);
            card.m_outs.emplace_back(pszName[0] == 'A' ? "Lampe" : "Summer", false);
            card.m_condition = Syms("Taster AND Rauchmelder");
            int nId = 0;
            ASSERT_TRUE(mngr.OnMakeCard(&card, &nId));
            mngr.OnCloseCard();
        }
    }
    // The group Nord of K-N1, K-S1, K-F1 and K-F2 with the links Hupe (Horn, Lampe of Taster AND
    // Rauchmelder) and Licht (Sirene of Taster); its id. A group link reads no marker that none
    // of the group's links sets: the markers go.
    int StoreNordWithLinks()
    {
        Exec("DELETE FROM MelderEA WHERE Typ = 'M'");
        const int nId = StoreGroup("Nord", 0, {"K-N1", "K-S1", "K-F1", "K-F2"});
        StoreLink(GroupLink("Hupe", eWgvKindLink, nId, {{"Horn", false}, {"Lampe", false}}, "Taster AND Rauchmelder"));
        StoreLink(GroupLink("Licht", eWgvKindLink, nId, {{"Sirene", false}}, "Taster"));
        return nId;
    }
    // The template 7 "Quartal" of the groups Nord (K-N1) and Flur (K-F1, K-F2), as a run takes it.
    void StoreQuartalForARun()
    {
        const int nNord = StoreGroup("Nord", 0, {"K-N1"});
        const int nFlur = StoreGroup("Flur", 0, {"K-F1", "K-F2"});
        Exec("INSERT INTO wtF_WrtnTmpl (wt_Id,wt_Kn,wt_Descriptor) VALUES (7,'Quartal','')");
        for (const int nId : {nNord, nFlur})
            Exec("UPDATE wgF_WrtnGrp SET wg_WtId = 7, wg_WtKn = 'Quartal' WHERE wg_Id = ?",
                 {COleVariant(static_cast<LONG>(nId))});
    }
    // A template "Quartal" of the groups Nord (K-N1) and Flur (K-F1), stored by its manager; its id.
    int StoreQuartalTemplate()
    {
        int nTmpl = 0;
        CWrtnTmplCard card;
        CWrtnTmplMngr mngr(&card);
        card.m_strName = "Quartal";
        for (const char* pszName : {"Nord", "Flur"})
        {
            CWrtnGrpCard group;
            group.m_nId = StoreGroup(pszName, 0, {pszName[0] == 'N' ? "K-N1" : "K-F1"});
            group.m_strName = pszName;
            card.m_groups.push_back(group);
        }
        EXPECT_TRUE(mngr.OnMakeCard(nullptr, &nTmpl));
        return nTmpl;
    }

    CVrknIoServices m_links;
    NMldr::IVrknServices* m_pPrevLinks = nullptr;
    CZntrMngr m_zntr;
    CMldrHostWithRights m_moduleHost;
    CLinkHost m_linkHost;
};

} // namespace NTest
