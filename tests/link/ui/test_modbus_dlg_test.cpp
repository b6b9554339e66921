// The MODBUS-RTU test window against libmodbus as the slave on a pseudo-terminal: registers read,
// a register and a coil written and checked on the slave's side, an exception reply, replies
// made by hand (echo, wrong CRC, wrong slave, cut short, none), the range checks, the line
// back in the PC protocol however the window ends, replies at the line's speed, and replies of
// the slave to another question than the one asked.
#include "link/ui/test_modbus_dlg.h"
#include "tests/link/bytes_fixture.h"
#include "tests/link/ui/line_fixture.h"
#include "tests/link/ui/modbus_slave.h"
#include "tests/link/ui/paced_line.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/serial/pty.h"
#include "tests/support/ui/dialog_driver.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>

namespace
{
constexpr int SLAVE = 7;

class ModbusWindow : public NTest::LineWindowTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.IsOk());
        m_pty.BindToPort(1);
        NTest::LineWindowTest::SetUp();
        m_card.m_prot.m_nModbusSA = SLAVE;
    }
    void StartSlave(int nSlave = SLAVE)
    {
        m_slave = std::make_unique<NTest::CModbusSlave>(m_pty.MasterFd(), nSlave);
    }
    void TearDown() override
    {
        m_slave.reset();
        NTest::LineWindowTest::TearDown();
    }
    // Waits until the window has switched the line to MODBUS.
    void WaitForModbus(QWidget* w)
    {
        ASSERT_TRUE(NTest::PumpUntil([&] { return NTest::IsEnabled(w, CTestModbusDlg::IDC_READ_INPUT); }, 5000));
        EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_MODBUS);
    }
    // Two registers from register 16.
    static void TwoFrom16(QWidget* w)
    {
        NTest::TypeInto(w, CTestModbusDlg::IDC_START_REG, "16");
        NTest::TypeInto(w, CTestModbusDlg::IDC_COUNT, "2");
    }
    bool WaitText(QWidget* w, int nId)
    {
        return NTest::PumpUntil([&] { return !NTest::TextOf(w, nId).isEmpty(); }, 5000);
    }
    // The request the window wrote, once all 8 bytes are there.
    std::string TakeRequest()
    {
        std::string req;
        NTest::PumpUntil([&] {
            req += m_pty.ReadAvailable();
            return req.size() >= 8;
        });
        return req;
    }
    // Answers to writes the window has taken (8 bytes each).
    int WriteAnswers() const
    {
        return static_cast<int>(
            std::count(m_frame.m_texts.begin(), m_frame.m_texts.end(), std::string("MODBUS: 8 bytes received...")));
    }
    std::string LastStatus() const
    {
        return m_frame.m_texts.empty() ? std::string() : m_frame.m_texts.back();
    }

    NTest::CPty m_pty;
    std::unique_ptr<NTest::CModbusSlave> m_slave;
};

QString Registers(int nFirst, std::initializer_list<int> values)
{
    QString s;
    for (int v : values)
        s += QString::asprintf("%03d: %04Xh\r\n", nFirst++, v);
    return s;
}

