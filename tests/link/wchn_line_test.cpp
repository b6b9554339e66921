// The monitoring manager takes the lines sent to and received from the central unit: their
// class, whether they are shown, the message-list rows, the state changes, the daily log and
// the line printer.
#include "tests/link/wchn_fixture.h"

#include "tests/framework/fixtures.h"

#include <cstdlib>
#include <string>

using NTest::WchnTest;

namespace
{
constexpr COLORREF c_black = RGB(0, 0, 0);
constexpr COLORREF c_red = RGB(255, 0, 0);
constexpr COLORREF c_grey = RGB(120, 120, 120);
constexpr COLORREF c_darkGrey = RGB(80, 80, 80);

// Sets an environment variable for the life of the object.
class CEnv
{
  public:
    CEnv(const char* pszName, const std::string& sValue) : m_sName(pszName)
    {
        setenv(pszName, sValue.c_str(), 1);
    }
    ~CEnv()
    {
        unsetenv(m_sName.c_str());
    }

  private:
    std::string m_sName;
};

class WchnLineTest : public WchnTest
{
  protected:
    void SetUp() override
    {
        WchnTest::SetUp();
        // Bus 1: a fire damper; bus 2: a contact module with an unused input 3 and an input 4
        // that may take any state.
        AddModule("Tirl", "0000001", 1);
        AddModule("Kabo", "0000002", 2, [](NMldr::CCard& card) {
            Row(card, 'E', 3).m_nBenutzt = 0;
            Row(card, 'E', 4).m_nNorm = NMldr::eNormAny;
        });
        m_wchn.OnLoadMldr();
        m_prop.m_wchn.m_bLogAll = FALSE;
        m_prop.m_wchn.m_bBlockUnusedEAs = FALSE;
        m_prop.m_wchn.m_bForeground = FALSE;
        m_prop.m_wchn.m_bLogFile = FALSE;
        m_prop.m_wchn.m_bLogPrn = FALSE;
    }
};
} // namespace

TEST_F(WchnTest, ClassOfALine)
{
    const std::string stat1 = "[STAT1]" + std::string(36, '0');
    struct
    {
        const char* line;
        int nClass;
    } const cases[] = {
        {"PONG", CWchnMngr::eClassPing},
        {"ping", CWchnMngr::eClassPing},
        {"Ping received", CWchnMngr::eClassPing},
        {"OK", CWchnMngr::eClassInternal},
        {"on", CWchnMngr::eClassInternal},
        {"off", CWchnMngr::eClassInternal},
        {"I:00000005 O:00000002 [7]", CWchnMngr::eClassInternal},
        {"[7] io 2", CWchnMngr::eClassInternal},
        {"[12]0011223344556677889900AABBCCDDEEFF0011", CWchnMngr::eClassInternal},
        {stat1.c_str(), CWchnMngr::eClassInternal},
        {"loglevel 0", CWchnMngr::eClassInternal},
        {"SUPERVISOR MODE", CWchnMngr::eClassInternal},
        {"SN 0000002: E002.1=1", CWchnMngr::eClassIoChange},
        {"sn 0000002: a002.2=0", CWchnMngr::eClassIoChange},
        {"QMT/S-BACnet Zentrale Version 5.0.30", CWchnMngr::eClassVersion},
        {"   QMT/S Controller Version 5.0.12", CWchnMngr::eClassVersion},
        {"ERROR 12", CWchnMngr::eClassNone},
        {"002: 0000002.Tirl", CWchnMngr::eClassNone},
        {"POWER SUPPLY 003 SN 0000003 BROKEN", CWchnMngr::eClassNone},
        {"BUS PORT A ACTIVATED", CWchnMngr::eClassNone},
        {"", CWchnMngr::eClassNone},
    };
    for (const auto& c : cases)
    {
        m_zntr.SetPhase(0);
        EXPECT_EQ(m_wchn.ClassifyLine(c.line), c.nClass) << c.line;
        EXPECT_EQ(m_zntr.GetPhase(), c.nClass == CWchnMngr::eClassVersion ? 1 : 0) << c.line;
    }
}

