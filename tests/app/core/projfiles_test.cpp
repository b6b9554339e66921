// Project files: new, open, save as and delete on a temporary data folder, with the refusals
// and each failure path leaving the projects as they were; the hold on the unit's links going
// with a copy and with a deleted file.
#include "app/core/projfiles.h"

#include "app/core/login.h"
#include "app/core/settingsfile.h"
#include "framework/dbmanager.h"
#include "framework/logfile.h"
#include "link/zntr_mngr.h"
#include "platform/base/profile.h"
#include "platform/crypto/user_protect.h"
#include "platform/db/daodatabase.h"
#include "platform/db/daoexception.h"
#include "tests/app/core/project_host_fake.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ordinary_user.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace
{

class CProjectFilesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        NPlat::SetProfileFolder(Path("profile").c_str());
        m_oldKey = NPlat::SetUserKeyFile(Path("key"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("LOG_Files"));
        g_logUserInfo.SetDirectory(Path("LOG_Files").c_str());
        m_oldSettings = g_settings;
        g_settings.m_szWorkDir = m_dir.path().toUtf8().constData();
        g_pDbManager = &m_db;
        g_login.g_curUser.Clear();
        g_login.g_curUser.AddRight(NUsr::RIGHT_INBT);
        ASSERT_EQ(m_host.InitProject("ALT", Path("alt.mdb").c_str(), TRUE).Get(), 1);
        m_host.m_calls.clear();
    }
    void TearDown() override
    {
        m_db.Close();
        g_pDbManager = nullptr;
        g_login.g_curUser.Clear();
        g_logUserInfo.SetDirectory("");
        g_settings = m_oldSettings;
        NPlat::SetUserKeyFile(m_oldKey);
    }
    std::string Path(const char* name) const
    {
        return m_dir.filePath(name).toUtf8().constData();
    }
    static QByteArray Bytes(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteBytes(const std::string& path, const QByteArray& bytes)
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An older project file of this program, as the target of a copy.
    static QByteArray MakeProjectFile(const std::string& path)
    {
        CDaoDatabase db;
        db.Create(path.c_str());
        db.Close();
        return Bytes(path);
    }
    QString Log() const
    {
        return QString::fromLatin1(Bytes(g_logUserInfo.GetPath().GetString()));
    }
    // What the next start takes: the registry and settings.ini.
    void ExpectRemembered(const char* name, const std::string& path)
    {
        EXPECT_STREQ(NPlat::GetProfileString("Last Project", "Name", "").GetString(), name);
        EXPECT_STREQ(NPlat::GetProfileString("Last Project", "Path", "").GetString(), path.c_str());
        CSettingsFile file;
        file.m_szWorkDir = m_dir.path().toUtf8().constData();
        ASSERT_TRUE(file.Load((m_dir.path() + "/settings.ini").toUtf8().constData()));
        EXPECT_STREQ(file.m_strProjectName.GetString(), name);
        EXPECT_STREQ(file.m_strProjectPath.GetString(), path.c_str());
    }
    // The command with the path chosen: one box says why, and nothing closes or opens.
    void ExpectRefused(void (NApp::CProjectFiles::*command)(), const std::string& path, const std::string& text)
    {
        m_chooser.m_answers = {path};
        NTest::CMsgBoxAnswerer boxes({IDOK});
        (m_files.*command)();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(std::string(boxes.Last().text.GetString()), text);
        EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehler");
        EXPECT_TRUE(m_host.m_calls.empty());
        EXPECT_STREQ(m_host.m_name.GetString(), "ALT");
    }
    void ExpectNothingRemembered()
    {
        EXPECT_TRUE(NPlat::GetProfileString("Last Project", "Name", "").IsEmpty());
        EXPECT_FALSE(QFile::exists(m_dir.filePath("settings.ini")));
    }
    // The project of the set-up is open again, with its file as it was.
    void ExpectOldProjectOpen(const QByteArray& oldBytes)
    {
        EXPECT_STREQ(m_host.m_name.GetString(), "ALT");
        EXPECT_STREQ(m_host.m_path.GetString(), Path("alt.mdb").c_str());
        EXPECT_NE(m_db.GetDatabase(), nullptr);
        m_db.Close();
        EXPECT_EQ(Bytes(Path("alt.mdb")), oldBytes);
    }
    QByteArray OldBytes()
    {
        // The file as it lies on the disk once the project is closed.
        m_db.Close();
        const QByteArray bytes = Bytes(Path("alt.mdb"));
        EXPECT_EQ(m_host.InitProject("ALT", Path("alt.mdb").c_str(), FALSE).Get(), 1);
        m_host.m_calls.clear();
        return bytes;
    }

    QTemporaryDir m_dir;
    std::string m_oldKey;
    CSettingsFile m_oldSettings;
    CDbManager m_db;
    NTest::CProjectHostFake m_host;
    NTest::CProjectChooserFake m_chooser;
    NApp::CProjectFiles m_files{m_host, m_chooser};
};

// ------------------------------------------------------------------------------- refusals

struct SRefusal
{
    const char* name;
    void (NApp::CProjectFiles::*command)();
    int nSetting; // 0 no right 2, 1 monitoring on, 2 no project open
    const char* text;
};

void PrintTo(const SRefusal& r, std::ostream* os)
{
    *os << r.name;
}

class CProjectRefusalTest : public CProjectFilesTest, public ::testing::WithParamInterface<SRefusal>
{
};

const char kNoRight[] = "Sie haben keine Berechtigung für diese Funktion !";
const char kWchnOn[] = "Solange die Überwachung eingeschaltet ist, kann kein anderes Projekt geladen werden.\n\n"
                       "Bitte schalten Sie zuerst die Überwachung aus.";
const char kNoProject[] = "Es ist kein Projekt geladen !";

const SRefusal kRefusals[] = {
    {"NewWithoutRight", &NApp::CProjectFiles::OnProjectNew, 0, kNoRight},
    {"OpenWithoutRight", &NApp::CProjectFiles::OnProjectOpen, 0, kNoRight},
    {"CopyWithoutRight", &NApp::CProjectFiles::OnProjectCopy, 0, kNoRight},
    {"DeleteWithoutRight", &NApp::CProjectFiles::OnProjectDelete, 0, kNoRight},
    {"NewWhileMonitoring", &NApp::CProjectFiles::OnProjectNew, 1, kWchnOn},
    {"OpenWhileMonitoring", &NApp::CProjectFiles::OnProjectOpen, 1, kWchnOn},
    {"CopyWhileMonitoring", &NApp::CProjectFiles::OnProjectCopy, 1, kWchnOn},
    {"DeleteWhileMonitoring", &NApp::CProjectFiles::OnProjectDelete, 1, kWchnOn},
    {"CopyWithoutProject", &NApp::CProjectFiles::OnProjectCopy, 2, kNoProject},
    {"DeleteWithoutProject", &NApp::CProjectFiles::OnProjectDelete, 2, kNoProject},
};

TEST_P(CProjectRefusalTest, RefusedInsideTheCommandWithItsReason)
{
    const SRefusal& r = GetParam();
    if (r.nSetting == 0)
        g_login.g_curUser.Clear();
    else if (r.nSetting == 1)
        m_host.m_bWchn = true;
    else
        m_host.CloseOpenProject();
    m_host.m_calls.clear();
    EXPECT_FALSE(r.nSetting == 2 ? m_files.CanChangeOpenProject() : m_files.CanChangeProject());

    NTest::CMsgBoxAnswerer boxes({IDOK});
    (m_files.*r.command)();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), r.text);
    EXPECT_TRUE(m_chooser.m_asked.empty());
    EXPECT_TRUE(m_host.m_calls.empty());
    EXPECT_TRUE(QFile::exists(m_dir.filePath("alt.mdb")));
}