TEST_F(ModbusWindow, ReadsHoldingAndInputRegistersOfTheSlave)
{
    StartSlave();
    for (int i = 0; i < 30; ++i)
    {
        m_slave->SetHolding(i, static_cast<std::uint16_t>(0x1000 + i));
        m_slave->SetInput(i, static_cast<std::uint16_t>(0xA000 + i));
    }
    m_slave->SetHolding(5, 0xFFFF);
    NTest::CMsgBoxAnswerer boxes({IDNO}); // the unit answered: closing asks
    CTestModbusDlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        // The first ticks still run the PC protocol, the read buttons wait.
        EXPECT_FALSE(NTest::IsEnabled(w, CTestModbusDlg::IDC_READ_HOLDING));
        EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_SLAVE), "7");
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_START_REG), "1");
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_COUNT), "20");
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_INTERVAL), "500");
        WaitForModbus(w);

        NTest::TypeInto(w, CTestModbusDlg::IDC_START_REG, "4");
        NTest::TypeInto(w, CTestModbusDlg::IDC_COUNT, "3");
        NTest::ClickButton(w, CTestModbusDlg::IDC_READ_HOLDING);
        ASSERT_TRUE(WaitText(w, CTestModbusDlg::IDC_OUTPUT_REGS));
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_OUTPUT_REGS), Registers(4, {0x1004, 0xFFFF, 0x1006}));
        EXPECT_EQ(LastStatus(), "MODBUS: 11 bytes received...");
        EXPECT_EQ(m_frame.m_icons.back(), 202);

        NTest::TypeInto(w, CTestModbusDlg::IDC_START_REG, "0");
        NTest::TypeInto(w, CTestModbusDlg::IDC_COUNT, "125");
        NTest::ClickButton(w, CTestModbusDlg::IDC_READ_INPUT);
        ASSERT_TRUE(WaitText(w, CTestModbusDlg::IDC_INPUT_REGS));
        const QString inputs = NTest::TextOf(w, CTestModbusDlg::IDC_INPUT_REGS);
        EXPECT_EQ(inputs.count("\r\n"), 125);
        EXPECT_TRUE(inputs.startsWith("000: A000h\r\n001: A001h\r\n")) << inputs.toStdString();
        EXPECT_TRUE(inputs.endsWith("124: 0000h\r\n")) << inputs.toStdString();
        EXPECT_EQ(LastStatus(), "MODBUS: 255 bytes received...");
        // Holding registers stay as they were read.
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_OUTPUT_REGS), Registers(4, {0x1004, 0xFFFF, 0x1006}));
        NTest::SavePicture(w, "modbus_test_window");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_slave->Replies(), 2);
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, "PC-Protokoll aktivieren");
}

TEST_F(ModbusWindow, WritesARegisterAndACoilThatTheSlaveTakes)
{
    StartSlave();
    NTest::CMsgBoxAnswerer boxes({IDOK, IDNO});
    CTestModbusDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        NTest::DriveNextModal("MODBUS: Ausgänge setzen", [](QWidget* d) {
            EXPECT_EQ(NTest::TextOf(d, CModbusSetOutDlg::IDC_REGISTER), "1");
            EXPECT_TRUE(NTest::IsChecked(d, CModbusSetOutDlg::IDC_COIL));
            NTest::TypeInto(d, CModbusSetOutDlg::IDC_REGISTER, "12");
            NTest::TypeInto(d, CModbusSetOutDlg::IDC_VALUE, "4660");
            NTest::ClickButton(d, CModbusSetOutDlg::IDC_REGISTER16);
            NTest::SavePicture(d, "modbus_set_outputs");
            NTest::ClickButton(d, IDOK);
        });
        NTest::ClickButton(w, CTestModbusDlg::IDC_WRITE);
        ASSERT_TRUE(NTest::PumpUntil([&] { return m_slave->Holding(12) == 4660 && WriteAnswers() == 1; }));

        // A coil: 1 switches it on (sent as FF00h), 0 off; 2 is refused in the dialog.
        NTest::DriveNextModal("MODBUS: Ausgänge setzen", [](QWidget* d) {
            EXPECT_EQ(NTest::TextOf(d, CModbusSetOutDlg::IDC_REGISTER), "12"); // kept from the last use
            NTest::TypeInto(d, CModbusSetOutDlg::IDC_REGISTER, "3");
            NTest::TypeInto(d, CModbusSetOutDlg::IDC_VALUE, "1");
            NTest::ClickButton(d, CModbusSetOutDlg::IDC_COIL);
            NTest::ClickButton(d, IDOK);
        });
        NTest::ClickButton(w, CTestModbusDlg::IDC_WRITE);
        ASSERT_TRUE(NTest::PumpUntil([&] { return m_slave->Coil(3) == 1 && WriteAnswers() == 2; }));

        NTest::DriveNextModal("MODBUS: Ausgänge setzen", [&](QWidget* d) {
            NTest::TypeInto(d, CModbusSetOutDlg::IDC_VALUE, "2");
            NTest::ClickButton(d, IDOK);
            EXPECT_EQ(boxes.Count(), 1);
            EXPECT_TRUE(d->isVisible());
            NTest::ClickButton(d, IDCANCEL);
        });
        NTest::ClickButton(w, CTestModbusDlg::IDC_WRITE);
        NTest::PumpFor(300);
        EXPECT_EQ(m_slave->Replies(), 2); // "Abbrechen" sends nothing
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_INPUT_REGS), "");
        NTest::ClickButton(w, IDOK);
    });
    ASSERT_EQ(boxes.Count(), 2); // and the question at the close
    EXPECT_EQ(boxes.Boxes()[0].text, "Ein Einzel-Bit wird mit dem Wert 0 (aus) oder 1 (ein) gesetzt.");
}

