// The 3964R test window against a partner that plays the central unit's side of 3964R and RK512
// on a pseudo-terminal: fetch and send telegrams byte for byte, DLE doubling, follow-up
// telegrams above 64 words, the partner's error number, a wrong block check, the automatic test
// and the switch back to the PC protocol.
#include "link/ui/test_r3964_dlg.h"
#include "tests/link/ui/line_fixture.h"
#include "tests/link/ui/partner_3964r.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/serial/pty.h"
#include "tests/support/ui/dialog_driver.h"

#include <functional>
#include <ostream>

namespace
{

class R3964Window : public NTest::LineWindowTest
{
  protected:
    void SetUp() override
    {
        // The pseudo-terminal must be open and bound to port 1 before the base set-up runs, so the
        // partner and the window share one line.
        ASSERT_TRUE(m_pty.IsOk());
        m_pty.BindToPort(1);
        NTest::LineWindowTest::SetUp();
        // The window takes this as its default data block: the first test expects "20" in its
        // field and 14h (20) in every fetch header.
        m_card.m_prot.m_nSpsDB = 20;
    }
    // Lets the partner answer until it has ended nExchanges more exchanges.
    bool Exchange(int nExchanges = 1)
    {
        // Counts only the Steps that report an ended exchange; an exchange still under way does
        // not count, and after 8000 ms without reaching the count the wait fails.
        int nDone = 0;
        return NTest::PumpUntil(
            [&] {
                if (m_partner.Step())
                    ++nDone;
                return nDone >= nExchanges;
            },
            8000);
    }
    // The window has read the answer of the last exchange.
    bool AnswerRead(QWidget* w)
    {
        // Waits for the answer field to fill; a new fetch empties it first, so this waits for the
        // new answer and not an earlier one.
        return NTest::PumpUntil([&] { return !NTest::TextOf(w, CTestR3964Dlg::IDC_ANSWER).isEmpty(); });
    }

    NTest::CPty m_pty;
    NTest::C3964Partner m_partner{m_pty};
};

// Expected word list: index in three decimal digits, value in four upper-case hex digits with "h",
// CR LF after each; Words(0, {0x1234}) gives "000: 1234h\r\n".
QString Words(int nFirst, std::initializer_list<int> values)
{
    QString s;
    for (int v : values)
        s += QString::asprintf("%03d: %04Xh\r\n", nFirst++, v);
    return s;
}

// Each int keeps only its low byte as a char, so 0xFF becomes the byte FFh.
std::string Bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int x : v)
        s += static_cast<char>(x);
    return s;
}

// Appends the XOR of all bytes as the block check; {0x10, 0x03} gets 13h, and an empty string gets
// 00h.
std::string WithBcc(std::string t)
{
    char bcc = 0;
    for (char c : t)
        bcc = static_cast<char>(bcc ^ c);
    return t + bcc;
}

TEST_F(R3964Window, FetchTelegramAndAnswerByteForByte)
{
    // Data words 5 to 7; 1010h has a DLE in both bytes, so the answer must double both.
    m_partner.m_words[5] = 0x1234;
    m_partner.m_words[6] = 0x1010;
    m_partner.m_words[7] = 0x0003;
    NTest::CMsgBoxAnswerer boxes({IDNO}); // the unit answered: closing asks
    CTestR3964Dlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_3964R);
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_DB), "20");
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_COUNT), "10");
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_ERRORS), "keine Fehler!");
        NTest::TypeInto(w, CTestR3964Dlg::IDC_DW, "5");
        NTest::TypeInto(w, CTestR3964Dlg::IDC_COUNT, "3");
        NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
        // The header follows the typed fields: data block 14h (20), data word 05h, count 0003h,
        // then DLE ETX and the block check over everything before it.
        const std::string telegram =
            WithBcc(Bytes({0x00, 0x00, 0x45, 0x44, 0x14, 0x05, 0x00, 0x03, 0x00, 0x00, 0x10, 0x03}));
        // The telegram is shown in hex as soon as the fetch is clicked, before any exchange.
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_TELEGRAM).toStdString(), NTest::Hex(telegram));
        ASSERT_TRUE(Exchange());
        // Exactly one telegram went out, byte for byte as shown, with nothing repeated.
        ASSERT_EQ(m_partner.m_raw.size(), 1u);
        EXPECT_EQ(m_partner.m_raw[0], telegram);
        ASSERT_TRUE(AnswerRead(w));
        // The answer as it came: the data word 1010h with both DLEs doubled.
        const std::string answer =
            WithBcc(Bytes({0, 0, 0, 0, 0x12, 0x34, 0x10, 0x10, 0x10, 0x10, 0x00, 0x03, 0x10, 0x03}));
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_ANSWER).toStdString(), NTest::Hex(answer));
        // Words are numbered from 000, not from the data word 5 that was typed.
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_WORDS), Words(0, {0x1234, 0x1010, 0x0003}));
        // A second fetch shows its own words, numbered from 000 again.
        NTest::TypeInto(w, CTestR3964Dlg::IDC_DW, "6");
        NTest::TypeInto(w, CTestR3964Dlg::IDC_COUNT, "1");
        NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
        // A new fetch empties the previous answer at once.
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_ANSWER), "");
        ASSERT_TRUE(Exchange());
        ASSERT_TRUE(AnswerRead(w));
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_WORDS), Words(0, {0x1010}));
        NTest::SavePicture(w, "r3964_test_window");
        // The closing question is answered "Nein", yet the program's own engine is on the PC
        // protocol afterwards.
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
    // Only one box appeared: the question on closing.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, "PC-Protokoll aktivieren");
}