INSTANTIATE_TEST_SUITE_P(Commands, CProjectRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<SRefusal>& info) { return info.param.name; });

TEST_F(CProjectFilesTest, EnabledWithRightTwoAndMonitoringOff)
{
    EXPECT_TRUE(m_files.CanChangeProject());
    EXPECT_TRUE(m_files.CanChangeOpenProject());
    m_host.CloseOpenProject();
    EXPECT_TRUE(m_files.CanChangeProject());
    EXPECT_FALSE(m_files.CanChangeOpenProject());
}

// ------------------------------------------------------------------------------- names

TEST(ProjectName, FileTitleInUpperCase)
{
    EXPECT_STREQ(NApp::ProjectNameOf("/daten/Anlage Süd.mdb").GetString(), "ANLAGE SÜD");
    EXPECT_STREQ(NApp::ProjectNameOf("C:\\Projekte\\tvx.mdb").GetString(), "TVX");
    EXPECT_STREQ(NApp::ProjectNameOf("/daten/halle.2.mdb").GetString(), "HALLE.2");
}

TEST(ProjectName, OnlyNamesThatStayOneFileName)
{
    for (const char* good : {"TVX", "ANLAGE SÜD", "HALLE.2", "A-B_C"})
        EXPECT_TRUE(NApp::IsValidProjectName(good)) << good;
    for (const char* bad : {"", ".", "..", "A..B", "A/B", "A\\B", "C:X", "A*", "A?", "A|B", "A\tB"})
        EXPECT_FALSE(NApp::IsValidProjectName(bad)) << bad;
}

TEST_F(CProjectFilesTest, NameWithDotsRefusedBeforeAnythingCloses)
{
    m_chooser.m_answers = {Path("...mdb")};
    NTest::CMsgBoxAnswerer boxes({IDOK});
    m_files.OnProjectNew();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Find("\"..\""), -1);
    EXPECT_TRUE(m_host.m_calls.empty());
    EXPECT_FALSE(QFile::exists(m_dir.filePath("...mdb")));
}

// ------------------------------------------------------------------------------- code page 1252

