// The framework exception: a message text that handlers show in a box, and a code (0 unless a
// derived exception sets one). Thrown by value, caught by reference.
#pragma once

#include "framework/str.h"

namespace NLib
{

class CExcp
{
  public:
    explicit CExcp(const CStr& text, int nCode = 0) : m_strText(text), m_nCode(nCode)
    {
    }
    virtual ~CExcp() = default;
    CExcp(const CExcp&) = default;
    CExcp& operator=(const CExcp&) = default;

    CStr GetText() const
    {
        return m_strText;
    }
    // Replaces the text, for a handler that extends it before throwing again.
    void SetText(const CStr& text)
    {
        m_strText = text;
    }
    int GetCode() const
    {
        return m_nCode;
    }

  private:
    CStr m_strText;
    int m_nCode = 0;
};

} // namespace NLib