TEST_F(ModbusWindow, ExceptionReplyOfTheSlaveIsReported)
{
    StartSlave();
    NTest::CMsgBoxAnswerer boxes({IDOK, IDNO});
    CTestModbusDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        NTest::TypeInto(w, CTestModbusDlg::IDC_START_REG, "190");
        NTest::TypeInto(w, CTestModbusDlg::IDC_COUNT, "20"); // beyond the slave's 200 input registers
        NTest::ClickButton(w, CTestModbusDlg::IDC_READ_INPUT);
        ASSERT_TRUE(NTest::PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_INPUT_REGS), "");
        NTest::ClickButton(w, IDOK);
    });
    ASSERT_EQ(boxes.Count(), 2); // and the question at the close: the unit answered, if with a refusal
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Die Zentrale hat die MODBUS-Funktion 4 mit dem Fehlercode 2 abgelehnt (unzulässige Datenadresse) !");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Warnung");
    EXPECT_EQ(LastStatus(), "MODBUS: 5 bytes received...");
    EXPECT_NE(CommLog().find("QMT: 07 84 02 "), std::string::npos) << CommLog();
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
}

// Replies made by hand on the other side of the line.
TEST_F(ModbusWindow, RepliesAreCheckedForEchoCrcSlaveAndLength)
{
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    CTestModbusDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        TwoFrom16(w);
        const std::string good = NTest::WithModbusCrc(std::string("\x07\x03\x04\x10\x10\x00\x2A", 7));
        struct
        {
            std::string reply; // after the request, "echo" puts the request in front
            bool bEcho;
            const char* pszBox; // nullptr: no box
        } const cases[] = {
            {good, true, nullptr},
            {good.substr(0, 8) + "\x55", false, "Die Antwort der Zentrale hat eine falsche Prüfsumme (CRC) !"},
            {NTest::WithModbusCrc(std::string("\x08\x03\x04\x10\x10\x00\x2A", 7)), false,
             "Es wurde die Slaveadresse 8 anstelle von 7 empfangen !"},
            {good.substr(0, 6), false, "Die Antwort der Zentrale hat nicht die erwartete Länge (6 Bytes) !"},
            {"", false, "Die Zentrale antwortet nicht !\n\nSind die Registeradressen korrekt ?"},
        };
        int nBoxes = 0;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(NTest::Hex(c.reply));
            NTest::ClickButton(w, CTestModbusDlg::IDC_READ_HOLDING);
            const std::string req = TakeRequest();
            EXPECT_EQ(req, NTest::WithModbusCrc(std::string("\x07\x03\x00\x10\x00\x02", 6)));
            m_pty.Send((c.bEcho ? req : std::string()) + c.reply);
            if (c.pszBox)
            {
                ASSERT_TRUE(NTest::PumpUntil([&] { return boxes.Count() == nBoxes + 1; }));
                EXPECT_EQ(boxes.Last().text, c.pszBox);
                ++nBoxes;
                EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_OUTPUT_REGS), "");
            }
            else
            {
                ASSERT_TRUE(WaitText(w, CTestModbusDlg::IDC_OUTPUT_REGS));
                EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_OUTPUT_REGS), Registers(16, {0x1010, 0x002A}));
                EXPECT_EQ(LastStatus(), "MODBUS: 9 bytes received..."); // the echo not counted
            }
        }
        boxes.Answer({IDNO}); // the unit answered in MODBUS: closing asks
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(boxes.Count(), 5);
}