// settings.ini keeps the project's path in code page 1252: "Neu", "Speichern unter" and "Öffnen"
// take no path it would keep with a character it lacks, in the name or in a folder, and name the
// characters; nothing closes, nothing is made or replaced, nothing is remembered.
TEST_F(CProjectFilesTest, PathsSettingsIniCannotHoldAreRefusedNamingTheCharacters)
{
    QTemporaryDir outside; // beyond the program folder: settings.ini keeps the whole path
    ASSERT_TRUE(QDir(outside.path()).mkpath("Łódź"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("Łódź"));
    const QByteArray existing = MakeProjectFile(Path("Łowicz Halle.MDB"));
    const std::string outsideNew = outside.path().toStdString() + "/Łódź/Halle.mdb";
    const std::string choose = "\n\nDas Projekt würde beim nächsten Start nicht gefunden. Bitte wählen Sie einen "
                               "anderen Dateinamen.";
    const std::string rename = "\n\nDas Projekt würde beim nächsten Start nicht gefunden. Bitte benennen Sie die "
                               "Datei oder ihren Ordner um und öffnen Sie sie dann.";
    const struct
    {
        void (NApp::CProjectFiles::*command)();
        std::string path;
        std::string stored; // as settings.ini would keep it
        const char* chars;
        const std::string& ending;
    } cases[] = {
        {&NApp::CProjectFiles::OnProjectNew, Path("Łowicz Neu.MDB"), "Łowicz Neu.MDB", "das Zeichen „Ł“, das", choose},
        {&NApp::CProjectFiles::OnProjectNew, outsideNew, outsideNew, "die Zeichen „Ł“ und „ź“, die", choose},
        {&NApp::CProjectFiles::OnProjectCopy, Path("Łódź/Kopie.mdb"), "Łódź/Kopie.mdb", "die Zeichen „Ł“ und „ź“, die",
         choose},
        {&NApp::CProjectFiles::OnProjectCopy, Path("Halle Ω.mdb"), "Halle Ω.mdb", "das Zeichen „Ω“, das", choose},
        {&NApp::CProjectFiles::OnProjectOpen, Path("Łowicz Halle.MDB"), "Łowicz Halle.MDB", "das Zeichen „Ł“, das",
         rename},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        ExpectRefused(c.command, c.path,
                      "Der Pfad „" + c.stored + "“ enthält " + c.chars +
                          " die Einstellungsdatei settings.ini nicht speichern kann.\r\n\nErlaubt sind nur die Zeichen "
                          "des westeuropäischen Zeichensatzes (Windows-1252), ohne Steuerzeichen." +
                          c.ending);
    }
    EXPECT_FALSE(QFile::exists(m_dir.filePath("Łowicz Neu.MDB")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(outsideNew)));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("Łódź/Kopie.mdb")));
    EXPECT_EQ(Bytes(Path("Łowicz Halle.MDB")), existing);
    ExpectNothingRemembered();
}

// What settings.ini holds is taken, and comes back as it was: the characters of code page 1252,
// and a folder it keeps no part of (the program folder, whatever its name).
TEST_F(CProjectFilesTest, PathsSettingsIniHoldsAreTakenAndComeBack)
{
    m_chooser.m_answers = {Path("Anlage Süd – Öl € ß.mdb")};
    m_files.OnProjectNew();
    ExpectRemembered("ANLAGE SÜD – ÖL € ß", "Anlage Süd – Öl € ß.mdb");

    ASSERT_TRUE(QDir(m_dir.path()).mkpath("Łask"));
    g_settings.m_szWorkDir = Path("Łask").c_str();
    m_chooser.m_answers = {Path("Łask/Neubau.mdb")};
    m_files.OnProjectNew();
    EXPECT_STREQ(m_host.m_name.GetString(), "NEUBAU");
    CSettingsFile file;
    ASSERT_TRUE(file.Load(Path("Łask/settings.ini").c_str()));
    EXPECT_STREQ(file.m_strProjectPath.GetString(), "Neubau.mdb");
}

// A folder whose name holds a line break (a name made by a script, or pasted into a file
// manager) would break the path's line in settings.ini: the next start would read the path cut
// short. "Neu", "Speichern unter" and "Öffnen" refuse it as they refuse a character settings.ini
// lacks; a tab or another control character settings.ini keeps is taken.
TEST_F(CProjectFilesTest, APathWithALineBreakIsRefusedAndOneWithATabTaken)
{
    QTemporaryDir outside;
    for (const char* folder : {"Bau\nTeil", "Bau\rTeil", "Bau\tTeil"})
        ASSERT_TRUE(QDir(outside.path()).mkpath(QString::fromUtf8(folder)));
    const auto in = [&outside](const char* folder, const char* name) {
        return outside.path().toStdString() + "/" + folder + "/" + name;
    };
    const QByteArray existing = MakeProjectFile(in("Bau\nTeil", "Halle.mdb"));
    const struct
    {
        void (NApp::CProjectFiles::*command)();
        std::string path;
    } cases[] = {
        {&NApp::CProjectFiles::OnProjectNew, in("Bau\nTeil", "Neu.mdb")},
        {&NApp::CProjectFiles::OnProjectNew, in("Bau\rTeil", "Neu.mdb")},
        {&NApp::CProjectFiles::OnProjectCopy, in("Bau\nTeil", "Kopie.mdb")},
        {&NApp::CProjectFiles::OnProjectOpen, in("Bau\nTeil", "Halle.mdb")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        ExpectRefused(c.command, c.path,
                      "Der Pfad „" + c.path +
                          "“ enthält einen Zeilenumbruch, den die Einstellungsdatei settings.ini nicht speichern "
                          "kann.\n\nDas Projekt würde beim nächsten Start nicht gefunden. " +
                          (c.command == &NApp::CProjectFiles::OnProjectOpen
                               ? "Bitte benennen Sie die Datei oder ihren Ordner um und öffnen Sie sie dann."
                               : "Bitte wählen Sie einen anderen Dateinamen."));
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(in("Bau\nTeil", "Neu.mdb"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(in("Bau\rTeil", "Neu.mdb"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(in("Bau\nTeil", "Kopie.mdb"))));
    EXPECT_EQ(Bytes(in("Bau\nTeil", "Halle.mdb")), existing);
    ExpectNothingRemembered();

    m_chooser.m_answers = {in("Bau\tTeil", "Neu.mdb")};
    m_files.OnProjectNew();
    ExpectRemembered("NEU", in("Bau\tTeil", "Neu.mdb"));
}

// ------------------------------------------------------------------------------- new

TEST_F(CProjectFilesTest, NewCreatesOpensAndRemembers)
{
    m_chooser.m_answers = {Path("Neubau.mdb")};
    m_files.OnProjectNew();
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"close", "create NEUBAU", "opened"}));
    EXPECT_STREQ(m_host.m_name.GetString(), "NEUBAU");
    EXPECT_TRUE(QFile::exists(m_dir.filePath("Neubau.mdb")));
    EXPECT_TRUE(Log().contains("Neues Projekt NEUBAU angelegt..."));
    ExpectRemembered("NEUBAU", "Neubau.mdb"); // in the program folder: relative to it
}

TEST_F(CProjectFilesTest, NewCancelledDoesNothing)
{
    m_chooser.m_answers = {""};
    m_files.OnProjectNew();
    EXPECT_TRUE(m_host.m_calls.empty());
    EXPECT_STREQ(m_host.m_name.GetString(), "ALT");
}

// A file that is there is never replaced by a new project, also when the user cannot read it
// (checked as an ordinary user: root reads every file).
class CNewOnExistingTest : public CProjectFilesTest, public ::testing::WithParamInterface<mode_t>
{
};

TEST_P(CNewOnExistingTest, RefusedAndTheFileKept)
{
    WriteBytes(Path("da.mdb"), "kein Projekt");
    ASSERT_TRUE(NTest::GiveToOrdinaryUser(m_dir.path().toStdString()));
    ASSERT_EQ(::chmod(Path("da.mdb").c_str(), GetParam()), 0);
    NTest::RunAsOrdinaryUser([&] {
        m_chooser.m_answers = {Path("da.mdb")};
        NTest::CMsgBoxAnswerer boxes({IDOK});
        m_files.OnProjectNew();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Diese Projektdatei ist bereits vorhanden !\n\nBitte wählen Sie einen anderen Dateinamen.");
        EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehler");
        EXPECT_TRUE(m_host.m_calls.empty());
    });
    ASSERT_EQ(::chmod(Path("da.mdb").c_str(), 0644), 0);
    EXPECT_EQ(Bytes(Path("da.mdb")), QByteArray("kein Projekt"));
}

INSTANTIATE_TEST_SUITE_P(Modes, CNewOnExistingTest, ::testing::Values(0644, 0),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                             return std::string(info.param ? "Readable" : "Unreadable");
                         });

