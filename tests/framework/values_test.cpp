/*
 * Tests the NLib value helpers. These cover CBool folding and CResult comparisons, byte and bit
 * arithmetic, and eight-place hex parsing. They also cover the fixed German choice texts with
 * their options, InfoBox through a recording message-box answerer, and the messages of
 * Cp1252Refusal. Most tests compute each result into a table of named cases and check them in one
 * loop, so a failure names its case.
 */
#include "framework/values.h"

#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Values, FlagAndResult)
{
    int x = 0;
    // Any nonzero int, negative ones included, folds to 1. A pointer counts as 1 unless it is
    // null.
    EXPECT_EQ(NLib::CBool(5).Get(), 1);
    EXPECT_EQ(NLib::CBool(-1).Get(), 1);
    EXPECT_EQ(NLib::CBool(0).Get(), 0);
    EXPECT_EQ(NLib::CBool(nullptr).Get(), 0);
    EXPECT_EQ(NLib::CBool(&x).Get(), 1);
    NLib::CBool b(0);
    // Set stores the folded value and returns it, so 42 comes back as 1.
    EXPECT_EQ(b.Set(42), 1);
    EXPECT_EQ(b.Get(), 1);

    // CResult compares against plain ints: -100 is below 0 and at most -100, but not below -100.
    const NLib::CResult failed(-100);
    EXPECT_TRUE(failed < 0);
    EXPECT_TRUE(failed <= -100);
    EXPECT_FALSE(failed < -100);
    EXPECT_TRUE(failed != NLib::CResult(1));
    EXPECT_FALSE(NLib::CResult(1) != NLib::CResult(1));
}