TEST_F(R3964Window, SendTelegramDoublesEveryDle)
{
    NTest::CMsgBoxAnswerer boxes({IDNO}); // the unit answered: closing asks
    CTestR3964Dlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CTestR3964Dlg::IDC_DB, "16");
        NTest::TypeInto(w, CTestR3964Dlg::IDC_DW, "2");
        NTest::TypeInto(w, CTestR3964Dlg::IDC_COUNT, "2");
        NTest::TypeInto(w, CTestR3964Dlg::IDC_VALUE, "4112"); // 1010h
        NTest::ClickButton(w, CTestR3964Dlg::IDC_SEND);
        // The data block 16 (10h) is doubled as well, and so is each of the four DLEs in the two
        // words 1010h; the ninth 10h before 03h is the DLE of DLE ETX.
        const std::string telegram = WithBcc(Bytes({0x00, 0x00, 0x41, 0x44, 0x10, 0x10, 0x02, 0x00, 0x02, 0xFF, 0xFF,
                                                    0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x03}));
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_TELEGRAM).toStdString(), NTest::Hex(telegram));
        ASSERT_TRUE(Exchange());
        ASSERT_EQ(m_partner.m_raw.size(), 1u);
        EXPECT_EQ(m_partner.m_raw[0], telegram);
        // The partner's data has the doubling undone: each DLE counts once.
        EXPECT_EQ(m_partner.m_data[0], Bytes({0, 0, 0x41, 0x44, 0x10, 0x02, 0, 2, 0xFF, 0xFF, 0x10, 0x10, 0x10, 0x10}));
        ASSERT_TRUE(AnswerRead(w));
        // A send answer carries no words, so the list stays empty.
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_WORDS), "");
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_ERRORS), "keine Fehler!");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(m_partner.m_nBadBcc, 0);
}

TEST_F(R3964Window, PartnerErrorAndWrongBlockCheckAreShown)
{
    NTest::CMsgBoxAnswerer boxes({IDNO}); // the unit answered: closing asks
    CTestR3964Dlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Set while the window is open, so it applies to the next exchange only.
        m_partner.m_byError = 0x0A;
        NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
        ASSERT_TRUE(Exchange());
        ASSERT_TRUE(AnswerRead(w));
        // The partner's error number is shown both in the word list and in the error field.
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_WORDS), "Fehler der Zentrale: 0Ah\r\n");
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_ERRORS), "Partnerfehler 0Ah");
        // An answer whose block check is wrong is not read.
        m_partner.m_byError = 0;
        m_partner.m_bBadBccNext = true;
        NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
        // The partner is stepped by hand until the error text appears, rather than by a count of
        // ended exchanges.
        ASSERT_TRUE(NTest::PumpUntil([&] {
            m_partner.Step();
            return NTest::TextOf(w, CTestR3964Dlg::IDC_ERRORS) == "BCC-Fehler";
        }));
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_WORDS), "");
        // The next fetch is read again.
        NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
        ASSERT_TRUE(Exchange());
        ASSERT_TRUE(AnswerRead(w));
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_ERRORS), "keine Fehler!");
        // Ten lines because the count field still holds its default of 10.
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_WORDS).count("\r\n"), 10);
        // A fetch the partner refuses with NAK: the error, not "keine Fehler!".
        m_partner.m_nNakStx = 1;
        NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
        ASSERT_TRUE(NTest::PumpUntil([&] {
            m_partner.Step();
            return NTest::TextOf(w, CTestR3964Dlg::IDC_ERRORS) == "NAK der Zentrale";
        }));
        // A refused telegram leaves the answer field empty.
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_ANSWER), "");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_NE(CommLog().find("PC : 3964R BCC ERROR"), std::string::npos);
    EXPECT_NE(CommLog().find("PC : 3964R  NAK"), std::string::npos);
    // Three telegrams reached the partner: the first fetch, the one answered with a bad block
    // check, and the fetch that was read again.
    EXPECT_EQ(m_partner.m_data.size(), 3u) << "the refused telegram never went out";
}