TEST_F(CProjectFilesTest, NewThatCannotBeCreatedOpensTheOldProjectAgain)
{
    const QByteArray old = OldBytes();
    m_chooser.m_answers = {Path("fehlt/neu.mdb")};
    NTest::CMsgBoxAnswerer boxes({IDOK});
    m_files.OnProjectNew();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"close", "create NEU", "open ALT", "opened"}));
    EXPECT_TRUE(Log().contains("Neues Projekt NEU konnte nicht angelegt werden !"));
    ExpectNothingRemembered();
    ExpectOldProjectOpen(old);
}

// "Neu" and "Öffnen" on the program's own files, made or not, however named: refused before
// anything closes; nothing is made, nothing changes.
TEST_F(CProjectFilesTest, NewAndOpenRefuseTheProgramsOwnFiles)
{
    WriteBytes(Path("TVX.USR"), QByteArray(2048, '\0'));
    ASSERT_TRUE(NPlat::ProtectUserData("geheim").has_value());
    ASSERT_EQ(::symlink(Path("TVX.USR").c_str(), Path("benutzer.mdb").c_str()), 0);
    // The installation keeps its values in a file of its own, as with TVX_HOME.
    NPlat::SetProfileFile(Path("TVX4800.conf").c_str());
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("D"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("ANLAGE/log"));
    WriteBytes(Path("ANLAGE/log/Dp261216.log"), "261216 08:15:02 Störung\r\n");
    const std::string targets[] = {Path("TVX.USR"),
                                   Path("tvx.usr"),
                                   Path("settings.ini"),
                                   Path("LOG_Files/x/../Montag.mdb"),
                                   Path("key"),
                                   Path("benutzer.mdb"),
                                   NPlat::ProfileFile().GetString(),
                                   NPlat::ProfileFile().GetString() + std::string(".lock"),
                                   NPlat::UserProfileFile().GetString(),
                                   NPlat::UserProfileFile().GetString() + std::string(".lock"),
                                   Path("D/TVX.USR"), // another installation's, not started yet
                                   Path("ANLAGE/log/Dp261216.log"),
                                   Path("ANLAGE/log/Dp991231.log")};
    for (const std::string& target : targets)
    {
        SCOPED_TRACE(target);
        const bool existed = QFile::exists(QString::fromStdString(target));
        const QByteArray before = Bytes(target);
        const QByteArray key = Bytes(Path("key"));
        for (const bool bOpen : {false, true})
        {
            m_chooser.m_answers = {target};
            NTest::CMsgBoxAnswerer boxes({IDOK});
            if (bOpen)
                m_files.OnProjectOpen();
            else
                m_files.OnProjectNew();
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, CString("Die Datei ") + target.c_str() +
                                             " gehört zum Programm selbst und kann nicht als Projektdatei verwendet "
                                             "werden.\n\nBitte wählen Sie einen anderen Dateinamen.");
            EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehler");
            EXPECT_TRUE(m_host.m_calls.empty());
        }
        EXPECT_EQ(QFile::exists(QString::fromStdString(target)), existed);
        EXPECT_EQ(Bytes(target), before);
        EXPECT_EQ(Bytes(Path("key")), key);
    }
    EXPECT_STREQ(m_host.m_name.GetString(), "ALT");
    ExpectNothingRemembered();
    EXPECT_FALSE(QFile::exists(m_dir.filePath("D/TVX.USR")));
    NPlat::SetProfileFolder(Path("profile").c_str());
}