// What the program sends and the unit answers, with Opt_LogAll off: the rows shown, their
// colours, the state they leave, and the log lines.
TEST_F(WchnLineTest, LinesMakeRowsStateChangesAndLogLines)
{
    m_prop.m_wchn.m_bLogFile = TRUE;
    ASSERT_EQ(m_wchn.Start(), CWchnMngr::eStartOk);
    m_zntr.SetReq(7, {CZntrMngr::eReqMldrIo, -1, 1, 0, 0, 1}); // answered request for bus 1
    m_zntr.SetReq(8, {CZntrMngr::eReqMldrIo, -2, 2, 0, 0, 0}); // answered under another number
    const int S = CWchnMngr::eLineSent;
    const int R = CWchnMngr::eLineOther;
    const int W = CWchnMngr::eLineAwaited;
    struct
    {
        int nFlags;
        const char* line;
        const char* meldung; // nullptr: not shown
        COLORREF color;
        int nBus; // the record to look at afterwards (0: none)
        DWORD nIn, nOut;
        const char* log; // the log line behind the time
    } const cases[] = {
        {S, "ping", nullptr, 0, 0, 0, 0, nullptr},
        {W, "PONG", nullptr, 0, 0, 0, 0, nullptr},
        {S, "[7] io 1", nullptr, 0, 0, 0, 0, nullptr},
        {W, "I:00000005 O:00000002 [7]", nullptr, 0, 1, 0x5, 0x2, nullptr},
        {W, "I:0000000F O:00000000 [8]", nullptr, 0, 2, 0x0, 0x0, nullptr},
        {R, "SN 0000001: A001.2=0", "0000001.A2", c_red, 1, 0x5, 0x0,
         "0000001.A2                     Raum 1               EG                   SN 0000001: A001.2=0"},
        {R, "SN 0000001: A001.2=1", "0000001.A2", c_black, 1, 0x5, 0x2,
         "0000001.A2                     Raum 1               EG                   SN 0000001: A001.2=1"},
        {R, "SN 0000002: E002.3=1", "0000002.E3", c_grey, 2, 0x4, 0x0,
         "0000002.E3                     Raum 2               OG                   SN 0000002: E002.3=1"},
        {R, "SN 0000002: E002.4=1", "0000002.E4", c_darkGrey, 2, 0xC, 0x0,
         "0000002.E4                     Raum 2               OG                   SN 0000002: E002.4=1"},
        {R, "SN 0000002: E002.1=0", "0000002.E1", c_red, 2, 0xC, 0x0,
         "0000002.E1                     Raum 2               OG                   SN 0000002: E002.1=0"},
        {R, "SN 0000009: E009.1=1", "SN 0000009: E009.1=1", c_red, 0, 0, 0,
         "                                                                         SN 0000009: E009.1=1"},
        {R, "ERROR 5", "ERROR 5", c_black, 0, 0, 0, "ERROR 5"},
        {R, "BUS PORT A ACTIVATED", "BUS PORT A ACTIVATED", c_black, 0, 0, 0, "BUS PORT A ACTIVATED"},
        {R, "OK", nullptr, 0, 0, 0, 0, nullptr},
        {CWchnMngr::eLineVersion, "5.0.30", nullptr, 0, 0, 0, 0, nullptr},
    };

    std::string sLog;
    std::size_t nRows = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(m_wchn.OnLine(c.line, c.nFlags), -1);
        if (c.meldung)
        {
            ASSERT_EQ(m_host.m_rows.size(), ++nRows);
            const CWchnRow& row = m_host.m_rows.back();
            EXPECT_EQ(row.sTime, "13.12.2026, 10:00:00 ");
            EXPECT_EQ(row.sMeldung, c.meldung);
            EXPECT_EQ(row.sIntCode, c.line);
            EXPECT_EQ(row.crText, c.color);
            sLog += std::string("13.12.2026, 10:00:00 ") + c.log + "\r\n";
        }
        else
            EXPECT_EQ(m_host.m_rows.size(), nRows);
        if (c.nBus)
        {
            EXPECT_EQ(m_wchn.GetStateRec(c.nBus)->m_nInputs, c.nIn);
            EXPECT_EQ(m_wchn.GetStateRec(c.nBus)->m_nOutputs, c.nOut);
        }
    }
    EXPECT_EQ(m_host.m_nShown, static_cast<int>(nRows));
    EXPECT_EQ(m_host.m_rows[0].sOrt, "Raum 1");
    EXPECT_EQ(m_host.m_rows[0].sGruppe, "EG");
    EXPECT_EQ(m_wchn.GetStateRec(1)->m_bOnline, 1);
    EXPECT_EQ(m_wchn.GetStateRec(2)->m_bOnline, 0) << "the answer under another number is not taken";
    EXPECT_EQ(m_host.m_updated, std::vector<int>{1});
    EXPECT_EQ(m_wchn.GetLastChg().m_nCode, 0);
    EXPECT_EQ(m_wchn.GetLastChg().m_nSubCode, 1);
    EXPECT_EQ(LogText(), sLog);
}