TEST_F(R3964Window, FetchAbove64WordsRunsTheFollowUpTelegrams)
{
    // Word i holds 100h + i, so the list can be checked at both ends: 000 gives 0100h and 099
    // gives 0163h.
    for (int i = 0; i < 256; ++i)
        m_partner.m_words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(0x100 + i);
    NTest::CMsgBoxAnswerer boxes({IDNO}); // the unit answered: closing asks
    CTestR3964Dlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CTestR3964Dlg::IDC_COUNT, "100");
        NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
        // 100 words take a first telegram and one follow-up, so two exchanges.
        ASSERT_TRUE(Exchange(2));
        ASSERT_TRUE(NTest::PumpUntil([&] { return NTest::TextOf(w, CTestR3964Dlg::IDC_WORDS).count("\r\n") == 100; }));
        const QString words = NTest::TextOf(w, CTestR3964Dlg::IDC_WORDS);
        EXPECT_TRUE(words.startsWith("000: 0100h\r\n")) << words.toStdString();
        EXPECT_TRUE(words.endsWith("099: 0163h\r\n")) << words.toStdString();
        ASSERT_EQ(m_partner.m_data.size(), 2u);
        EXPECT_EQ(m_partner.m_data[0], Bytes({0, 0, 0x45, 0x44, 20, 0, 0, 100, 0, 0}));
        // A follow-up carries only the four bytes FFh 00h 45h 44h, with no block, word or count.
        EXPECT_EQ(m_partner.m_data[1], Bytes({0xFF, 0, 0x45, 0x44}));
        // The follow-up field shows that telegram with DLE ETX and its block check.
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_NEXT).toStdString(),
                  NTest::Hex(WithBcc(Bytes({0xFF, 0, 0x45, 0x44, 0x10, 0x03}))));
        NTest::ClickButton(w, IDOK);
    });
}

TEST_F(R3964Window, AutomaticTestRunsTheWholeCycle)
{
    NTest::CMsgBoxAnswerer boxes({IDNO}); // the unit answered: closing asks
    CTestR3964Dlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CTestR3964Dlg::IDC_AUTO);
        EXPECT_TRUE(NTest::IsChecked(w, CTestR3964Dlg::IDC_AUTO));
        // While running, the error field shows a count of errors, not "keine Fehler!".
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_ERRORS), "0 Fehler");
        // Error block, 250 words in four fetches, 250 words in four sends, then the error block again.
        ASSERT_TRUE(Exchange(10));
        NTest::ClickButton(w, CTestR3964Dlg::IDC_AUTO);
        EXPECT_FALSE(NTest::IsChecked(w, CTestR3964Dlg::IDC_AUTO));
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_ERRORS), "0 Fehler");
        // Gives the window time after the test has stopped, before it is closed.
        NTest::PumpFor(300);
        NTest::ClickButton(w, IDOK);
    });
    // At least ten, since the cycle can go on before the stop click.
    ASSERT_GE(m_partner.m_data.size(), 10u);
    const auto& d = m_partner.m_data;
    // The error block: data block 40, one word.
    EXPECT_EQ(d[0], Bytes({0, 0, 0x45, 0x44, 40, 0, 0, 1, 0, 0}));
    EXPECT_EQ(d[1], Bytes({0, 0, 0x45, 0x44, 20, 0, 0, 250, 0, 0}));
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(d[static_cast<std::size_t>(i)], Bytes({0xFF, 0, 0x45, 0x44}));
    // Sends: 64, 64, 64 and 58 words of the output value 0.
    EXPECT_EQ(d[5].substr(0, 10), Bytes({0, 0, 0x41, 0x44, 30, 0, 0, 250, 0xFF, 0xFF}));
    // 64 words of 2 bytes: 128 data bytes after the 10 header bytes.
    EXPECT_EQ(d[5].size(), 10u + 128);
    for (int i = 6; i <= 8; ++i)
        EXPECT_EQ(d[static_cast<std::size_t>(i)].substr(0, 4), Bytes({0xFF, 0, 0x41, 0x44}));
    EXPECT_EQ(d[6].size(), 4u + 128);
    EXPECT_EQ(d[7].size(), 4u + 128);
    // The last follow-up carries the remaining 58 words: 116 bytes.
    EXPECT_EQ(d[8].size(), 4u + 116);
    EXPECT_EQ(d[9], d[0]);
}