TEST_F(ModbusWindow, ValuesOutOfRangeAreRefusedAndNothingIsSent)
{
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    CTestModbusDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        struct
        {
            int nId;
            const char* pszText;
            const char* pszBox;
        } const cases[] = {
            {CTestModbusDlg::IDC_SLAVE, "256", "Geben Sie eine ganze Zahl zwischen 1 und 247 ein."},
            {CTestModbusDlg::IDC_SLAVE, "0", "Geben Sie eine ganze Zahl zwischen 1 und 247 ein."},
            {CTestModbusDlg::IDC_START_REG, "65536", "Geben Sie eine ganze Zahl zwischen 0 und 65535 ein."},
            {CTestModbusDlg::IDC_COUNT, "126", "Geben Sie eine ganze Zahl zwischen 1 und 125 ein."},
            {CTestModbusDlg::IDC_INTERVAL, "99", "Geben Sie eine ganze Zahl zwischen 100 und 10000 ein."},
            {CTestModbusDlg::IDC_INTERVAL, "10001", "Geben Sie eine ganze Zahl zwischen 100 und 10000 ein."},
            {CTestModbusDlg::IDC_START_REG, "65530", "Ab Register 65530 können höchstens 6 Register gelesen werden."},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.pszText);
            const QString old = NTest::TextOf(w, c.nId);
            NTest::TypeInto(w, c.nId, c.pszText);
            NTest::ClickButton(w, CTestModbusDlg::IDC_READ_INPUT);
            ASSERT_GT(boxes.Count(), 0);
            EXPECT_EQ(boxes.Last().text, c.pszBox);
            NTest::TypeInto(w, c.nId, old);
        }
        NTest::TypeInto(w, CTestModbusDlg::IDC_INTERVAL, "100");
        NTest::TypeInto(w, CTestModbusDlg::IDC_SLAVE, "247");
        const int nBoxes = boxes.Count();
        NTest::ClickButton(w, CTestModbusDlg::IDC_POLL_TWO); // the second unit would be 248
        EXPECT_EQ(boxes.Count(), nBoxes + 1);
        EXPECT_EQ(boxes.Last().text, "Die zweite Zentrale hätte die Slaveadresse 248; erlaubt sind 1 bis 247.");
        NTest::PumpFor(200);
        EXPECT_EQ(m_pty.ReadAvailable(), "");
        NTest::PressEscape(w);
    });
    EXPECT_EQ(boxes.Count(), 8);
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC); // Escape too
}

TEST_F(ModbusWindow, PollingOneUnitReadsInputsThenHoldingRegisters)
{
    StartSlave();
    m_slave->SetInput(1, 0x0101);
    m_slave->SetHolding(1, 0x0202);
    NTest::CMsgBoxAnswerer boxes({IDNO}); // the unit answered: closing asks
    CTestModbusDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        NTest::TypeInto(w, CTestModbusDlg::IDC_COUNT, "1");
        NTest::TypeInto(w, CTestModbusDlg::IDC_INTERVAL, "100");
        NTest::ClickButton(w, CTestModbusDlg::IDC_POLL_ONE);
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_POLL_ONE), "Stop");
        EXPECT_FALSE(NTest::IsEnabled(w, CTestModbusDlg::IDC_POLL_TWO));
        // Each read empties its text until its answer is there: both show their register in turn.
        bool bInputs = false;
        bool bOutputs = false;
        ASSERT_TRUE(NTest::PumpUntil(
            [&] {
                bInputs |= NTest::TextOf(w, CTestModbusDlg::IDC_INPUT_REGS) == Registers(1, {0x0101});
                bOutputs |= NTest::TextOf(w, CTestModbusDlg::IDC_OUTPUT_REGS) == Registers(1, {0x0202});
                return bInputs && bOutputs && m_slave->Replies() >= 4;
            },
            8000));
        EXPECT_GE(m_slave->Replies(), 2);
        NTest::ClickButton(w, CTestModbusDlg::IDC_POLL_ONE);
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_POLL_ONE), "Eine Zentrale");
        EXPECT_TRUE(NTest::IsEnabled(w, CTestModbusDlg::IDC_POLL_TWO));
        NTest::PumpFor(400);
        const int nReplies = m_slave->Replies();
        NTest::PumpFor(400);
        EXPECT_EQ(m_slave->Replies(), nReplies);
        NTest::ClickButton(w, IDOK);
    });
}

