/*
 * Makes the fixture's protocol engine, with its recording frame and a property card, the program's
 * global ones, and clears them after the base teardown; also reads back the user log and formats
 * bytes as hex.
 */
#include "tests/link/ui/line_fixture.h"

#include "framework/logfile.h"

#include <QFile>

namespace NTest
{

void LineWindowTest::SetUp()
{
    PtyEngineTest::SetUp();
    PointLogsAt(m_logDir);
    m_prot.SetFrame(&m_frame);
    g_pProt = &m_prot;
    SetLivePropCard(&m_card);
}

void LineWindowTest::TearDown()
{
    PtyEngineTest::TearDown();
    ResetLogs();
    SetLivePropCard(nullptr);
    g_pProt = nullptr;
}

std::string LineWindowTest::UserLog() const
{
    QFile f(QString::fromStdString(g_logUserInfo.GetPath().Str()));
    // An unopenable or not yet created log reads as an empty string.
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

std::string Hex(const std::string& bytes)
{
    std::string s;
    char buf[4];
    for (unsigned char c : bytes)
    {
        // Four chars hold two hex digits, the space and the terminator; byte 10 gives "0A ".
        std::snprintf(buf, sizeof buf, "%02X ", c);
        s += buf;
    }
    return s;
}

} // namespace NTest