// What each command says of a file it may not take, and of the files it may.
TEST_F(CProjectFilesTest, EachRefusalSaysWhatTheFileIs)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("Ordner"));
    ASSERT_EQ(::symlink(Path("Ordner").c_str(), Path("ordner.mdb").c_str()), 0);
    WriteBytes(Path("fremd.mdb"), "Kein Projekt.\n");
    WriteBytes(Path("leer.mdb"), "");
    MakeProjectFile(Path("alt2.mdb"));
    // A project database of this program that is damaged is still one: the open tells.
    MakeProjectFile(Path("kaputt.mdb"));
    ASSERT_TRUE(QFile::resize(m_dir.filePath("kaputt.mdb"), 1000));
    using U = NApp::ETargetUse;
    const std::string choose = "\n\nBitte wählen Sie einen anderen Dateinamen.";
    const std::string folder = "@ ist ein Ordner und kann nicht als Projektdatei verwendet werden.";
    const std::string foreign = "Die Datei @ ist keine Projektdatenbank dieses Programms";
    const std::string exists = "Diese Projektdatei ist bereits vorhanden !" + choose;
    const struct
    {
        const char* file;
        U use;
        std::string text; // @ for the path; empty: the file may serve
    } cases[] = {
        {"Ordner", U::eNew, folder + choose},
        {"Ordner/", U::eCopy, folder + choose},
        {"ordner.mdb", U::eOpen, folder + choose},
        {"Ordner", U::eDelete, "@ ist ein Ordner und wird nicht gelöscht."},
        {"Ordner", U::eStart, folder},
        {"fremd.mdb", U::eCopy, foreign + " und wird nicht überschrieben." + choose},
        {"fremd.mdb", U::eDelete, foreign + " und wird nicht gelöscht."},
        {"fremd.mdb", U::eStart, foreign + "."},
        {"leer.mdb", U::eStart, foreign + "."},
        {"fremd.mdb", U::eOpen, ""},
        {"fremd.mdb", U::eNew, exists},
        {"alt2.mdb", U::eNew, exists},
        {"alt2.mdb", U::eCopy, ""},
        {"kaputt.mdb", U::eStart, ""},
        {"kaputt.mdb", U::eDelete, ""},
        {"neu.mdb", U::eNew, ""},
        {"neu.mdb", U::eCopy, ""},
        {"neu.mdb", U::eStart, ""},
    };
    for (const auto& c : cases)
    {
        const std::string path = m_dir.path().toStdString() + "/" + c.file;
        SCOPED_TRACE(path + ", use " + std::to_string(static_cast<int>(c.use)));
        std::string expected = c.text;
        if (const auto at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, path);
        EXPECT_EQ(std::string(NApp::TargetRefusal(path.c_str(), c.use).GetString()), expected);
    }
}

// A file the user cannot read is not known for a project database: replaced, deleted and opened
// at the start by no command, which says why (checked as an ordinary user: root reads every file).
TEST_F(CProjectFilesTest, AFileThatCannotBeReadIsNamedSo)
{
    MakeProjectFile(Path("gesperrt.mdb"));
    ASSERT_TRUE(NTest::GiveToOrdinaryUser(m_dir.path().toStdString()));
    ASSERT_EQ(::chmod(Path("gesperrt.mdb").c_str(), 0), 0);
    const std::string why = "Die Datei " + Path("gesperrt.mdb") + " lässt sich nicht lesen";
    const struct
    {
        NApp::ETargetUse use;
        std::string text;
    } cases[] = {
        {NApp::ETargetUse::eCopy, why + " und wird nicht überschrieben.\n\nBitte wählen Sie einen anderen Dateinamen."},
        {NApp::ETargetUse::eDelete, why + " und wird nicht gelöscht."},
        {NApp::ETargetUse::eStart, why + "."},
    };
    NTest::RunAsOrdinaryUser([&] {
        for (const auto& c : cases)
            EXPECT_EQ(std::string(NApp::TargetRefusal(Path("gesperrt.mdb").c_str(), c.use).GetString()), c.text);
    });
}

// ------------------------------------------------------------------------------- open

TEST_F(CProjectFilesTest, OpenSwitchesMonitoringOnAndReorganisesWithoutAsking)
{
    CDbManager other;
    other.Init(&g_dbSchemaTvx);
    other.Create(Path("anders.mdb").c_str());
    other.Close();
    g_settings.m_strProjectDir = m_dir.path().toUtf8().constData();
    m_chooser.m_answers = {Path("anders.mdb")};
    m_files.OnProjectOpen();
    EXPECT_STREQ(m_chooser.m_strFolder.GetString(), m_dir.path().toUtf8().constData());
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"close", "open ANDERS", "opened, monitoring on"}));
    EXPECT_TRUE(m_db.m_bReorgWithoutAsking);
    EXPECT_TRUE(Log().contains("Projektdatei ANDERS geöffnet..."));
    ExpectRemembered("ANDERS", "anders.mdb");
}

TEST_F(CProjectFilesTest, OpenOfAForeignFileOpensTheOldProjectAgain)
{
    const QByteArray old = OldBytes();
    WriteBytes(Path("fremd.mdb"), QByteArray("Dies ist keine Datenbank.").repeated(100));
    m_chooser.m_answers = {Path("fremd.mdb")};
    NTest::CMsgBoxAnswerer boxes({IDOK});
    m_files.OnProjectOpen();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Find("keine Projektdatenbank"), -1);
    EXPECT_FALSE(Log().contains("geöffnet"));
    ExpectNothingRemembered();
    EXPECT_EQ(Bytes(Path("fremd.mdb")), QByteArray("Dies ist keine Datenbank.").repeated(100));
    ExpectOldProjectOpen(old);
}

// ------------------------------------------------------------------------------- copy

