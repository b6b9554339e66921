/*
 * Tests of CIniFile: loading lines, saving them back as CR LF lines in code page 1252, looking up
 * and writing keys, and the format's exact-match rules. The IniFileTest fixture writes raw bytes
 * to settings.ini in a temp folder, loads them and keeps the result of Load in m_bLoaded. Lines()
 * reads the content back through GetLineCount and GetLine, so most checks compare the whole line
 * list rather than single values.
 */
#include "framework/inifile.h"
#include "tests/framework/fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using NLib::CIniFile;
using NLib::CStr;
using NTest::ReadBytes;
using NTest::WriteBytes;

namespace
{
class IniFileTest : public ::testing::Test
{
  protected:
    // Loads the bytes as settings.ini.
    CIniFile& Load(const std::string& bytes)
    {
        WriteBytes(Path(), bytes);
        // The result is stored rather than returned, so Load can hand back the CIniFile itself for
        // chained calls.
        m_bLoaded = m_ini.Load(Path().c_str());
        return m_ini;
    }
    std::string Path() const
    {
        return m_dir.Path("settings.ini");
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < m_ini.GetLineCount(); ++i)
            lines.emplace_back(m_ini.GetLine(i));
        return lines;
    }

    NTest::CTempDir m_dir;
    CIniFile m_ini;
    // Result of the last Load made through the fixture; false until one is made.
    bool m_bLoaded = false;
};

// Two sections of one key each. The tests append keys to it and replace keys in it.
const char* const kFourLines = "[Project]\r\n"
                               "A = 1\r\n"
                               "[Auto Login]\r\n"
                               "C = 3\r\n";
} // namespace

TEST_F(IniFileTest, LoadTakesEveryLineWhole)
{
    // A single line of 1,500 characters, which must still load as one line.
    const std::string longValue = "Path = " + std::string(1493, 'x'); // 1,500 characters
    const struct
    {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"[Project]\r\nName = TVX\r\n", {"[Project]", "Name = TVX"}},
        {"[Project]\r\nName = TVX", {"[Project]", "Name = TVX"}}, // no final line end
        {"[Project]\nName = TVX\n", {"[Project]", "Name = TVX"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"User = M\xFCller\r\n", {"User = Müller"}},
        {longValue + "\r\n", {longValue}},
    };
    for (const auto& c : cases)
    {
        Load(c.bytes);
        EXPECT_TRUE(m_bLoaded);
        EXPECT_EQ(Lines(), c.lines) << c.bytes.substr(0, 30);
    }
}

TEST_F(IniFileTest, SaveWritesCrLfLinesInCodePage1252)
{
    const std::string longValue = "Path = " + std::string(1493, 'x');
    // A comment line, a value with a non-ASCII byte and the long line all go through Load and Save
    // unchanged, byte for byte.
    const std::string bytes = "; comment kept\r\n[Project]\r\nUser = M\xFCller\r\n" + longValue + "\r\n";
    Load(bytes);
    EXPECT_STREQ(m_ini.GetString("Project", "User", ""), "Müller");
    ASSERT_TRUE(m_ini.Save(m_dir.Path("out.ini").c_str()));
    EXPECT_EQ(ReadBytes(m_dir.Path("out.ini")), bytes);

    // A last line without a line end gains CR LF when saved.
    Load("[Project]\r\nName = TVX");
    ASSERT_TRUE(m_ini.Save(Path().c_str()));
    EXPECT_EQ(ReadBytes(Path()), "[Project]\r\nName = TVX\r\n");
}

TEST_F(IniFileTest, LoadOfNothingGivesNoLines)
{
    Load("");
    EXPECT_FALSE(m_bLoaded);
    // A file is loaded first so the next check shows that a failed Load of a missing file leaves
    // no old lines behind.
    Load("[Project]\r\n");
    EXPECT_FALSE(m_ini.Load(m_dir.Path("missing.ini").c_str()));
    EXPECT_EQ(m_ini.GetLineCount(), 0);
}

