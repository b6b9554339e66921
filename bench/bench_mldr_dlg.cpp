// The module editor on a project of 1,000 modules with 24 rows each: the dialog made and opened
// until both grids are filled (the modules, and the rows of the first one), against a window with
// two QTableViews over QStandardItemModels filled with the same rows read with the SQLite C
// library on an open connection. BM_EditorOverTableView reports the ratio of the two times.
#include "bench/compare.h"
#include "bench/mldr_project.h"
#include "bench/offscreen_app.h"
#include "bench/project_file.h"
#include "controls/grid_ctlg.h"
#include "editors/ui/mldr_dlg.h"
#include "framework/dbmanager.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"

#include <QCoreApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace
{
constexpr int kModules = NBench::kMldrModules;

using NBench::App;

NBench::CProjectFile& File()
{
    return NBench::MldrProjectFile();
}

class CHost : public IMldrDlgHost
{
  public:
    bool HasRight(int) const override
    {
        return true;
    }
    bool CheckUserLevel(int) override
    {
        return true;
    }
};

// The open project as the editor finds it: the database, the module manager, the settings in
// 3964R mode.
class CProject
{
  public:
    CProject()
    {
        NMr::SetCtlgGrid(&m_access);
        m_prop.m_prot.m_nProtId = CPropCard::eProt3964R;
        m_prop.m_prot.m_nSpsDB = 20;
        m_prop.m_prot.m_nSpsExtDB = 50;
        SetLivePropCard(&m_prop);
        g_pDbManager = &m_db;
        m_db.Init(&g_dbSchemaTvx);
        m_db.Open(File().Path().c_str());
        m_pMldr = std::make_unique<NMldr::CMngr>();
        g_pMldrMngr = m_pMldr.get();
    }
    ~CProject()
    {
        g_pMldrMngr = nullptr;
        m_pMldr.reset();
        m_db.Close();
        g_pDbManager = nullptr;
        SetLivePropCard(nullptr);
        NMr::SetCtlgGrid(nullptr);
    }
    // Opens the editor until both grids are filled and closes it; the rows of both grids.
    int OpenEditor()
    {
        CMldrDlg dlg(nullptr, &m_host);
        dlg.Create(nullptr);
        const int nRows = dlg.m_mldrGrid.GetRowCount() + dlg.m_ioGrid.GetRowCount();
        dlg.DestroyWindow();
        g_pMldrMngr->OnCloseCard();
        // What the window left posted is handled here, not in the peer's time.
        QCoreApplication::processEvents();
        return nRows;
    }

  private:
    QApplication& m_app = App();
    CGridCtlgAccess m_access;
    CPropCard m_prop;
    CDbManager m_db;
    CHost m_host;
    std::unique_ptr<NMldr::CMngr> m_pMldr;
};

// Fills the model with every row of the query, each field as its text.
int FillModel(sqlite3* pDb, const char* pszQuery, QStandardItemModel& model)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(pDb, pszQuery, -1, &stmt, nullptr);
    const int nCols = sqlite3_column_count(stmt);
    model.setColumnCount(nCols);
    int nRow = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
    {
        QList<QStandardItem*> items;
        for (int i = 0; i < nCols; ++i)
            items.append(new QStandardItem(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i))));
        model.appendRow(items);
        ++nRow;
    }
    sqlite3_finalize(stmt);
    return nRow;
}

// The peer: a window with the two tables, their models filled from the same rows.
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
        int n = 0;
        {
            n = Fill();
        }
        QCoreApplication::processEvents();
        return n;
    }

  private:
    int Fill()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* modules = new QTableView(&window);
        auto* rows = new QTableView(&window);
        layout->addWidget(modules);
        layout->addWidget(rows);
        QStandardItemModel moduleModel;
        QStandardItemModel rowModel;
        int n = FillModel(m_pDb,
                          "SELECT MelderID,MelderSNr,MelderTyp,MelderDevType,MelderOrt,MelderGruppe,MelderNorm,"
                          "MelderBenutzt,MelderBus,MelderVdw,MelderRegNr FROM MelderS ORDER BY MelderSNr",
                          moduleModel);
        n += FillModel(m_pDb,
                       "SELECT MelderEAID,Bez,EANutz,Typ,Nr,Norm,EABenutzt,io_MgCode FROM MelderEA WHERE MelderSnr = "
                       "(SELECT MelderSNr FROM MelderS ORDER BY MelderSNr LIMIT 1) ORDER BY MelderEAID",
                       rowModel);
        modules->setModel(&moduleModel);
        rows->setModel(&rowModel);
        window.show();
        modules->setModel(nullptr);
        rows->setModel(nullptr);
        return n;
    }

    QApplication& m_app = App();
    sqlite3* m_pDb = nullptr;
};

void BM_OpenEditor(benchmark::State& state)
{
    CProject project;
    for (auto _ : state)
        benchmark::DoNotOptimize(project.OpenEditor());
    state.SetItemsProcessed(state.iterations() * kModules);
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

void BM_TableViewPeer(benchmark::State& state)
{
    CPeer peer;
    for (auto _ : state)
        benchmark::DoNotOptimize(peer.Open());
    state.SetItemsProcessed(state.iterations() * kModules);
}
BENCHMARK(BM_TableViewPeer)->Unit(benchmark::kMillisecond);

// Both in each iteration; the counter "ratio" is the editor's time over the peer's.
void BM_EditorOverTableView(benchmark::State& state)
{
    CProject project;
    CPeer peer;
    NBench::Compare(
        state, [&] { benchmark::DoNotOptimize(project.OpenEditor()); }, [&] { benchmark::DoNotOptimize(peer.Open()); });
}
BENCHMARK(BM_EditorOverTableView)->Unit(benchmark::kMillisecond);

} // namespace