TEST_F(R3964Window, AutomaticTestCountsMissingAnswers)
{
    // No box answerer: with no answer from the unit, closing asks nothing.
    CTestR3964Dlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CTestR3964Dlg::IDC_AUTO);
        // Nobody answers: every 550 ms an error.
        ASSERT_TRUE(NTest::PumpUntil([&] { return NTest::TextOf(w, CTestR3964Dlg::IDC_ERRORS) == "2 Fehler"; }));
        NTest::ClickButton(w, CTestR3964Dlg::IDC_AUTO);
        NTest::ClickButton(w, IDOK);
    });
    // Each missing answer is written to the communication log as a timeout.
    EXPECT_NE(CommLog().find("PC : 3964R Timeout!!!"), std::string::npos);
}

TEST_F(R3964Window, SwitchToThePcProtocolClosesOnTheAnswer)
{
    // "Ja" answers the question to switch to the PC protocol.
    NTest::CMsgBoxAnswerer boxes({IDYES});
    CTestR3964Dlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CTestR3964Dlg::IDC_TO_PC);
        // Waits 200 ms so the window can be seen still open while no answer has come yet.
        NTest::PumpFor(200);
        EXPECT_TRUE(w->isVisible()); // not before the answer
        ASSERT_TRUE(Exchange());
        ASSERT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }));
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, "PC-Protokoll aktivieren");
    ASSERT_EQ(m_partner.m_data.size(), 1u);
    // The switch request fetches data block 40 from word 100 with count 10.
    EXPECT_EQ(m_partner.m_data[0], Bytes({0, 0, 0x45, 0x44, 40, 100, 0, 10, 0, 0}));
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
}

TEST_F(R3964Window, RangesAreCheckedAndEscapeLeavesThePcProtocol)
{
    NTest::CMsgBoxAnswerer boxes;
    // Every range box is acknowledged with OK.
    boxes.AnswerAlways(IDOK);
    CTestR3964Dlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        struct
        {
            int nId;
            const char* pszText;
            const char* pszBox;
        } const cases[] = {
            {CTestR3964Dlg::IDC_DB, "256", "Geben Sie eine ganze Zahl zwischen 0 und 255 ein."},
            {CTestR3964Dlg::IDC_DW, "256", "Geben Sie eine ganze Zahl zwischen 0 und 255 ein."},
            {CTestR3964Dlg::IDC_COUNT, "0", "Geben Sie eine ganze Zahl zwischen 1 und 255 ein."},
            {CTestR3964Dlg::IDC_COUNT, "256", "Geben Sie eine ganze Zahl zwischen 1 und 255 ein."},
            {CTestR3964Dlg::IDC_VALUE, "65536", "Geben Sie eine ganze Zahl zwischen 0 und 65535 ein."},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.pszText);
            // The old text is put back after each case, so every case fails on its own field only.
            const QString old = NTest::TextOf(w, c.nId);
            NTest::TypeInto(w, c.nId, c.pszText);
            const int nBoxes = boxes.Count();
            NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
            // Each invalid field stops the fetch with one more box, whose text gives the allowed
            // range.
            ASSERT_GT(boxes.Count(), nBoxes);
            EXPECT_EQ(boxes.Last().text, c.pszBox);
            NTest::TypeInto(w, c.nId, old);
        }
        NTest::PumpFor(100);
        // No failed check sent a byte to the line.
        EXPECT_EQ(m_pty.ReadAvailable(), "");
        // The unit never answered, so Escape closes without asking and the engine ends on the PC
        // protocol.
        NTest::PressEscape(w);
    });
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
}

} // namespace