// With Opt_LogAll on, the internal traffic shows too; "PONG" never, an I/O change always.
TEST_F(WchnLineTest, OptLogAllShowsTheInternalTraffic)
{
    struct
    {
        const char* line;
        int nFlags;
        bool bLogAll;
        bool bShown;
    } const cases[] = {
        {"[3] io 1", CWchnMngr::eLineSent, false, false},
        {"[3] io 1", CWchnMngr::eLineSent, true, true},
        {"OK", CWchnMngr::eLineAwaited, false, false},
        {"OK", CWchnMngr::eLineAwaited, true, true},
        {"Signatur 1234", CWchnMngr::eLineSignature, false, false},
        {"Signatur 1234", CWchnMngr::eLineSignature, true, true},
        {"PONG", CWchnMngr::eLineAwaited, true, false},
        {"ping", CWchnMngr::eLineSent, true, false},
        {"SN 0000001: E001.1=1", CWchnMngr::eLineSent, false, true},
        {"RING BUS NOT CORRECT", CWchnMngr::eLineOther, false, true},
        {"BUILDING UP RING BUS", CWchnMngr::eLineOther, false, false}, // begins with "build"
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.line) + (c.bLogAll ? " with LogAll" : ""));
        m_prop.m_wchn.m_bLogAll = c.bLogAll;
        m_host.m_rows.clear();
        m_wchn.OnLine(c.line, c.nFlags);
        EXPECT_EQ(m_host.m_rows.size(), c.bShown ? 1u : 0u);
    }
}

// A change of an unused row with Wchn_BlockUnusedEAs on: the state follows, nothing is shown,
// logged or printed.
TEST_F(WchnLineTest, UnusedRowsAreBlockedButTracked)
{
    const QString printer = m_work.filePath("lpt1");
    NTest::WriteBytes(printer.toStdString(), "");
    const CEnv lpt("TVX_LPT1", printer.toStdString());
    m_prop.m_wchn.m_bLogFile = TRUE;
    m_prop.m_wchn.m_bLogPrn = TRUE;
    m_prop.m_wchn.m_bBlockUnusedEAs = TRUE;
    ASSERT_EQ(m_wchn.Start(), CWchnMngr::eStartOk);

    m_wchn.OnLine("SN 0000002: E002.3=1", CWchnMngr::eLineOther);
    EXPECT_EQ(m_wchn.GetStateRec(2)->m_nInputs, 0x4u);
    EXPECT_TRUE(m_host.m_rows.empty());
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(NTest::ReadBytes(printer.toStdString()), "");

    m_wchn.OnLine("SN 0000002: E002.2=1", CWchnMngr::eLineOther);
    EXPECT_EQ(m_host.m_rows.size(), 1u);
    EXPECT_NE(LogText(), "");
    EXPECT_NE(NTest::ReadBytes(printer.toStdString()), "");
}