TEST(Values, ByteAndBitFunctions)
{
    struct Case
    {
        const char* what;
        int result;
        int expected;
    };
    // MakeWord keeps only the low 8 bits of each argument, so 0x112 and 0x3AB give 0x12 and 0xAB,
    // that is 0x12AB.
    const Case cases[] = {
        {"HiByte", NLib::HiByte(0x12AB), 0x12},
        {"LoByte", NLib::LoByte(0x12AB), 0xAB},
        {"MakeWord cuts to 8 bits", NLib::MakeWord(0x112, 0x3AB), 0x12AB},
        {"SwapBytes", NLib::SwapBytes(0x12AB), 0xAB12},
        {"FirstDiffBit bit 15 not examined", NLib::FirstDiffBit(0x8000, 0), 0},
        {"FirstDiffBit bit 2", NLib::FirstDiffBit(0x0004, 0), 3},
        {"FirstDiffBit lowest wins", NLib::FirstDiffBit(0x4011, 0x4000), 1},
        {"FirstDiffBit bit 14", NLib::FirstDiffBit(0xC000, 0x8000), 15},
        {"FirstDiffBit equal", NLib::FirstDiffBit(0x1234, 0x1234), 0},
        {"CountDiffBits under mask", NLib::CountDiffBits(0xFFFF, 0, 0x00F0), 4},
        {"CountDiffBits all", NLib::CountDiffBits(0xFFFF, 0, 0xFFFF), 16},
        {"CountDiffBits none", NLib::CountDiffBits(0x0F0F, 0x0F0F, 0xFFFF), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(Values, HexText)
{
    struct Case
    {
        const char* text;
        DWORD expected;
    };
    // ParseHex32 reads the text as left-aligned eight places, and a non-hex character counts as 0.
    // So in "1G000000" the 'G' adds nothing, giving 0x10000000.
    const Case cases[] = {
        {"0000001A", 26},
        {"1G000000", 0x10000000},
        {"ffffffff", 0xFFFFFFFF},
        {"0000001A99", 26}, // only eight characters count
        {"1A", 0x1A000000}, // short text: the missing places count as 0
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NLib::ParseHex32(c.text), c.expected) << (c.text ? c.text : "(null)");
        // HexToLong returns the same 32 bits as a signed LONG, so "ffffffff" must equal -1.
        EXPECT_EQ(NLib::HexToLong(c.text), static_cast<LONG>(c.expected));
    }
    // A short text at the very end of a buffer: nothing behind it is read (ASan would tell).
    auto tail = std::make_unique<char[]>(2);
    // The single 'F' fills the top place and the terminator ends the text: 0xF0000000.
    tail[0] = 'F';
    tail[1] = 0;
    EXPECT_EQ(NLib::ParseHex32(tail.get()), 0xF0000000u);

    EXPECT_EQ(NLib::HexDigit('0'), 0);
    EXPECT_EQ(NLib::HexDigit('9'), 9);
    EXPECT_EQ(NLib::HexDigit('a'), 10);
    EXPECT_EQ(NLib::HexDigit('F'), 15);
    // A character that is not a hex digit yields 0, not an error.
    EXPECT_EQ(NLib::HexDigit('g'), 0);
}

TEST(Values, ChoiceTexts)
{
    struct Case
    {
        CString shown;
        const char* expected;
    };
    // From an int, any nonzero value shows "Ja". From a text, only the exact "Ja" counts,
    // case-sensitively. COnOffStr shows "?" only for -1. CInOutStr shows "Eingang" for "E" or
    // "Eingang", and "Ausgang" for everything else, even the prefix "Eing".
    const Case cases[] = {
        {NLib::CYesNoStr(1), "Ja"},
        {NLib::CYesNoStr(7), "Ja"},
        {NLib::CYesNoStr(0), "Nein"},
        {NLib::CYesNoStr("Ja"), "Ja"},
        {NLib::CYesNoStr("ja"), "Nein"},
        {NLib::CYesNoStr(static_cast<const char*>(nullptr)), "Nein"},
        {NLib::COnOffStr(-1), "?"},
        {NLib::COnOffStr(3), "An"},
        {NLib::COnOffStr(0), "Aus"},
        {NLib::CInOutStr("E"), "Eingang"},
        {NLib::CInOutStr("Eingang"), "Eingang"},
        {NLib::CInOutStr("A"), "Ausgang"},
        {NLib::CInOutStr("Eing"), "Ausgang"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, CString(c.expected));

    EXPECT_TRUE(NLib::CYesNoStr(1).IsYes());
    EXPECT_FALSE(NLib::CYesNoStr(0).IsYes());
    EXPECT_TRUE(NLib::CYesNoStr::IsYesText("Ja"));
    EXPECT_FALSE(NLib::CYesNoStr::IsYesText("JA"));
    EXPECT_EQ(NLib::COnOffStr::GetValue("An"), 1);
    EXPECT_EQ(NLib::COnOffStr::GetValue("Aus"), 0);
    EXPECT_EQ(NLib::COnOffStr::GetValue("?"), -1);
    EXPECT_EQ(NLib::COnOffStr::GetValue("an"), -1);
    EXPECT_EQ(NLib::CInOutStr::GetCode("Eingang"), 'E');
    // GetCode takes the shown text, so the one-letter code "E" is not "Eingang" and maps to 'A'.
    EXPECT_EQ(NLib::CInOutStr::GetCode("E"), 'A');

    // The two option lists differ in order. Yes/no starts with "Nein", so the index equals the
    // CBool value. On/off starts with "An", the reverse of GetValue.
    const auto yesNo = NLib::CYesNoStr::GetOptions();
    ASSERT_EQ(yesNo->GetSize(), 2);
    EXPECT_EQ(yesNo->GetAt(0), CString("Nein"));
    EXPECT_EQ(yesNo->GetAt(1), CString("Ja"));
    const auto onOff = NLib::COnOffStr::GetOptions();
    ASSERT_EQ(onOff->GetSize(), 2);
    EXPECT_EQ(onOff->GetAt(0), CString("An"));
    EXPECT_EQ(onOff->GetAt(1), CString("Aus"));
}

TEST(Values, InfoBoxShowsInfoCaptionIconAndTopmost)
{
    // Three IDOK answers are queued, one per box. The count of 3 shows that a null owner window
    // still raises a box. Only the first box's flags are inspected.
    NTest::CMsgBoxAnswerer answerer({IDOK, IDOK, IDOK});
    CMsgTarget owner;
    NLib::InfoBox("Ungültige Zeitangabe");
    NLib::InfoBoxWnd("Die Standardverknüpfung darf nicht gelöscht werden.", &owner);
    NLib::InfoBoxWnd("ohne Fenster", nullptr);
    ASSERT_EQ(answerer.Count(), 3);
    const NPlat::MsgBoxArgs& box = answerer.Boxes()[0];
    EXPECT_EQ(box.text, CString("Ungültige Zeitangabe"));
    EXPECT_EQ(box.caption, CString("Info"));
    EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(box.flags & MB_TYPEMASK, MB_OK);
    EXPECT_TRUE(box.flags & MB_TOPMOST);
    EXPECT_EQ(answerer.Boxes()[1].text, CString("Die Standardverknüpfung darf nicht gelöscht werden."));
}

// The refusal of a text outside code page 1252 names the text and what is wrong in it.
TEST(Values, Cp1252RefusalNamesTheCharacter)
{
    // ü, the en dash and € all lie in Windows-1252, so this text passes with an empty message.
    EXPECT_TRUE(NLib::Cp1252Refusal("Klappe Büro Süd – 2 €").IsEmpty());
    const struct
    {
        const char* text;
        const char* what;
    } cases[] = {{"Klappe \u03A91", "das Zeichen „\u03A9“, das die Zentrale"},
                 {"Klappe \u03A31 \u03A32", "das Zeichen „\u03A3“, das die Zentrale"},
                 {"Łódź Süd", "die Zeichen „Ł“ und „ź“, die die Zentrale"},
                 {"Ω → ≥ \xC2\x85", "die Zeichen „Ω“, „→“, „≥“ und ein Steuerzeichen, die die Zentrale"},
                 {"C1 \xC2\x85", "ein Steuerzeichen, das die Zentrale"}};
    for (const auto& c : cases)
    {
        const CString strMsg = NLib::Cp1252Refusal(c.text);
        EXPECT_EQ(strMsg.Find("Der Text „"), 0) << strMsg.Str();
        EXPECT_NE(strMsg.Find(c.text), -1) << strMsg.Str();
        EXPECT_NE(strMsg.Find(c.what), -1) << strMsg.Str();
        EXPECT_NE(strMsg.Find("Windows-1252"), -1) << strMsg.Str();
    }
    // The optional second and third arguments replace the subject and the clause saying what
    // cannot store the text. Here the whole message is compared word for word, including the CRLF
    // and blank line before the rule.
    EXPECT_EQ(NLib::Cp1252Refusal("/Łask/a.mdb", "Der Pfad", "die Einstellungsdatei nicht speichern kann"),
              CString("Der Pfad „/Łask/a.mdb“ enthält das Zeichen „Ł“, das die Einstellungsdatei nicht speichern kann."
                      "\r\n\nErlaubt sind nur die Zeichen des westeuropäischen Zeichensatzes (Windows-1252), ohne "
                      "Steuerzeichen."));
}