namespace
{

// How the partner meets the request to switch to the PC protocol, after it has answered a fetch in
// 3964R: it refuses it with its error number, answers with a wrong block check, refuses the STX
// with NAK, or is gone.
struct CSwitchFault
{
    // Printed for the test and used as the instance name.
    const char* name;
    std::function<void(NTest::C3964Partner&)> fault;
    const char* pszError;   // the window's error text afterwards
    const char* pszWhy;     // what the box says went wrong
    std::size_t nTelegrams; // telegrams the partner took in all
};

// Makes gtest print the case by name and not as raw bytes.
void PrintTo(const CSwitchFault& c, std::ostream* os)
{
    *os << c.name;
}

class R3964Switch : public R3964Window, public ::testing::WithParamInterface<CSwitchFault>
{
};

// First paragraph of the warning; the box adds the case's reason and a closing paragraph.
const char* const c_notConfirmed = "Die Zentrale hat die Umschaltung auf das PC-Protokoll nicht bestätigt !";

} // namespace

// The unit does not confirm the switch: the window stays open in 3964R and says so; closing it
// then asks, and "Nein" leaves the unit in 3964R, the user log saying so.
TEST_P(R3964Switch, NotConfirmedKeepsTheWindowIn3964R)
{
    const CSwitchFault& c = GetParam();
    // "Ja" to the switch question, OK to the warning, then "Nein" to the question on closing.
    NTest::CMsgBoxAnswerer boxes({IDYES, IDOK, IDNO});
    CTestR3964Dlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
        ASSERT_TRUE(Exchange());
        ASSERT_TRUE(AnswerRead(w));
        // The fault applies after a successful fetch, so the unit last answered in 3964R.
        c.fault(m_partner);
        NTest::ClickButton(w, CTestR3964Dlg::IDC_TO_PC);
        // The partner is stepped until the warning, the second box, has appeared.
        ASSERT_TRUE(NTest::PumpUntil(
            [&] {
                m_partner.Step();
                return boxes.Count() == 2;
            },
            8000));
        EXPECT_EQ(boxes.Last().caption, "Warnung");
        EXPECT_EQ(boxes.Last().text, CString(c_notConfirmed) + "\n\n" + c.pszWhy +
                                         "\n\nSie hat zuletzt im 3964R-Protokoll geantwortet. Das Fenster bleibt "
                                         "geöffnet und spricht weiter das 3964R-Protokoll.");
        NTest::PumpFor(200);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_3964R);
        EXPECT_EQ(NTest::TextOf(w, CTestR3964Dlg::IDC_ERRORS), c.pszError);
        NTest::ClickButton(w, IDOK);
        ASSERT_EQ(boxes.Count(), 3);
        EXPECT_EQ(boxes.Last().caption, "PC-Protokoll aktivieren");
        EXPECT_GE(boxes.Last().text.Find("Soll sie jetzt auf das PC-Protokoll umgeschaltet werden ?"), 0);
        // The low four bits hold the button set: closing offers "Ja", "Nein" and "Abbrechen".
        EXPECT_EQ(boxes.Last().flags & 0xF, MB_YESNOCANCEL);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
    // With a refusal or a bad block check the switch telegram reached the partner (2 in all);
    // after NAK or with the partner gone it did not (1).
    EXPECT_EQ(m_partner.m_data.size(), c.nTelegrams);
    if (c.nTelegrams == 2)
    {
        // The switch telegram is the same as in the successful switch: block 40, word 100, count
        // 10.
        EXPECT_EQ(m_partner.m_data[1], Bytes({0, 0, 0x45, 0x44, 40, 100, 0, 10, 0, 0}));
    }
    EXPECT_NE(UserLog().find("die Zentrale bleibt im 3964R-Protokoll"), std::string::npos) << UserLog();
}