TEST_F(CProjectFilesTest, CopyContinuesWithTheCopy)
{
    const QByteArray old = OldBytes();
    m_chooser.m_answers = {Path("Kopie.mdb")};
    NTest::CMsgBoxAnswerer boxes({IDYES});
    m_files.OnProjectCopy();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, CString("Projekt ALT in ") + Path("Kopie.mdb").c_str() + " kopieren ?");
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"close", "open KOPIE", "opened"}));
    EXPECT_TRUE(Log().contains(QString::fromStdString("Projektdatei ALT nach " + Path("Kopie.mdb") + " kopiert...")));
    ExpectRemembered("KOPIE", "Kopie.mdb");
    m_db.Close();
    EXPECT_EQ(Bytes(Path("Kopie.mdb")), old);
    EXPECT_EQ(Bytes(Path("alt.mdb")), old);
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".part").isEmpty());
}

TEST_F(CProjectFilesTest, CopyOverAnExistingTargetReplacesIt)
{
    MakeProjectFile(Path("ziel.mdb"));
    WriteBytes(Path("ziel.mdb-journal"), "altes Journal");
    m_chooser.m_answers = {Path("ziel.mdb")};
    NTest::CMsgBoxAnswerer boxes({IDYES});
    m_files.OnProjectCopy();
    EXPECT_STREQ(m_host.m_name.GetString(), "ZIEL");
    EXPECT_FALSE(QFile::exists(m_dir.filePath("ziel.mdb-journal")));
}

// The hold on the unit's links goes with the copy: the copy has the source's, whatever its
// target had before; the source keeps its own.
struct SHeldCopy
{
    const char* name;
    bool bSourceHeld;
    bool bTargetHeld; // an existing target with a hold of its own
};

void PrintTo(const SHeldCopy& c, std::ostream* os)
{
    *os << c.name;
}

class CProjectCopyHoldTest : public CProjectFilesTest, public ::testing::WithParamInterface<SHeldCopy>
{
  protected:
    // The hold as the central-unit manager made for the open project has it.
    static bool Held()
    {
        return CZntrMngr().GetPrgStale();
    }
    static void Hold(bool bHeld)
    {
        ASSERT_TRUE(CZntrMngr().SetPrgStale(bHeld));
    }
};

TEST_P(CProjectCopyHoldTest, CopyHasTheSourcesHold)
{
    if (GetParam().bTargetHeld)
    {
        MakeProjectFile(Path("ziel.mdb"));
        ASSERT_EQ(m_host.InitProject("ZIEL", Path("ziel.mdb").c_str(), FALSE).Get(), 1);
        ASSERT_NO_FATAL_FAILURE(Hold(true));
        ASSERT_EQ(m_host.InitProject("ALT", Path("alt.mdb").c_str(), FALSE).Get(), 1);
    }
    ASSERT_NO_FATAL_FAILURE(Hold(GetParam().bSourceHeld));
    m_chooser.m_answers = {Path("ziel.mdb")};
    NTest::CMsgBoxAnswerer boxes({IDYES});
    m_files.OnProjectCopy();
    ASSERT_STREQ(m_host.m_name.GetString(), "ZIEL");
    EXPECT_EQ(Held(), GetParam().bSourceHeld);
    ASSERT_EQ(m_host.InitProject("ALT", Path("alt.mdb").c_str(), FALSE).Get(), 1);
    EXPECT_EQ(Held(), GetParam().bSourceHeld);
}

INSTANTIATE_TEST_SUITE_P(Copy, CProjectCopyHoldTest,
                         ::testing::Values(SHeldCopy{"HeldToNew", true, false}, SHeldCopy{"HeldOverHeld", true, true},
                                           SHeldCopy{"FreeOverHeld", false, true}),
                         [](const ::testing::TestParamInfo<SHeldCopy>& info) { return info.param.name; });

TEST_F(CProjectFilesTest, CopyNotConfirmedDoesNothing)
{
    m_chooser.m_answers = {Path("Kopie.mdb")};
    NTest::CMsgBoxAnswerer boxes({IDNO});
    m_files.OnProjectCopy();
    EXPECT_TRUE(m_host.m_calls.empty());
    EXPECT_FALSE(QFile::exists(m_dir.filePath("Kopie.mdb")));
}

TEST_F(CProjectFilesTest, CopyOntoItselfRefused)
{
    m_chooser.m_answers = {m_dir.path().toStdString() + "/./alt.mdb"};
    NTest::CMsgBoxAnswerer boxes({IDOK});
    m_files.OnProjectCopy();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Find("auf sich selbst"), -1);
    EXPECT_TRUE(m_host.m_calls.empty());
}

TEST_F(CProjectFilesTest, CopyOfAMissingSourceRefusedBeforeClosing)
{
    m_host.m_path = Path("weg.mdb").c_str();
    m_chooser.m_answers = {Path("Kopie.mdb")};
    NTest::CMsgBoxAnswerer boxes({IDYES, IDOK});
    m_files.OnProjectCopy();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_NE(boxes.Last().text.Find("ist nicht vorhanden"), -1);
    EXPECT_TRUE(m_host.m_calls.empty());
    EXPECT_FALSE(QFile::exists(m_dir.filePath("Kopie.mdb")));
}

TEST_F(CProjectFilesTest, CopyIntoAFolderThatTakesNoFileLeavesBothAsTheyWere)
{
    const QByteArray old = OldBytes();
    // Not even root can create a file there.
    m_chooser.m_answers = {"/proc/tvx_kopie.mdb"};
    NTest::CMsgBoxAnswerer boxes({IDYES, IDOK});
    m_files.OnProjectCopy();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_NE(boxes.Last().text.Find("konnte nicht nach /proc/tvx_kopie.mdb kopiert werden"), -1);
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"close", "open ALT", "opened"}));
    ExpectNothingRemembered();
    ExpectOldProjectOpen(old);
}

