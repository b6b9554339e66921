// A link of one operand and one output, stored through the link manager as the link editor
// stores it.
#pragma once

#include "logic/vrkn_mngr.h"

#include <gtest/gtest.h>

namespace NTest
{

inline void StoreLink(const char* pszName, const char* pszOut, const char* pszOperand)
{
    CVrknCard link;
    link.m_strName = pszName;
    link.m_outs.emplace_back(pszOut);
    link.m_condition.AddTail(CSymbol(CString(pszOperand)));
    CVrknMngr links;
    ASSERT_TRUE(links.OnMakeCard(&link, nullptr));
}

} // namespace NTest
