#include "tests/link/ui/line_fixture.h"

namespace NTest
{

void LineWindowTest::SetUp()
{
    PtyEngineTest::SetUp();
    m_prot.SetFrame(&m_frame);
    g_pProt = &m_prot;
    SetLivePropCard(&m_card);
}

void LineWindowTest::TearDown()
{
    PtyEngineTest::TearDown();
    SetLivePropCard(nullptr);
    g_pProt = nullptr;
}

std::string Hex(const std::string& bytes)
{
    std::string s;
    char buf[4];
    for (unsigned char c : bytes)
    {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        s += buf;
    }
    return s;
}

} // namespace NTest