TEST_F(WchnLineTest, PrintedLines)
{
    const QString printer = m_work.filePath("lpt2");
    const CEnv lpt("TVX_LPT2", printer.toStdString());
    m_prop.m_wchn.m_bLogPrn = TRUE;
    m_prop.m_wchn.m_nLogPrnPort = 2;
    m_zntr.SetReq(5, {CZntrMngr::eReqMldrIo, -1, 1, 0, 0, 1});

    // No printer there: nothing printed, nothing asked.
    m_wchn.OnLine("SN 0000001: E001.1=1", CWchnMngr::eLineOther);
    EXPECT_EQ(m_host.m_rows.size(), 1u);

    struct
    {
        const char* line;
        const char* printed; // behind the printer reset, "\r   " and the time; nullptr: nothing
    } const cases[] = {
        {"SN 0000001: E001.1=1", "Raum 1, 0000001.E1 = ZU (1)    Raum 1              "},
        {"SN 0000001: E001.1=0", "Raum 1, 0000001.E1 = AUF (0)   Raum 1              "},
        {"SN 0000001: A001.2=1", "Raum 1, 0000001.A2 = AN (1)    Raum 1              "},
        {"SN 0000001: A001.2=0", "Raum 1, 0000001.A2 = AUS (0)   Raum 1              "},
        {"I:00000005 O:00000002 [5]", nullptr},
        {"ERROR 5", "ERROR 5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The port device is opened for each line; a file stands in for it, emptied here.
        NTest::WriteBytes(printer.toStdString(), "");
        m_wchn.OnLine(c.line, CWchnMngr::eLineOther);
        EXPECT_EQ(NTest::ReadBytes(printer.toStdString()), c.printed ? std::string("\x1B"
                                                                                   "E\r   13.12.26 10:00:00 ") +
                                                                           c.printed + "\r\n"
                                                                     : std::string());
    }
    NTest::WriteBytes(printer.toStdString(), "");
    m_prop.m_wchn.m_bLogAll = FALSE;
    m_wchn.OnLine("OK", CWchnMngr::eLineAwaited); // not shown: not printed
    EXPECT_EQ(NTest::ReadBytes(printer.toStdString()), "");
}

TEST_F(WchnLineTest, NothingWhileMonitoringIsOffAndTheWindowComesForwardForUnaskedLines)
{
    m_host.m_bOn = false;
    EXPECT_EQ(m_wchn.OnLine("SN 0000001: A001.2=1", CWchnMngr::eLineOther), -1);
    EXPECT_TRUE(m_host.m_rows.empty());
    EXPECT_EQ(m_wchn.GetStateRec(1)->m_nOutputs, 0u);

    m_host.m_bOn = true;
    m_prop.m_wchn.m_bForeground = TRUE;
    m_wchn.OnLine("OK", CWchnMngr::eLineAwaited);
    m_wchn.OnLine("loglevel 0", CWchnMngr::eLineSent);
    EXPECT_EQ(m_host.m_nFront, 0);
    m_wchn.OnLine("PONG", CWchnMngr::eLineOther);
    EXPECT_EQ(m_host.m_nFront, 1);
}

// The serial of an "SN" line reaches the database only as a value.
TEST_F(WchnLineTest, TheUnitsTextIsNoPartOfAStatement)
{
    const std::string before = Stored();
    m_wchn.OnLine("SN 0' OR : E001.1=1", CWchnMngr::eLineOther);
    m_wchn.OnLine("SN 1'; DR: E001.1=1", CWchnMngr::eLineOther);
    ASSERT_EQ(m_host.m_rows.size(), 2u);
    EXPECT_EQ(m_host.m_rows[0].sMeldung, "SN 0' OR : E001.1=1");
    EXPECT_EQ(m_host.m_rows[0].sOrt, "");
    EXPECT_EQ(Stored(), before);
}

// The daily log goes below the program folder into a folder named after the project; a name
// that is not a plain folder name writes no log anywhere.
TEST_F(WchnLineTest, TheLogFolderIsTheProjectsOwn)
{
    m_prop.m_wchn.m_bLogFile = TRUE;
    for (const char* pszName : {"../outside", "a/b", "a\\b", "..", "", "C:evil"})
    {
        SCOPED_TRACE(pszName);
        m_host.m_sProject = pszName;
        EXPECT_EQ(m_wchn.Start(), CWchnMngr::eStartNoLog);
        EXPECT_EQ(m_wchn.GetRunState(), CWchnMngr::eStopped);
        m_wchn.Reset();
    }
    EXPECT_FALSE(QDir(m_work.path() + "/../outside").exists());
    EXPECT_EQ(QDir(m_work.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});

    m_host.m_sProject = "TESTPROJ";
    EXPECT_EQ(m_wchn.Start(), CWchnMngr::eStartOk);
    m_wchn.OnLine("ERROR 1", CWchnMngr::eLineOther);
    EXPECT_EQ(LogPath(), m_work.filePath("TESTPROJ/log/Dp261213.log").toStdString());
    EXPECT_EQ(LogText(), "13.12.2026, 10:00:00 ERROR 1\r\n");
}

// Through the engine: the lines it writes come with flag 16, an I/O answer reaches the module of
// its request.
TEST_F(WchnLineTest, TheEngineHandsOverEveryLine)
{
    m_prop.m_wchn.m_bLogAll = TRUE;
    ASSERT_TRUE(m_prot.SendCmd(0));
    Receive("PONG");
    ASSERT_EQ(m_prot.GetLinkUp(), 1);
    m_host.m_rows.clear();

    const int n = m_zntr.ReadMldrIo(1, false);
    m_prot.Pump();
    ASSERT_FALSE(m_host.m_rows.empty());
    CString sSent;
    sSent.Format("[%d] io 1", n);
    EXPECT_EQ(m_host.m_rows[0].sMeldung, sSent);

    CString sAnswer;
    sAnswer.Format("I:00000001 O:00000002 [%d]", n);
    Receive(sAnswer.Str());
    EXPECT_EQ(m_wchn.GetStateRec(1)->m_nInputs, 0x1u);
    EXPECT_EQ(m_wchn.GetStateRec(1)->m_nOutputs, 0x2u);
    EXPECT_EQ(m_wchn.GetStateRec(1)->m_bOnline, 1);

    // The same answer again: its request has been answered, the unit's words are not taken.
    Receive("I:00000000 O:00000000 [" + std::to_string(n) + "]");
    EXPECT_EQ(m_zntr.GetReq(n).nNumber, -2);
    EXPECT_EQ(m_wchn.GetStateRec(1)->m_nOutputs, 0x2u);
    EXPECT_EQ(m_host.m_rows.back().sMeldung, "I:00000000 O:00000000 [" + std::to_string(n) + "]");
}