TEST_F(CProjectFilesTest, CopyOnAFullDiskKeepsSourceAndOldTarget)
{
    const QByteArray old = OldBytes();
    ASSERT_GT(old.size(), 8192);
    const QByteArray oldTarget = MakeProjectFile(Path("ziel.mdb"));
    m_chooser.m_answers = {Path("ziel.mdb")};
    NTest::CMsgBoxAnswerer boxes({IDYES, IDOK});
    // The disk is full after half the file: writes beyond that fail.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    full.rlim_cur = static_cast<rlim_t>(old.size() / 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    m_files.OnProjectCopy();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehler");
    EXPECT_EQ(Bytes(Path("ziel.mdb")), oldTarget);
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".part").isEmpty());
    ExpectNothingRemembered();
    ExpectOldProjectOpen(old);
}

// ------------------------------------------------------------------------------- delete

TEST_F(CProjectFilesTest, DeleteRemovesTheClosedProjectsFile)
{
    NTest::CMsgBoxAnswerer boxes({IDYES});
    m_files.OnProjectDelete();
    EXPECT_STREQ(boxes.Last().text.GetString(), "Projekt ALT wirklich löschen ?");
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"close"}));
    EXPECT_TRUE(m_host.m_name.IsEmpty());
    EXPECT_FALSE(QFile::exists(m_dir.filePath("alt.mdb")));
    EXPECT_TRUE(Log().contains("Projektdatei ALT gelöscht !"));
}

// A deleted project's hold on the unit's links goes with it: a new project made under its name
// does not inherit it.
TEST_F(CProjectFilesTest, DeleteDropsTheProjectsHold)
{
    ASSERT_TRUE(CZntrMngr().SetPrgStale(true));
    NTest::CMsgBoxAnswerer boxes({IDYES});
    m_files.OnProjectDelete();
    ASSERT_FALSE(QFile::exists(m_dir.filePath("alt.mdb")));
    m_chooser.m_answers = {Path("alt.mdb")};
    m_files.OnProjectNew();
    ASSERT_STREQ(m_host.m_name.GetString(), "ALT");
    EXPECT_FALSE(CZntrMngr().GetPrgStale());
}

// A project opened through a link to its file and deleted: the link goes, the file it named
// stays, and so does that file's hold on the unit's links.
TEST_F(CProjectFilesTest, DeletingALinkKeepsTheHoldOfTheFileItNamed)
{
    ASSERT_TRUE(CZntrMngr().SetPrgStale(true));
    m_host.CloseOpenProject();
    ASSERT_TRUE(QFile::link(m_dir.filePath("alt.mdb"), m_dir.filePath("verweis.mdb")));
    ASSERT_EQ(m_host.InitProject("VERWEIS", Path("verweis.mdb").c_str(), FALSE).Get(), 1);
    ASSERT_TRUE(CZntrMngr().GetPrgStale()) << "the link names the held file";
    NTest::CMsgBoxAnswerer boxes({IDYES});
    m_files.OnProjectDelete();
    ASSERT_TRUE(QFile::exists(m_dir.filePath("alt.mdb")));
    ASSERT_EQ(m_host.InitProject("ALT", Path("alt.mdb").c_str(), FALSE).Get(), 1);
    EXPECT_TRUE(CZntrMngr().GetPrgStale()) << "alt.mdb lost its hold with the deleted link";
}

// "Speichern unter" onto a link that names another, held project: whichever file ends with the
// copy has the source's hold, the file with the other project keeps its own.
TEST_F(CProjectFilesTest, CopyOntoALinkToAHeldProject)
{
    MakeProjectFile(Path("ziel.mdb"));
    ASSERT_EQ(m_host.InitProject("ZIEL", Path("ziel.mdb").c_str(), FALSE).Get(), 1);
    ASSERT_TRUE(CZntrMngr().SetPrgStale(true));
    ASSERT_EQ(m_host.InitProject("ALT", Path("alt.mdb").c_str(), FALSE).Get(), 1);
    ASSERT_FALSE(CZntrMngr().GetPrgStale());
    ASSERT_TRUE(QFile::link(m_dir.filePath("ziel.mdb"), m_dir.filePath("verweis.mdb")));
    const QByteArray zielBefore = Bytes(Path("ziel.mdb"));
    m_chooser.m_answers = {Path("verweis.mdb")};
    NTest::CMsgBoxAnswerer boxes({IDYES, IDOK, IDOK});
    m_files.OnProjectCopy();
    std::string told;
    for (const auto& b : boxes.Boxes())
        told += b.caption.Str() + ": " + b.text.Str() + "\n";
    std::printf("boxes:\n%s", told.c_str());
    const bool bLinkStays = QFileInfo(m_dir.filePath("verweis.mdb")).isSymLink();
    std::printf("link stays: %d, ziel changed: %d\n", bLinkStays, Bytes(Path("ziel.mdb")) != zielBefore);
    // The copy went somewhere: its file has no hold (the source has none).
    if (QFile::exists(m_dir.filePath("verweis.mdb")))
    {
        ASSERT_EQ(m_host.InitProject("VERWEIS", Path("verweis.mdb").c_str(), FALSE).Get(), 1);
        EXPECT_EQ(CZntrMngr().GetPrgStale(), bLinkStays) << "the copy's hold";
    }
    ASSERT_EQ(m_host.InitProject("ZIEL", Path("ziel.mdb").c_str(), FALSE).Get(), 1);
    if (!bLinkStays)
    {
        EXPECT_TRUE(CZntrMngr().GetPrgStale()) << "ziel.mdb, untouched, lost its hold";
    }
}