TEST_F(IniFileTest, AFailedSaveIsReported)
{
    Load(kFourLines);
    EXPECT_FALSE(m_ini.Save(m_dir.Path("no/such/settings.ini").c_str()));
    struct stat st
    {
    };
    // This runs only where /dev/full exists, since every write to it fails.
    if (::stat("/dev/full", &st) == 0)
    {
        EXPECT_FALSE(m_ini.Save("/dev/full"));
    }
}

TEST_F(IniFileTest, ANewKeyIsAppendedAtTheEndOfTheFileAndFoundAgain)
{
    Load(kFourLines);
    ASSERT_TRUE(m_ini.WriteString("Project", "B", "2"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[Project]", "A = 1", "[Auto Login]", "C = 3", "B = 2"}));
    EXPECT_STREQ(m_ini.GetString("Project", "B", "none"), "2");

    // An existing key is replaced where it stands.
    ASSERT_TRUE(m_ini.WriteInt("Project", "A", 42));
    EXPECT_STREQ(m_ini.GetLine(1), "A = 42");
    EXPECT_EQ(m_ini.GetLineCount(), 5);

    // A missing section is added at the end, its key behind it.
    ASSERT_TRUE(m_ini.WriteString("New", "K", "v"));
    EXPECT_STREQ(m_ini.GetLine(5), "[New]");
    EXPECT_STREQ(m_ini.GetLine(6), "K = v");
    // For a section that exists, AddSection returns its line index, 5, and adds nothing.
    EXPECT_EQ(m_ini.AddSection("New"), 5);
    EXPECT_EQ(m_ini.AddSection(nullptr), -1);
    EXPECT_FALSE(m_ini.WriteString(nullptr, "K", "v"));
}

TEST_F(IniFileTest, ReadingFollowsTheRulesOfTheFormat)
{
    // The first header has a leading blank, so it names another section. Keys and sections match
    // only when spelled exactly, blanks and case included.
    Load("[ Project]\r\n"
         "Name = wrong section\r\n"
         "[Project]\r\n"
         "Empty = \r\n"
         "NoBlanks=1\r\n"
         "Padded     = p\r\n"
         "Both = first\r\n"
         "[Auto Login]\r\n"
         "Both = second\r\n"
         "User = u\r\n");
    const struct
    {
        const char* section;
        const char* key;
        const char* value; // nullptr: the default
    } cases[] = {
        {"Project", "Empty", ""},       {"Project", "NoBlanks", nullptr},
        {"Project", "Padded", nullptr}, {"Project", "Padded    ", "p"}, // trailing blanks are part of the key
        {"Project", "Both", "first"},   {"Auto Login", "Both", "second"},
        {"Project", "User", "u"}, // the search runs on to the end of the file
        {"Project", "Name", nullptr},   {"Missing", "User", nullptr},
        {"project", "Both", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(m_ini.GetString(c.section, c.key, "(default)"), c.value ? c.value : "(default)")
            << "[" << c.section << "] " << c.key;
    EXPECT_EQ(m_ini.FindSection("Project"), 2);
    CStr value;
    EXPECT_EQ(m_ini.FindKey(0, "Unknown", value), -10);
}

TEST_F(IniFileTest, KeysKeepTheirTrailingBlanksWhenWritten)
{
    ASSERT_TRUE(m_ini.WriteString("Auto Login", "User    ", "ADMIN"));
    // The key's four trailing blanks stay, and " = " follows, which puts five blanks before the
    // equals sign.
    EXPECT_STREQ(m_ini.GetLine(1), "User     = ADMIN");
    EXPECT_STREQ(m_ini.GetString("Auto Login", "User    ", ""), "ADMIN");
    EXPECT_STREQ(m_ini.GetString("Auto Login", "User", "none"), "none");
}

TEST_F(IniFileTest, ALineBreakInAValueIsRefused)
{
    Load(kFourLines);
    // A line break in a value or a key would split it into more lines, here even a new section
    // header. Both writes are refused, and the file keeps its four lines with A = 1.
    EXPECT_FALSE(m_ini.WriteString("Project", "A", "x\r\n[Auto Login]"));
    EXPECT_FALSE(m_ini.WriteString("Project", "A\n", "x"));
    EXPECT_STREQ(m_ini.GetString("Project", "A", ""), "1");
    EXPECT_EQ(m_ini.GetLineCount(), 4);
}