TEST_F(ModbusWindow, SwitchToThePcProtocolEndsTheWindowOnTheLineBack)
{
    StartSlave();
    m_card.m_prot.m_nModbusRO = 10;
    NTest::CMsgBoxAnswerer boxes({IDYES});
    CTestModbusDlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        NTest::ClickButton(w, CTestModbusDlg::IDC_TO_PC);
        ASSERT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }));
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, "PC-Protokoll aktivieren");
    EXPECT_EQ(boxes.Last().text, "Die Umschaltung auf das PC-Protokoll wird durch den Schreibzugriff auf "
                                 "Ausgangs-Register 50011 eingeleitet.\r\rMöchten Sie wirklich das MODBUS-Protokoll "
                                 "auf der TVX-Zentrale beenden ?");
    EXPECT_EQ(m_slave->Holding(50011), 1);
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
}

// Nobody answers the switch (another unit's address): the window says so and stays in MODBUS;
// the unit never answered in MODBUS here, so closing asks nothing.
TEST_F(ModbusWindow, SwitchWithoutAnswerKeepsTheWindowInModbus)
{
    StartSlave(SLAVE + 1); // another unit: nobody answers slave 7
    NTest::CMsgBoxAnswerer boxes({IDNO, IDYES, IDOK});
    CTestModbusDlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        NTest::ClickButton(w, CTestModbusDlg::IDC_TO_PC); // No: nothing happens
        NTest::PumpFor(300);
        EXPECT_EQ(m_pty.ReadAvailable(), "");
        NTest::ClickButton(w, CTestModbusDlg::IDC_TO_PC);
        ASSERT_TRUE(NTest::PumpUntil([&] { return boxes.Count() == 3; }));
        NTest::PumpFor(300);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_MODBUS);
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Last().text, "Die Zentrale hat die Umschaltung auf das PC-Protokoll nicht bestätigt !\n\nAuf die "
                                 "Anfrage kam keine Antwort.\n\nDas Fenster bleibt geöffnet und spricht weiter das "
                                 "MODBUS-Protokoll.");
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
}

} // namespace