// "Speichern unter" onto a link to the open project itself is refused, the hold stays.
TEST_F(CProjectFilesTest, CopyOntoALinkToItselfRefusedKeepsTheHold)
{
    ASSERT_TRUE(CZntrMngr().SetPrgStale(true));
    ASSERT_TRUE(QFile::link(m_dir.filePath("alt.mdb"), m_dir.filePath("verweis.mdb")));
    m_chooser.m_answers = {Path("verweis.mdb")};
    NTest::CMsgBoxAnswerer boxes({IDOK, IDYES, IDOK});
    m_files.OnProjectCopy();
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_NE(boxes.Boxes()[0].text.Find("auf sich selbst"), -1) << boxes.Boxes()[0].text.Str();
    EXPECT_TRUE(QFile::exists(m_dir.filePath("alt.mdb")));
    ASSERT_EQ(m_host.InitProject("ALT", Path("alt.mdb").c_str(), FALSE).Get(), 1);
    EXPECT_TRUE(CZntrMngr().GetPrgStale());
}

// A project opened through a linked folder and deleted: the file is gone, and so is its hold;
// a new project under the real name does not inherit it.
TEST_F(CProjectFilesTest, DeletedThroughALinkedFolderDropsTheHold)
{
    ASSERT_TRUE(CZntrMngr().SetPrgStale(true));
    m_host.CloseOpenProject();
    ASSERT_TRUE(QFile::link(m_dir.path(), m_dir.filePath("ordner")));
    const std::string viaFolder = Path("ordner") + "/alt.mdb";
    ASSERT_EQ(m_host.InitProject("ALT", viaFolder.c_str(), FALSE).Get(), 1);
    ASSERT_TRUE(CZntrMngr().GetPrgStale());
    NTest::CMsgBoxAnswerer boxes({IDYES});
    m_files.OnProjectDelete();
    ASSERT_FALSE(QFile::exists(m_dir.filePath("alt.mdb")));
    m_chooser.m_answers = {Path("alt.mdb")};
    m_files.OnProjectNew();
    ASSERT_STREQ(m_host.m_name.GetString(), "ALT");
    EXPECT_FALSE(CZntrMngr().GetPrgStale());
}

// Two installations (program folders of their own) keep their own registry values: a hold set
// in one is none of the other's, and each keeps its own.
TEST_F(CProjectFilesTest, TwoInstallationsKeepTheirOwnHold)
{
    const std::string a = Path("a.conf");
    const std::string b = Path("b.conf");
    NPlat::SetProfileFile(a.c_str());
    ASSERT_TRUE(CZntrMngr().SetPrgStale(true));
    NPlat::SetProfileFile(b.c_str());
    EXPECT_FALSE(CZntrMngr().GetPrgStale());
    NPlat::SetProfileFile(a.c_str());
    EXPECT_TRUE(CZntrMngr().GetPrgStale());
    NPlat::SetProfileFolder(Path("profile").c_str());
}

// An installation that keeps its registry values in its own folder, where a hold was written by
// the project file's full path (as before holds of files in that folder were kept relative to
// it): the hold still holds, goes over to the file's entry relative to the folder when it is
// read, and goes whole when it ends.
TEST_F(CProjectFilesTest, AHoldWrittenByTheFullPathStillHoldsAndGoesOver)
{
    NPlat::SetProfileFile(Path("TVX4800.conf").c_str());
    const QString whole = QFileInfo(m_dir.filePath("alt.mdb")).canonicalFilePath().replace("/", "%2F");
    const QByteArray entry = whole.toUtf8();
    ASSERT_TRUE(NPlat::WriteProfileInt("Links Held Off", entry.constData(), 1));
    {
        CZntrMngr zntr;
        EXPECT_TRUE(zntr.GetPrgStale());
        EXPECT_EQ(NPlat::GetProfileInt("Links Held Off", entry.constData(), 0), 0) << "not gone over";
        EXPECT_EQ(NPlat::GetProfileInt("Links Held Off", "alt.mdb", 0), 1);
    }
    EXPECT_TRUE(CZntrMngr().GetPrgStale());
    ASSERT_TRUE(NPlat::WriteProfileInt("Links Held Off", entry.constData(), 1));
    {
        CZntrMngr zntr;
        ASSERT_TRUE(zntr.SetPrgStale(false));
    }
    EXPECT_FALSE(CZntrMngr().GetPrgStale());
    EXPECT_EQ(NPlat::GetProfileInt("Links Held Off", entry.constData(), 0), 0);
    NPlat::SetProfileFolder(Path("profile").c_str());
}

TEST_F(CProjectFilesTest, DeleteNotConfirmedKeepsTheProject)
{
    NTest::CMsgBoxAnswerer boxes({IDNO});
    m_files.OnProjectDelete();
    EXPECT_TRUE(m_host.m_calls.empty());
    EXPECT_TRUE(QFile::exists(m_dir.filePath("alt.mdb")));
    EXPECT_FALSE(Log().contains("gelöscht"));
}

TEST_F(CProjectFilesTest, DeleteOfAProjectStillOpenRefused)
{
    m_host.m_bHeldOpen = true;
    NTest::CMsgBoxAnswerer boxes({IDYES, IDOK});
    m_files.OnProjectDelete();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, CString("Datei ") + Path("alt.mdb").c_str() + " konnte nicht gelöscht werden.");
    EXPECT_TRUE(QFile::exists(m_dir.filePath("alt.mdb")));
    EXPECT_STREQ(m_host.m_name.GetString(), "ALT");
    EXPECT_TRUE(Log().contains("Projektdatei ALT konnte nicht gelöscht werden !"));
}

TEST(ProjectFile, DeleteReportsAFileThatStays)
{
    EXPECT_FALSE(NApp::DeleteProjectFile("/proc/version"));
    EXPECT_TRUE(QFile::exists("/proc/version"));
}

} // namespace
