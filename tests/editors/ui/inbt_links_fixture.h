// Commissioning against the simulated central unit on a pseudo-terminal with the links as the
// program has them: renames reach them, commissioning orders them and, with the compiler the
// application installs (InbtUpload), uploads the program they compile to.
#pragma once

#include "link/zntr_hooks.h"
#include "logic/vrkn_card.h"
#include "logic/vrkn_inbt.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "tests/link/inbt_fixture.h"
#include "tests/logic/symbol_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace NTest
{

class InbtLinks : public InbtTest
{
  protected:
    void SetUp() override
    {
        InbtTest::SetUp();
        m_pZntr->SetFwPc(1);         // the ring-bus test is offered
        m_pZntr->SetFwBacnetList(0); // no tables after success
        m_prop.m_nVkUnusedOuts = 2;  // an output no link drives is left as it is
        m_pPrevServices = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_services);
        m_pInbt.reset();
        SetInbtVrkn(&GetInbtVrknLinks());
        m_pInbt = std::make_unique<CInbtMngr>();
        g_pInbtMngr = m_pInbt.get();
        m_pInbt->AddListener(&m_rec);
    }
    void TearDown() override
    {
        m_pInbt.reset();
        g_pInbtMngr = nullptr;
        NMldr::SetVrknServices(m_pPrevServices);
        InbtTest::TearDown();
    }

    static void StoreLink(const std::string& strName, const std::string& strOut, const std::string& strCondition)
    {
        CVrknCard card;
        card.m_strName = strName.c_str();
        card.m_outs.emplace_back(strOut.c_str(), false);
        card.m_condition = Syms(strCondition);
        int nId = 0;
        ASSERT_TRUE(CVrknMngr().OnMakeCard(&card, &nId));
    }

    CVrknIoServices m_services;
    NMldr::IVrknServices* m_pPrevServices = nullptr;
};

// The same with the compiler installed: commissioning uploads the program the links compile to.
class InbtUpload : public InbtLinks
{
  protected:
    void SetUp() override
    {
        InbtLinks::SetUp();
        m_pZntr->SetFwDispq(1);
        SetZntrVrknPrg(&GetVrknZntrPrg());
    }
    void TearDown() override
    {
        SetZntrVrknPrg(nullptr);
        InbtLinks::TearDown();
    }
};

} // namespace NTest