namespace
{

// Two units (addresses A and A + 1) answered by hand: inputs and holding registers of each in turn.
TEST_F(ModbusWindow, PollingTwoUnitsAsksBothAddressesInTurn)
{
    NTest::CMsgBoxAnswerer boxes({IDNO}); // the unit answered: closing asks
    CTestModbusDlg dlg;
    std::vector<std::pair<int, int>> asked; // slave, function
    NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        NTest::TypeInto(w, CTestModbusDlg::IDC_SLAVE, "9");
        NTest::TypeInto(w, CTestModbusDlg::IDC_COUNT, "1");
        NTest::TypeInto(w, CTestModbusDlg::IDC_INTERVAL, "100");
        NTest::ClickButton(w, CTestModbusDlg::IDC_POLL_TWO);
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_POLL_TWO), "Stop");
        EXPECT_FALSE(NTest::IsEnabled(w, CTestModbusDlg::IDC_POLL_ONE));
        for (int i = 0; i < 5; ++i)
        {
            const std::string req = TakeRequest();
            ASSERT_EQ(req.size(), 8u);
            const int nSlave = static_cast<unsigned char>(req[0]);
            const int nFunc = req[1];
            asked.emplace_back(nSlave, nFunc);
            std::string reply{static_cast<char>(nSlave), static_cast<char>(nFunc), 2, static_cast<char>(nSlave),
                              static_cast<char>(nFunc)};
            m_pty.Send(NTest::WithModbusCrc(reply));
            const int nId = nFunc == 4 ? CTestModbusDlg::IDC_INPUT_REGS : CTestModbusDlg::IDC_OUTPUT_REGS;
            ASSERT_TRUE(NTest::PumpUntil(
                [&] { return NTest::TextOf(w, nId) == QString::asprintf("001: %02X%02Xh\r\n", nSlave, nFunc); }));
        }
        NTest::ClickButton(w, CTestModbusDlg::IDC_POLL_TWO);
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_POLL_TWO), "Zwei Zentralen");
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_SLAVE), "7"); // the settings' address again
        EXPECT_TRUE(NTest::IsEnabled(w, CTestModbusDlg::IDC_POLL_ONE));
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{9, 4}, {9, 3}, {10, 4}, {10, 3}, {9, 4}}));
}

} // namespace

namespace
{

// Replies at the line's own speed (at 9600 baud 255 bytes take a quarter of a second) arrive
// over many reads while both timers run: each is taken whole, once it has its length.
TEST_F(ModbusWindow, RepliesAtLineSpeedAreTakenWhole)
{
    NTest::CPacedLine line(m_pty.MasterFd(), 9600);
    NTest::CModbusSlave slave(line.SlaveFd(), SLAVE);
    for (int i = 0; i < 125; ++i)
    {
        slave.SetInput(i, static_cast<std::uint16_t>(0xA000 + i));
        slave.SetHolding(i, static_cast<std::uint16_t>(0x1000 + i));
    }
    NTest::CMsgBoxAnswerer boxes({IDNO}); // the unit answered: closing asks
    CTestModbusDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        NTest::TypeInto(w, CTestModbusDlg::IDC_START_REG, "0");
        NTest::TypeInto(w, CTestModbusDlg::IDC_COUNT, "125");
        NTest::TypeInto(w, CTestModbusDlg::IDC_INTERVAL, "100");
        NTest::ClickButton(w, CTestModbusDlg::IDC_POLL_ONE);
        ASSERT_TRUE(NTest::PumpUntil([&] { return slave.Replies() >= 6; }, 20000));
        NTest::ClickButton(w, CTestModbusDlg::IDC_POLL_ONE);
        NTest::PumpFor(600); // the last reply comes in
        const QString inputs = NTest::TextOf(w, CTestModbusDlg::IDC_INPUT_REGS);
        const QString holding = NTest::TextOf(w, CTestModbusDlg::IDC_OUTPUT_REGS);
        EXPECT_EQ(inputs.count("\r\n"), 125);
        EXPECT_TRUE(inputs.startsWith("000: A000h\r\n") && inputs.endsWith("124: A07Ch\r\n")) << inputs.toStdString();
        EXPECT_EQ(holding.count("\r\n"), 125);
        EXPECT_TRUE(holding.endsWith("124: 107Ch\r\n")) << holding.toStdString();
        NTest::ClickButton(w, IDOK);
    });
    // Every reply was taken at its full length (a box would have failed the test).
    int nReplies = 0;
    for (const std::string& s : m_frame.m_texts)
        if (s.find("bytes received") != std::string::npos)
        {
            EXPECT_EQ(s, "MODBUS: 255 bytes received...");
            ++nReplies;
        }
    EXPECT_GE(nReplies, 6);
}

