// The link editor opened on a project of 2,000 links (two outputs each and a condition of five
// operands) until its link list is filled and shown, against a QTableView over a
// QStandardItemModel filled with the same rows (id, name, disabled, order, delay in name order)
// read with the SQLite C library on an open connection. The "ratio" counter gives the editor's
// time over the peer's (both run in each iteration). Opening the project file is not part of
// either side.
#include "bench/compare.h"
#include "bench/offscreen_app.h"
#include "bench/project_file.h"
#include "controls/grid_ctlg.h"
#include "framework/dbmanager.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vrkn_mngr.h"
#include "project/prop_card.h"

#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace
{
constexpr int kLinks = 2000;
constexpr int kModules = 50;
constexpr const char* kRawQuery =
    "SELECT vk_Id,vk_Kn,vk_Disabled,vk_Order,vk_Delay FROM vkF_Vrkn ORDER BY vk_Kn COLLATE NOCASE";

using NBench::App;

// 50 modules at bus positions 1 to 50 with 4 inputs and 4 outputs each; link n drives the
// outputs of module n % 50 + 1 from five inputs of other modules.
NBench::CProjectFile& File()
{
    static NBench::CProjectFile file([](CDbManager& db) {
        db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp, MelderBus, MelderBenutzt) "
                   "SELECT i, printf('%07d', 1000000 + i), 'Kabo', i, 1 FROM n",
                   {kModules}, TRUE);
        db.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                   "INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, EABenutzt, Nr) "
                   "SELECT i + 1, printf('%07d', 1000001 + i / 8), CASE WHEN i % 8 < 4 THEN 'E' ELSE 'A' END, "
                   "printf('%07d-%s%d', 1000001 + i / 8, CASE WHEN i % 8 < 4 THEN 'E' ELSE 'A' END, i % 4 + 1), "
                   "-1, i % 4 + 1 FROM n",
                   {kModules * 8}, TRUE);
        g_pDbManager = &db;
        {
            CVrknMngr mngr;
            CDbTrans trans(&db);
            for (int i = 0; i < kLinks; ++i)
            {
                const auto io = [](int nModule, const char* pszKind, int nNr) {
                    return CString(
                        (std::to_string(1000000 + nModule % kModules + 1) + "-" + pszKind + std::to_string(nNr))
                            .c_str());
                };
                CVrknCard card;
                card.m_strName.Format("Verknüpfung %04d", i);
                card.m_outs.emplace_back(io(i, "A", 1 + i % 4));
                card.m_outs.emplace_back(io(i, "A", 1 + (i + 1) % 4), TRUE);
                for (int k = 0; k < 5; ++k)
                {
                    if (k > 0)
                        card.m_condition.AddTail(CSymbol(k % 2 ? eSymAnd : eSymOr, CString(), 0));
                    card.m_condition.AddTail(CSymbol(eSymOperand, io(i + k + 1, "E", 1 + k % 4), 0));
                }
                int nId = 0;
                mngr.OnMakeCard(&card, &nId);
                mngr.OnCloseCard();
            }
            trans.Commit();
        }
        g_pDbManager = nullptr;
    });
    return file;
}

// The program's side: the project open, the editor made and shown (its initialisation fills
// the list, the pick lists and the first link), then closed again.
class CEditor
{
  public:
    CEditor()
    {
        NMr::SetCtlgGrid(&m_access);
        SetLivePropCard(&m_prop);
        m_db.Init(&g_dbSchemaTvx);
        m_db.Open(File().Path().c_str());
        g_pDbManager = &m_db;
    }
    ~CEditor()
    {
        g_pDbManager = nullptr;
        m_db.Close();
        SetLivePropCard(nullptr);
        NMr::SetCtlgGrid(nullptr);
    }
    int Open()
    {
        CVrknDlg dlg;
        dlg.Create();
        const int nRows = dlg.m_grCtlg.GetRowCount();
        dlg.DestroyWindow();
        return nRows;
    }

  private:
    QApplication& m_app = App();
    CGridCtlgAccess m_access;
    CPropCard m_prop;
    CDbManager m_db;
};

// The peer: the same rows read with the SQLite C library into a standard item model shown in
// a table view.
class CPeer
{
  public:
    CPeer()
    {
        sqlite3_open_v2(File().Path().c_str(), &m_pDb, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~CPeer()
    {
        sqlite3_close(m_pDb);
    }
    int Open()
    {
        QStandardItemModel model(0, 4);
        model.setHorizontalHeaderLabels({"Name", "Sperren", "Reihenfolge", "Verzögerung in Sek."});
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_pDb, kRawQuery, -1, &stmt, nullptr);
        int nRow = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
        {
            QList<QStandardItem*> items;
            auto* pName =
                new QStandardItem(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))));
            pName->setData(sqlite3_column_int(stmt, 0), Qt::UserRole);
            items << pName << new QStandardItem(QString::fromUtf8(sqlite3_column_int(stmt, 2) ? "Ja" : "Nein"))
                  << new QStandardItem(QString::number(sqlite3_column_int(stmt, 3)))
                  << new QStandardItem(QString::number(sqlite3_column_int(stmt, 4)));
            model.appendRow(items);
            ++nRow;
        }
        sqlite3_finalize(stmt);
        QTableView view;
        view.setModel(&model);
        view.resize(900, 600);
        view.show();
        return nRow;
    }

  private:
    QApplication& m_app = App();
    sqlite3* m_pDb = nullptr;
};

void BM_OpenEditor(benchmark::State& state)
{
    CEditor editor;
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.Open());
    state.SetItemsProcessed(state.iterations() * kLinks);
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

void BM_TableViewPeer(benchmark::State& state)
{
    CPeer peer;
    for (auto _ : state)
        benchmark::DoNotOptimize(peer.Open());
    state.SetItemsProcessed(state.iterations() * kLinks);
}
BENCHMARK(BM_TableViewPeer)->Unit(benchmark::kMillisecond);

void BM_EditorOverTableView(benchmark::State& state)
{
    CEditor editor;
    CPeer peer;
    NBench::Compare(
        state, [&] { benchmark::DoNotOptimize(editor.Open()); }, [&] { benchmark::DoNotOptimize(peer.Open()); });
}
BENCHMARK(BM_EditorOverTableView)->Unit(benchmark::kMillisecond);

} // namespace
