/*
 * Builds a scratch user file in a temporary folder for the user dialog tests. SetUp points the
 * manager, the global manager pointer, the catalogue grid access, the profile folder and the log
 * directory at that folder, and TearDown puts those global settings back. AddUser and Records both
 * work on the same TVX.USR, so records made through the manager can be read back raw.
 */
#include "tests/app/ui/user_fixture.h"

#include "framework/recfile.h"
#include "tests/app/core/usrfile_fixture.h"

#include <QFile>

namespace NTest
{

void CUserDialogTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QFile file(m_dir.filePath("TVX.USR"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file starts as exactly two records of zero bytes, each REC_SIZE long, before the manager
    // is opened on it.
    file.write(QByteArray(2 * NUsr::CMngr::REC_SIZE, '\0'));
    file.close();
    // The manager is given the base name "TVX", while the file written above is "TVX.USR" in the
    // same folder.
    m_mngr.SetFile(m_dir.filePath("TVX").toUtf8().constData());
    // The global pointer is set so that dialog code reaching the user manager through it uses this
    // fixture's manager. TearDown clears it again.
    g_pUsrMngr = &m_mngr;
    // The previous grid access is kept so TearDown can restore it and later tests are not left
    // pointing at this fixture's object.
    m_pOldAccess = NMr::SetCtlgGrid(&m_access);
    NPlat::SetProfileFolder(m_dir.filePath("profile").toUtf8().constData());
    g_logUserInfo.SetDirectory(m_dir.path().toUtf8().constData());
    // Clearing the current user here means each test starts logged out until it calls CheckLogin.
    g_login.g_curUser.Clear();
}

void CUserDialogTest::TearDown()
{
    g_login.g_curUser.Clear();
    g_pUsrMngr = nullptr;
    NMr::SetCtlgGrid(m_pOldAccess);
    g_logUserInfo.SetDirectory("");
}

int CUserDialogTest::AddUser(const char* name, const char* password, std::initializer_list<int> rights)
{
    return NTest::AddUser(m_mngr, name, password, rights);
}

std::vector<NUsr::CCard> CUserDialogTest::Records()
{
    std::vector<NUsr::CCard> cards;
    NLib::CRecFile file;
    if (!file.Open(m_dir.filePath("TVX.USR").toUtf8().constData(), NUsr::CMngr::REC_SIZE))
        return cards;
    NLib::CRecFile::CPos pos(file);
    WORD buf[NUsr::CMngr::REC_SIZE / 2];
    NUsr::CMngr decoder;
    // The file is walked in record order, so the vector's index matches the record's position in
    // the file.
    for (BOOL ok = pos.First(buf); ok; ok = pos.Next(buf))
    {
        NUsr::CCard card;
        // A record that fails to decode is skipped rather than added empty.
        if (decoder.DecodeCard(buf, NUsr::CMngr::REC_SIZE, &card))
            cards.push_back(card);
    }
    return cards;
}

} // namespace NTest
