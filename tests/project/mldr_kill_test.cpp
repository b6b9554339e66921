// A program killed in the middle of saving a large module leaves a sound file that holds the
// module either as it was or as it was being saved, never a mix.
#include "framework/dbmanager.h"
#include "project/mldr_mngr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using NMldr::CCard;

// Generation g of the module: its location says "G<g>", every row is named after g, and odd
// generations have fewer rows, so that a save also deletes or inserts rows.
CCard Generation(CCard card, int nGen)
{
    const int nRows = nGen % 2 ? 80 : 120;
    card.m_strOrt.Format("G%d", nGen);
    card.m_arrIo.resize(static_cast<std::size_t>(nRows));
    for (int i = 0; i < nRows; ++i)
    {
        CCard::CIo& io = card.m_arrIo[static_cast<std::size_t>(i)];
        io.m_cTyp = 'E';
        io.m_nNr = static_cast<BYTE>(i + 1);
        io.m_strBez.Format("G%d-E%d", nGen, i + 1);
        io.m_nBenutzt = 1;
    }
    return card;
}

// The child: saves the next generation again and again until it is killed; after the first
// save it writes one byte to the pipe.
[[noreturn]] void SaveForever(const std::string& path, int fdReady)
{
    CDbManager db;
    g_pDbManager = &db;
    db.Init(&g_dbSchemaTvx);
    db.Open(path.c_str());
    NMldr::CMngr mngr;
    if (!mngr.OnTakeCardBySnr("0012345"))
        _exit(2);
    CCard* pCard = nullptr;
    mngr.GetCard(&pCard);
    int nGen = std::atoi(pCard->m_strOrt.GetString() + 1);
    bool bTold = false;
    while (true)
    {
        CCard next = Generation(*pCard, ++nGen);
        if (!mngr.OnModifyCard(&next))
            _exit(3);
        if (!bTold)
        {
            const char c = 1;
            if (write(fdReady, &c, 1) != 1)
                _exit(4);
            bTold = true;
        }
    }
}

std::string Query(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return std::string("error: ") + sqlite3_errmsg(db);
    while (sqlite3_step(stmt) == SQLITE_ROW)
    {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            out += i ? "," : "";
            out += text ? reinterpret_cast<const char*>(text) : "";
        }
        out += ";";
    }
    sqlite3_finalize(stmt);
    return out;
}

TEST(MldrKill, KilledSaveLeavesTheOldOrTheNewModule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("TVX.MDB").toStdString();
    {
        CDbManager db;
        g_pDbManager = &db;
        db.Init(&g_dbSchemaTvx);
        db.Create(path.c_str());
        db.CheckDb();
        NMldr::CMngr mngr;
        CCard card;
        card.m_strSnr = "0012345";
        card.m_strTyp = "Pelzan";
        card = Generation(card, 0);
        LONG nId = 0;
        ASSERT_TRUE(mngr.OnMakeCard(&card, &nId));
        mngr.OnCloseCard();
        db.Close();
        g_pDbManager = nullptr;
    }

    std::mt19937 rng(17);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    for (int nRound = 0; nRound < 20; ++nRound)
    {
        SCOPED_TRACE("round " + std::to_string(nRound));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            close(fds[0]);
            SaveForever(path, fds[1]);
        }
        close(fds[1]);
        char c = 0;
        const bool bReady = read(fds[0], &c, 1) == 1;
        close(fds[0]);
        if (bReady)
            usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(bReady) << "the child ended with " << WEXITSTATUS(status);

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(Query(db, "PRAGMA integrity_check"), "ok;");
        const std::string strOrt = Query(db, "SELECT MelderOrt FROM MelderS");
        ASSERT_EQ(strOrt.front(), 'G') << strOrt;
        const int nGen = std::atoi(strOrt.c_str() + 1);
        const std::string strGen = "G" + std::to_string(nGen) + "-%";
        const std::string count = "SELECT COUNT(*), SUM(Bez LIKE '" + strGen + "') FROM MelderEA";
        const std::string expected = nGen % 2 ? "80,80;" : "120,120;";
        EXPECT_EQ(Query(db, count.c_str()), expected) << "generation " << nGen;
        sqlite3_close(db);
    }
}

} // namespace