// The slave answers another question than the one asked, with a sound CRC: one register fewer,
// or an exception of another function. Neither is shown as the answer.
TEST_F(ModbusWindow, ReplyToAnotherQuestionIsNotTakenAsTheAnswer)
{
    std::atomic<int> nCase{0}; // read by the line's thread
    NTest::CPacedLine line(m_pty.MasterFd(), 9600, [&nCase](const std::string& req) {
        std::string r = req.substr(0, 6);
        if (nCase == 0)
            r[5] = static_cast<char>(r[5] - 1); // one register fewer
        else
        {
            r[1] = 4; // input registers beyond the slave's: an exception of function 4
            r[2] = 0x7F;
        }
        return NTest::WithModbusCrc(r);
    });
    NTest::CModbusSlave slave(line.SlaveFd(), SLAVE);
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    CTestModbusDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        TwoFrom16(w);
        NTest::ClickButton(w, CTestModbusDlg::IDC_READ_HOLDING);
        ASSERT_TRUE(NTest::PumpUntil([&] { return boxes.Count() == 1; }, 5000));
        EXPECT_EQ(boxes.Last().text, "Die Zentrale hat 1 statt 2 Register gesendet !");
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_OUTPUT_REGS), "");
        nCase = 1;
        NTest::ClickButton(w, CTestModbusDlg::IDC_READ_HOLDING);
        ASSERT_TRUE(NTest::PumpUntil([&] { return boxes.Count() == 2; }, 5000));
        EXPECT_EQ(boxes.Last().text, "Die empfangene MODBUS-Funktion 4 wird nicht ausgewertet !");
        EXPECT_EQ(NTest::TextOf(w, CTestModbusDlg::IDC_OUTPUT_REGS), "");
        boxes.Answer({IDNO}); // the unit answered in MODBUS: closing asks
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(slave.Replies(), 2);
    EXPECT_EQ(boxes.Count(), 3);
}

} // namespace

namespace
{

// How the unit that has answered a read in MODBUS meets the switch to the PC protocol: it refuses
// the write, its reply is damaged, or it is gone.
struct CModbusSwitchFault
{
    const char* name;
    std::string reply; // to the switch request
    const char* pszWhy;
};

void PrintTo(const CModbusSwitchFault& c, std::ostream* os)
{
    *os << c.name;
}

class ModbusSwitch : public ModbusWindow, public ::testing::WithParamInterface<CModbusSwitchFault>
{
};

// The request that asks slave 7 to switch: register 50001 written with 1.
const std::string c_switchRequest = NTest::WithModbusCrc(std::string("\x07\x06\xC3\x51\x00\x01", 6));

} // namespace

// The unit does not confirm the switch: the window stays open in MODBUS and says so; closing it
// asks, and "Nein" leaves the unit in MODBUS, the user log saying so. The line carries the read,
// the switch and nothing else.
TEST_P(ModbusSwitch, NotConfirmedKeepsTheWindowInModbus)
{
    const CModbusSwitchFault& c = GetParam();
    NTest::CMsgBoxAnswerer boxes({IDYES, IDOK, IDNO});
    CTestModbusDlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        TwoFrom16(w);
        NTest::ClickButton(w, CTestModbusDlg::IDC_READ_HOLDING);
        EXPECT_EQ(TakeRequest(), NTest::WithModbusCrc(std::string("\x07\x03\x00\x10\x00\x02", 6)));
        m_pty.Send(NTest::WithModbusCrc(std::string("\x07\x03\x04\x10\x10\x00\x2A", 7)));
        ASSERT_TRUE(WaitText(w, CTestModbusDlg::IDC_OUTPUT_REGS));
        NTest::ClickButton(w, CTestModbusDlg::IDC_TO_PC);
        EXPECT_EQ(TakeRequest(), c_switchRequest);
        m_pty.Send(c.reply);
        ASSERT_TRUE(NTest::PumpUntil([&] { return boxes.Count() == 2; }));
        EXPECT_EQ(boxes.Last().text,
                  CString("Die Zentrale hat die Umschaltung auf das PC-Protokoll nicht bestätigt !\n\n") + c.pszWhy +
                      "\n\nSie hat zuletzt im MODBUS-Protokoll geantwortet. Das Fenster bleibt "
                      "geöffnet und spricht weiter das MODBUS-Protokoll.");
        NTest::PumpFor(300);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_MODBUS);
        NTest::ClickButton(w, IDOK);
        ASSERT_EQ(boxes.Count(), 3);
        EXPECT_EQ(boxes.Last().caption, "PC-Protokoll aktivieren");
        EXPECT_EQ(boxes.Last().flags & 0xF, MB_YESNOCANCEL);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
    NTest::PumpFor(300);
    EXPECT_EQ(m_pty.ReadAvailable(), "") << "no line after the switch";
    EXPECT_NE(UserLog().find("die Zentrale bleibt im MODBUS-Protokoll"), std::string::npos) << UserLog();
}