INSTANTIATE_TEST_SUITE_P(
    Partner, R3964Switch,
    ::testing::Values(CSwitchFault{"Refused", [](NTest::C3964Partner& p) { p.m_byError = 0x0A; }, "Partnerfehler 0Ah",
                                   "Sie hat die Anfrage mit dem Fehler 0Ah abgelehnt.", 2},
                      CSwitchFault{"WrongBlockCheck", [](NTest::C3964Partner& p) { p.m_bBadBccNext = true; },
                                   "BCC-Fehler", "Ihre Antwort hatte eine falsche Blockprüfung (BCC).", 2},
                      CSwitchFault{"Nak", [](NTest::C3964Partner& p) { p.m_nNakStx = 1; }, "NAK der Zentrale",
                                   "Die Zentrale hat das Telegramm abgelehnt (NAK).", 1},
                      CSwitchFault{"Gone", [](NTest::C3964Partner& p) { p.m_bGone = true; }, "keine Antwort",
                                   "Auf die Anfrage kam keine Antwort.", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Closing while the unit speaks 3964R: "Abbrechen" keeps the window, "Ja" sends the switch and the
// window ends on the unit's confirmation; Escape asks as "Beenden" does.
TEST_F(R3964Window, ClosingWhileTheUnitSpeaks3964ROffersTheSwitch)
{
    // "Abbrechen" answers the question asked on Escape, "Ja" the one asked on "Beenden".
    NTest::CMsgBoxAnswerer boxes({IDCANCEL, IDYES});
    CTestR3964Dlg dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
        ASSERT_TRUE(Exchange());
        ASSERT_TRUE(AnswerRead(w));
        NTest::PressEscape(w);
        EXPECT_EQ(boxes.Count(), 1);
        NTest::PumpFor(100);
        EXPECT_TRUE(w->isVisible());
        NTest::ClickButton(w, IDOK);
        // "Beenden" asks again; the window waits for the unit's confirmation.
        EXPECT_EQ(boxes.Count(), 2);
        EXPECT_TRUE(w->isVisible()) << "not before the unit confirms";
        ASSERT_TRUE(Exchange());
        ASSERT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }));
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(m_partner.m_data.size(), 2u);
    EXPECT_EQ(m_partner.m_data[1], Bytes({0, 0, 0x45, 0x44, 40, 100, 0, 10, 0, 0}));
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
    // The switch went through, so no line says that the unit stays in 3964R.
    EXPECT_EQ(UserLog().find("bleibt im 3964R-Protokoll"), std::string::npos);
}

// The unit starts again while the window runs 3964R: its banner comes in the PC protocol. The
// window says so, and closes without asking; a switch under way ends the window.
TEST_F(R3964Window, RestartOfTheUnitIsToldAndNeedsNoSwitch)
{
    // Runs once without and once with a switch under way; each round has its own window and
    // answerer.
    for (bool bSwitching : {false, true})
    {
        SCOPED_TRACE(bSwitching);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDYES);
        CTestR3964Dlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            NTest::ClickButton(w, CTestR3964Dlg::IDC_FETCH);
            ASSERT_TRUE(Exchange());
            ASSERT_TRUE(AnswerRead(w));
            if (bSwitching)
            {
                // The partner never answers, so only the unit's banner can end the switch.
                m_partner.m_bGone = true;
                NTest::ClickButton(w, CTestR3964Dlg::IDC_TO_PC);
            }
            m_pty.Send("\r\nQMT/S ZENTRALE VERSION 5.0.39\r\n");
            // While switching, the switch question comes before the restart notice, so two boxes;
            // otherwise only the notice.
            const int nBoxes = bSwitching ? 2 : 1;
            ASSERT_TRUE(NTest::PumpUntil([&] { return boxes.Count() == nBoxes; }));
            EXPECT_EQ(boxes.Last().text, "Die Zentrale ist neu gestartet und spricht wieder das PC-Protokoll; das "
                                         "3964R-Protokoll gilt für sie nicht mehr.");
            if (!bSwitching)
            {
                NTest::ClickButton(w, IDOK);
                EXPECT_EQ(boxes.Count(), nBoxes) << "no question";
            }
            // Without a switch the window ends on OK with no question; with one it ends by itself.
            ASSERT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }));
        });
        EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
        // Reset so the partner answers again in the next round.
        m_partner.m_bGone = false;
    }
    EXPECT_NE(UserLog().find("Neustart der Zentraleneinheit !!!"), std::string::npos);
}