INSTANTIATE_TEST_SUITE_P(Unit, ModbusSwitch,
                         ::testing::Values(
                             CModbusSwitchFault{
                                 "Refused", NTest::WithModbusCrc(std::string("\x07\x86\x02", 3)),
                                 "Die Zentrale hat die MODBUS-Funktion 6 mit dem Fehlercode 2 abgelehnt (unzulässige "
                                 "Datenadresse) !"},
                             CModbusSwitchFault{"WrongCrc", c_switchRequest.substr(0, 7) + "\x55",
                                                "Die Antwort der Zentrale hat eine falsche Prüfsumme (CRC) !"},
                             CModbusSwitchFault{"Gone", "", "Auf die Anfrage kam keine Antwort."}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing while the unit speaks MODBUS: "Abbrechen" keeps the window, "Ja" writes the switch
// register and the window ends once the unit has taken it; Escape asks as "&Beenden" does.
TEST_F(ModbusWindow, ClosingWhileTheUnitSpeaksModbusOffersTheSwitch)
{
    StartSlave();
    NTest::CMsgBoxAnswerer boxes({IDCANCEL, IDYES});
    CTestModbusDlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        TwoFrom16(w);
        NTest::ClickButton(w, CTestModbusDlg::IDC_READ_HOLDING);
        ASSERT_TRUE(WaitText(w, CTestModbusDlg::IDC_OUTPUT_REGS));
        NTest::ClickButton(w, IDOK);
        EXPECT_EQ(boxes.Count(), 1);
        NTest::PumpFor(300);
        EXPECT_TRUE(w->isVisible());
        NTest::PressEscape(w);
        EXPECT_EQ(boxes.Count(), 2);
        ASSERT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_slave->Holding(50001), 1);
    EXPECT_EQ(m_slave->Replies(), 2);
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
    EXPECT_EQ(UserLog().find("bleibt im MODBUS-Protokoll"), std::string::npos);
}

// The unit starts again while the window runs MODBUS: its banner comes in the PC protocol. The
// window says so, and closes without asking.
TEST_F(ModbusWindow, RestartOfTheUnitIsToldAndNeedsNoSwitch)
{
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDYES);
    CTestModbusDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        WaitForModbus(w);
        TwoFrom16(w);
        NTest::ClickButton(w, CTestModbusDlg::IDC_READ_HOLDING);
        TakeRequest();
        m_pty.Send(NTest::WithModbusCrc(std::string("\x07\x03\x04\x10\x10\x00\x2A", 7)));
        ASSERT_TRUE(WaitText(w, CTestModbusDlg::IDC_OUTPUT_REGS));
        m_pty.Send("QMT/S ZENTRALE VERSION 5.0.39\r\n");
        ASSERT_TRUE(NTest::PumpUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Last().text, "Die Zentrale ist neu gestartet und spricht wieder das PC-Protokoll; das "
                                     "MODBUS-Protokoll gilt für sie nicht mehr.");
        NTest::ClickButton(w, IDOK);
        EXPECT_EQ(boxes.Count(), 1) << "no question";
    });
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
    EXPECT_NE(UserLog().find("Neustart der Zentraleneinheit !!!"), std::string::npos);
}
