// Every list window of the program as a user meets it on a large project: long locations (80
// characters), template and group names of 32 characters, runs named by date and template, long
// identifiers, link and marker names. Each window is opened from the menu (the BACnet list, whose
// command needs a unit with BACnet, and the module selection, which nothing opens, directly),
// pictured, and measured: every column shows its heading and its widest text or can be scrolled
// to, and no control reaches past the window's edge. Every window of the program, and every
// dialog it opens, fits the smallest screen (1280 x 800) at its smallest size.
#include "app/core/cmdids.h"
#include "app/core/login.h"
#include "app/core/usrmngr.h"
#include "app/ui/about_dlg.h"
#include "app/ui/login_dlg.h"
#include "app/ui/tvxapp.h"
#include "app/ui/tvxview.h"
#include "controls/grid.h"
#include "editors/bacnet_mngr.h"
#include "editors/ui/bacnet_dlg.h"
#include "editors/ui/confirm_boxes.h"
#include "editors/ui/flap_status_dlg.h"
#include "editors/ui/mldr_dlg.h"
#include "editors/ui/mldr_import_dlg.h"
#include "editors/ui/mrkr_dlg.h"
#include "editors/ui/outs_search_dlg.h"
#include "framework/dbmanager.h"
#include "link/prot_dp.h"
#include "link/ui/inbt_dlg.h"
#include "link/ui/sim_dlg.h"
#include "link/ui/test_dp_dlg.h"
#include "link/ui/test_modbus_dlg.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vrkn_card.h"
#include "logic/vrkn_mngr.h"
#include "maintenance/ui/count_down_dlg.h"
#include "maintenance/ui/maint_proc_search_dlg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_find_dlg.h"
#include "maintenance/ui/wrtn_grp_dlg.h"
#include "maintenance/ui/wrtn_grp_search_dlg.h"
#include "maintenance/ui/wrtn_pos_info.h"
#include "maintenance/ui/wrtn_print_dlg.h"
#include "maintenance/ui/wrtn_tmpl_dlg.h"
#include "maintenance/ui/wrtn_tmpl_search_dlg.h"
#include "maintenance/wrtn_card.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "platform/db/dao.h"
#include "platform/print/printpreview.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "tests/app/core/usrfile_fixture.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/serial/fake_serial_port.h"
#include "tests/support/ui/columns_whole.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace NTest;

namespace
{

// 80 characters each.
const char* const kOrtSued = "Gebäude Süd, 3. Obergeschoss, Technikzentrale Lüftung Nord-Ost, Achse C7 bis F12";
const char* const kOrtNord = "Verwaltungsgebäude Nord, Untergeschoss 2, Tiefgarage Zufahrt Ost, Abschnitt 9 W";
const char* const kGruppe = "Brandabschnitt 7 Treppenhaus Nord-Ost Ebene 3 bis 5";
// 32 characters each.
const char* const kTmpl = "Halbjahreswartung Lüftung Südost";
const char* const kGroup = "Brandabschnitt 7 Treppenhaus Süd";
const char* const kLink = "Entrauchung Treppenhaus Nord bei Brandalarm im Brandabschnitt 7, Ebene 3 und 4";
const char* const kMarker = "Merker Brandalarm Treppenhaus Nord-Ost Ebene 3";
const char* const kUser = "INBETRIEBNAHME01";

// The serials, types, locations and identifier stems of the modules on the bus.
struct SModule
{
    const char* pszSnr;
    const char* pszTyp;
    const char* pszDev;
    const char* pszOrt;
    const char* pszStem;
};
const SModule kModules[] = {
    {"0100001", "Tirl", "BSK", kOrtSued, "Zuluftklappe Brandabschnitt 7 Achse C Ebene 3"},
    {"0100002", "Tirlo", "ERK", kOrtNord, "Klappe Büro Süd"},
    {"0100003", "Rusk", "ERK", kOrtSued, "Rauchabzugsklappe Treppenhaus Nord-Ost Ebene 5"},
    {"0100004", "Kabo", "", kOrtNord, "Brandmeldezentrale Verwaltung Nord Linie 12"},
    {"0100005", "DISPQ", "", kOrtSued, "Anzeigetableau Feuerwehr"},
    {"0100006", "Tirl", "BSK", kOrtNord, "Abluftklappe Tiefgarage Zufahrt Ost Abschnitt"},
};
// The module whose dampers are in no group (the module selection offers it).
const char* const kFreeSnr = "0100006";

class ListWindows : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        {
            CMsgBoxAnswerer first({IDOK}); // the first start's missing default project
            ASSERT_TRUE(Start());
        }
        AddUser(*g_pUsrMngr, kUser, "Geheim-1", {NUsr::RIGHT_WRTN, NUsr::RIGHT_INBT, NUsr::RIGHT_USR, NUsr::RIGHT_SIM});
        AddUser(*g_pUsrMngr, "WARTUNGSFIRMA02", "Geheim-2", {NUsr::RIGHT_WRTN});
        ASSERT_TRUE(g_login.CheckLogin(kUser, "Geheim-1"));
        CPropCard& prop = GetLivePropCard();
        prop.m_opt.m_bShowIOname2 = TRUE;
        MakeModules();
        MakeMarkersAndLinks();
        MakeMaintenance();
    }

    void MakeModules()
    {
        int nBus = 0;
        for (const SModule& m : kModules)
        {
            NMldr::CCard card;
            card.m_strSnr = m.pszSnr;
            card.m_strTyp = m.pszTyp;
            card.m_strDevType = m.pszDev;
            card.m_strOrt = m.pszOrt;
            card.m_strGruppe = kGruppe;
            card.m_nBus = static_cast<WORD>(++nBus);
            card.m_nVdw = static_cast<WORD>(300 + nBus);
            card.m_nRegNr = static_cast<WORD>(100 + nBus);
            NMldr::CMngr::FitIoToType(card);
            for (NMldr::CCard::CIo& io : card.m_arrIo)
            {
                io.m_strBez.Format("%s.%c%d", m.pszStem, io.m_cTyp, io.m_nNr);
                io.m_strNutz.Format("GLT %s %c%d", m.pszStem, io.m_cTyp, io.m_nNr);
            }
            LONG nId = 0;
            ASSERT_TRUE(g_pMldrMngr->OnMakeCard(&card, &nId)) << m.pszSnr;
            g_pMldrMngr->OnCloseCard();
        }
        Exec("UPDATE MelderEA SET BACobjectDesc = 'Leitwarte ' || Bez || ' Süd'");
        ASSERT_NE(g_pBACnetMngr, nullptr);
        ASSERT_TRUE(g_pBACnetMngr->OnReassignObjects());
    }

    void MakeMarkersAndLinks()
    {
        for (int n = 1; n <= 3; ++n)
        {
            CString strName;
            strName.Format("%s %d", kMarker, n);
            Exec(("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,EABenutzt,Nr) VALUES (" +
                  std::to_string(9000 + n) + ",'','M','" + strName.Str() + "',-1," + std::to_string(n) + ")")
                     .c_str());
        }
        CVrknMngr mngr;
        CVrknCard card;
        card.m_strName = kLink;
        card.m_outs.emplace_back(CString(kModules[2].pszStem) + ".A1", FALSE);
        card.m_outs.emplace_back(CString(kMarker) + " 1", TRUE);
        card.m_condition.AddTail(CSymbol(eSymOperand, CString(kModules[3].pszStem) + ".E1", 1));
        card.m_condition.AddTail(CSymbol(eSymAnd, "", 2));
        card.m_condition.AddTail(CSymbol(eSymNot, "", 3));
        card.m_condition.AddTail(CSymbol(eSymOperand, CString(kMarker) + " 2", 4));
        card.m_nOrder = 1200;
        card.m_nDelay = 3600;
        int nId = 0;
        ASSERT_TRUE(mngr.OnMakeCard(&card, &nId));
        mngr.OnCloseCard();
    }

    void MakeMaintenance()
    {
        // A group of every motorised damper, a template of it and runs of that template.
        CWrtnGrpCard group;
        group.m_strName = kGroup;
        group.m_nStartDelay = 30;
        NMldr::CMotoSet set(g_pDbManager->GetDatabase());
        ASSERT_TRUE(g_pMldrMngr->OpenMotoSet(&set, 0, 1));
        while (set.ReadRow())
        {
            if (set.m_strSnr == kFreeSnr)
                continue;
            CWrtnGrpCard::CKlappe klappe;
            klappe.m_nIoId = set.m_nIoId;
            klappe.m_strBez = set.m_strBez;
            klappe.m_strSnr = set.m_strSnr;
            klappe.m_strOrt = set.m_strOrt;
            group.AddKlappe(klappe);
        }
        int nGroupId = 0;
        {
            CWrtnGrpCard current;
            CWrtnGrpMngr groups(&current);
            ASSERT_TRUE(groups.OnMakeCard(&group, &nGroupId));
        }
        group.m_nId = nGroupId;
        m_nGroupId = nGroupId;
        {
            CWrtnGrpVkCard link;
            CWrtnGrpVkMngr links(&link);
            link.Reset(eWgvKindLink);
            link.m_strName = "Meldung an Leitwarte bei Störung im Brandabschnitt 7 Treppenhaus Süd";
            link.m_nGroupId = nGroupId;
            link.m_outs.emplace_back(CString(kMarker) + " 3", FALSE);
            link.m_condition.AddTail(CSymbol(eSymOperand, CString(kModules[3].pszStem) + ".E2", 1));
            ASSERT_TRUE(links.OnMakeCard(&link, nullptr));
        }
        // The template manager stores the groups of its own card.
        CWrtnTmplCard tmpl;
        int nTmplId = 0;
        {
            CWrtnTmplMngr tmpls(&tmpl);
            tmpl.m_strName = kTmpl;
            tmpl.m_strDescriptor = "Prüfung aller Brandschutz- und Entrauchungsklappen der Lüftungsanlagen Süd und Ost";
            tmpl.m_groups.push_back(group);
            ASSERT_TRUE(tmpls.OnMakeCard(nullptr, &nTmplId));
        }
        const struct
        {
            int nStatus;
            bool bAuto;
        } kRuns[] = {
            {eWrtnStatusNew, false}, {eWrtnStatusAborted, true}, {eWrtnStatusOk, false}, {eWrtnStatusFaulty, false}};
        int nDay = 0;
        for (const auto& r : kRuns)
        {
            CWrtnMngr runs;
            CWrtnCard run;
            run.m_tDatum = NLib::CDateTime(2024, 3, 5 + nDay, 14, 7, 0, -1);
            run.m_strName.Format("2024030%d_%s", 5 + nDay++, kTmpl);
            run.m_nMtId = nTmplId;
            run.m_strMtCode = kTmpl;
            run.m_nStatus = r.nStatus;
            run.m_bAutoStart = r.bAuto ? TRUE : FALSE;
            run.m_tNextMaintDate = NLib::CDateTime(2024, 9, 30, 6, 30, 0, -1);
            ASSERT_TRUE(runs.BuildPosList(run, tmpl.m_groups));
            for (CWrtnCard::CPos& pos : run.m_arrPos)
                pos.m_nStatus = r.nStatus;
            int nId = 0;
            ASSERT_TRUE(runs.OnMakeCard(&run, &nId)) << run.m_strName.Str();
            if (r.nStatus == eWrtnStatusOk)
                m_nRunId = nId;
            else if (r.nStatus == eWrtnStatusNew)
                m_nNewRunId = nId;
        }
    }

    static void Exec(const char* pszSql)
    {
        g_pDbManager->GetDatabase()->Execute(pszSql);
    }

    // The window as the user sees it: pictured, every column and control measured, and the long
    // texts it has to show there.
    void Look(QWidget* w, const char* pszName, std::initializer_list<const char*> shown)
    {
        SavePicture(w, QString("list_") + pszName);
        EXPECT_EQ(CutColumns(w), std::vector<std::string>{}) << pszName;
        EXPECT_EQ(ClippedTexts(w), std::vector<std::string>{}) << pszName;
        const std::set<std::string> texts = GridTexts(w);
        for (const char* psz : shown)
            EXPECT_EQ(texts.count(psz), 1u) << pszName << " shows no \"" << psz << "\"";
        m_looked.push_back(pszName);
    }

    // Clicks the right arrow of every grid's sideways bar until it ends; then the last column of
    // each grid shows whole. The window is pictured so.
    static void ScrollToTheRight(QWidget* w, const char* pszName)
    {
        for (QWidget* child : w->findChildren<QWidget*>())
        {
            const auto* grid = dynamic_cast<const CGrid*>(CWnd::FromWidget(child));
            if (!grid || !child->isVisibleTo(w))
                continue;
            for (QScrollBar* bar : child->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
                if (bar->orientation() == Qt::Horizontal && bar->isVisibleTo(w))
                    for (int n = 0; n < 200 && bar->value() < bar->maximum(); ++n)
                        Click(bar, QPoint(bar->width() - 4, bar->height() / 2));
            EXPECT_EQ(grid->GetVisibleDataRange(true).maxCol, grid->GetColumnCount() - 1)
                << pszName << ": grid " << NPlat::GetControlId(child) << " scrolled to its end";
        }
        SavePicture(w, QString("list_") + pszName + "_right");
    }

    // Every text of every grid in the window.
    static std::set<std::string> GridTexts(QWidget* w)
    {
        std::set<std::string> texts;
        for (QWidget* child : w->findChildren<QWidget*>())
            if (const auto* grid = dynamic_cast<const CGrid*>(CWnd::FromWidget(child)))
                for (int r = 0; r < grid->GetRowCount(); ++r)
                    for (int c = 0; c < grid->GetColumnCount(); ++c)
                        texts.insert(grid->GetCellText(r, c).Str());
        return texts;
    }

    // The data row of a grid in the window whose cell of that GUI-ID holds the text; 0 when none.
    template <class TDlg> static int RowOf(QWidget* w, CGrid TDlg::*pGrid, int nGuiId, const CString& text)
    {
        auto* pDlg = dynamic_cast<TDlg*>(CWnd::FromWidget(w));
        if (!pDlg)
            return 0;
        CGrid& grid = pDlg->*pGrid;
        for (int r = 1; r < grid.GetRowCount(); ++r)
            if (grid.GetCellTextById(r, nGuiId) == text)
                return r;
        return 0;
    }

    // Runs the command and waits until the windows it opened are closed again.
    void Run(UINT nID, const std::function<void(QWidget*)>& drive)
    {
        bool bDone = false;
        DriveNextModal([&](QWidget* w) {
            drive(w);
            bDone = true;
        });
        // A window left open fails the test and is closed, so that the test ends.
        QTimer watchdog;
        watchdog.setInterval(20000);
        QObject::connect(&watchdog, &QTimer::timeout, [nID] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            {
                ADD_FAILURE() << "command " << nID << " left \"" << box->windowTitle().toStdString() << "\" open";
                box->done(IDCANCEL);
            }
        });
        watchdog.start();
        Choose(nID);
        EXPECT_TRUE(PumpUntil([&] { return bDone && !QApplication::activeModalWidget(); }, 60000)) << nID;
        PumpFor(100);
    }

    std::vector<std::string> m_looked;

    // The smallest screen the program is used on; a title bar takes 32 pixels of its height.
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 800 - 32;

    // The window at the smallest size its layout lets it take: it fits the smallest screen with its
    // frame, and every text in it shows whole; atSmallest checks more there. The window goes back to
    // its size afterwards.
    void Fits(QWidget* w, const std::function<void(QWidget*)>& close = {},
              const std::function<void(QWidget*)>& atSmallest = {})
    {
        ASSERT_NE(w, nullptr);
        const std::string title = w->windowTitle().toStdString();
        if (QLayout* pLayout = w->layout())
            pLayout->activate();
        const QSize smallest = w->minimumSize().expandedTo(w->minimumSizeHint());
        EXPECT_LE(smallest.width(), kScreenWidth) << title;
        EXPECT_LE(smallest.height(), kScreenHeight) << title;
        // It opens with its frame inside its screen, where its smallest size lets it.
        const QSize frame = w->frameGeometry().size() - w->size();
        const QSize room = w->screen()->availableGeometry().size();
        if (smallest.width() + frame.width() <= room.width())
        {
            EXPECT_LE(w->frameGeometry().width(), room.width()) << title;
        }
        if (smallest.height() + frame.height() <= room.height())
        {
            EXPECT_LE(w->frameGeometry().height(), room.height()) << title;
        }
        const QSize before = w->size();
        w->resize(smallest);
        PumpFor(20);
        EXPECT_EQ(ClippedTexts(w), std::vector<std::string>{})
            << title << " at " << smallest.width() << " x " << smallest.height();
        EXPECT_LE(w->frameGeometry().width(), kScreenWidth) << title;
        EXPECT_LE(w->frameGeometry().height(), kScreenHeight + 32) << title;
        if (atSmallest)
            atSmallest(w);
        w->resize(before);
        PumpFor(20);
        m_fitted.insert(title);
        if (close)
        {
            const QPointer<QWidget> gone(w);
            close(w);
            EXPECT_TRUE(PumpUntil([&] { return gone.isNull() || !gone->isVisible(); }, 5000)) << title;
        }
    }

    // A window whose view shows what it holds however small it is made: it fits the smallest
    // screen at its smallest size.
    void FitsWithoutTexts(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        const std::string title = w->windowTitle().toStdString();
        const QSize smallest = w->minimumSize().expandedTo(w->minimumSizeHint());
        EXPECT_LE(smallest.width(), kScreenWidth) << title;
        EXPECT_LE(smallest.height(), kScreenHeight) << title;
        m_fitted.insert(title);
    }

    // The window that the action opened and that stays open on its own.
    static QWidget* Shown(const std::function<void()>& open)
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        open();
        PumpFor(50);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible())
                return w;
        return nullptr;
    }

    // A dialog of the program run modally over its parent: measured and ended.
    void FitsModal(CDialog& dlg)
    {
        RunModal(dlg, [&](QWidget* w) {
            Fits(w);
            dlg.EndDialog(IDCANCEL);
        });
    }

    // The dialogs a window opens, each run modally over it and measured.
    template <class... TDlgs> std::function<void(QWidget*)> Opens()
    {
        return [this](QWidget* w) { (FitsOver<TDlgs>(w), ...); };
    }
    template <class TDlg> void FitsOver(QWidget* w)
    {
        TDlg dlg(CWnd::FromWidget(w));
        FitsModal(dlg);
    }

    // Ends the modal dialog shown in w, whatever its buttons would ask first.
    static void End(QWidget* w)
    {
        if (auto* pDlg = dynamic_cast<CDialog*>(CWnd::FromWidget(w)))
            pDlg->EndDialog(IDCANCEL);
    }

    // A link's grids and pick lists: each holds its headings at once, and an identifier of its
    // lists shows whole, so that its ".A1" and ".A2" read apart.
    static void ExpectListsTellApart(std::initializer_list<const CGrid*> grids)
    {
        const std::string entry = std::string(kModules[1].pszStem) + ".A2";
        for (const CGrid* pGrid : grids)
        {
            EXPECT_TRUE(HeadingsFit(*pGrid))
                << "grid " << pGrid->GetDlgCtrlID() << " at " << pGrid->GetWidget()->width() << " px";
            EXPECT_TRUE(TextFitsArea(*pGrid, entry.c_str())) << "grid " << pGrid->GetDlgCtrlID();
        }
    }

    // The group's list of links shows its names and their "Sperren" whole, side by side.
    static void ExpectLinkListWhole(const CWrtnGrpDlg& dlg)
    {
        ASSERT_GT(dlg.m_grLinks.GetRowCount(), 3) << "the standard links and the long one";
        for (const int nId : {CWrtnGrpDlg::COL_LINK_NAME, CWrtnGrpDlg::COL_LINK_DISABLED})
        {
            int nCol = -1;
            ASSERT_TRUE(dlg.m_grLinks.GetColumns().FindById(nId, nCol));
            EXPECT_EQ(ColumnNotInView(dlg.m_grLinks, nCol), std::vector<std::string>{})
                << "links at " << dlg.m_grLinks.GetWidget()->width() << " px";
        }
    }

    // A list window opens as wide as its columns need: they show whole, or its frame takes the
    // whole width of its screen (a small one; on 1280 pixels they show).
    static void ExpectColumnsInView(QWidget* w, const CGrid& grid, std::initializer_list<int> ids)
    {
        const QWidget* pList = grid.GetWidget();
        if (pList->width() < pList->sizeHint().width())
        {
            EXPECT_EQ(w->frameGeometry().width(), w->screen()->availableGeometry().width())
                << w->windowTitle().toStdString() << ": its list asks for " << pList->sizeHint().width() << " px";
            return;
        }
        for (const int nId : ids)
        {
            int nCol = -1;
            ASSERT_TRUE(grid.GetColumns().FindById(nId, nCol));
            EXPECT_EQ(ColumnNotInView(grid, nCol), std::vector<std::string>{}) << w->windowTitle().toStdString();
        }
    }

    std::set<std::string> m_fitted;
    int m_nGroupId = 0;
    int m_nRunId = 0;    // a run tested without fault
    int m_nNewRunId = 0; // a run not started yet
};

// Notes the title of every window of the program that shows.
class CShownWindows : public QObject
{
  public:
    CShownWindows()
    {
        qApp->installEventFilter(this);
    }
    ~CShownWindows() override
    {
        qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject* pObj, QEvent* pEvent) override
    {
        auto* w = qobject_cast<QWidget*>(pObj);
        if (pEvent->type() == QEvent::Show && w && w->isWindow() && w->windowType() != Qt::ToolTip &&
            w->windowType() != Qt::Popup && CWnd::FromWidget(w))
            m_titles.insert(w->windowTitle().toStdString());
        return false;
    }
    std::set<std::string> m_titles;
};

TEST_F(ListWindows, RunSelectionRunDialogAndProtocolFinder)
{
    const std::string strRun = std::string("20240306_") + kTmpl;
    Run(ID_WRTN, [&](QWidget* w) {
        Look(w, "maint_proc_search", {strRun.c_str(), "abgebrochen", "30.09.24 06:30:00"});
        auto* pDlg = dynamic_cast<CMaintProcSearchDlg*>(CWnd::FromWidget(w));
        ASSERT_NE(pDlg, nullptr);
        const int nRow = RowOf(w, &CMaintProcSearchDlg::m_grid, CMaintProcSearchDlg::COL_NAME, strRun.c_str());
        ASSERT_GT(nRow, 0);
        pDlg->m_grid.SetFocusCell(nRow, 1);
        DriveNextModal([&](QWidget* run) {
            Look(run, "wrtn_dlg", {kOrtSued, kGroup, (std::string(kModules[1].pszStem) + ".A2").c_str()});
            DriveNextModal("Wartungslauf auswählen", [](QWidget* again) { ClickButton(again, IDCANCEL); });
            ClickButton(run, CWrtnDlg::IDC_WRTN_CLOSE);
        });
        ClickButton(w, IDOK);
    });
    Run(ID_WRTN_LOGS, [&](QWidget* w) {
        Look(w, "wrtn_find", {(std::string("20240307_") + kTmpl).c_str(), "in Ordnung", "fehlerhaft"});
        DriveNextModal([&](QWidget* run) {
            Look(run, "wrtn_dlg_protocol", {kOrtNord});
            DriveNextModal("Wartungsauswahl", [](QWidget* again) { ClickButton(again, IDCANCEL); });
            ClickButton(run, CWrtnDlg::IDC_WRTN_CLOSE);
        });
        ClickButton(w, CWrtnFindDlg::IDC_OPEN);
    });
    EXPECT_EQ(m_looked.size(), 4u);
}

TEST_F(ListWindows, GroupsWithTheOutputSelectionAndTemplates)
{
    Run(ID_WRTN_GRP, [&](QWidget* w) {
        Look(w, "wrtn_grp_search", {kGroup});
        DriveNextModal([&](QWidget* grp) {
            Look(grp, "wrtn_grp_dlg", {kOrtSued, "Bedingung", "Datenpunkt-Kennung"});
            DriveNextModal([&](QWidget* outs) {
                Look(outs, "outs_search", {"Objektname", kOrtNord, (std::string(kModules[5].pszStem) + ".A2").c_str()});
                ScrollToTheRight(outs, "outs_search");
                ClickButton(outs, IDCANCEL);
            });
            ClickButton(grp, CWrtnGrpDlg::IDC_INSERT);
            DriveNextModal("Wartungsgruppe auswählen", [](QWidget* again) { ClickButton(again, IDCANCEL); });
            ClickButton(grp, CWrtnGrpDlg::IDC_EXIT);
        });
        ClickButton(w, IDOK);
    });
    Run(ID_WRTN_TMPL, [&](QWidget* w) {
        Look(w, "wrtn_tmpl_search", {kTmpl});
        DriveNextModal([&](QWidget* tmpl) {
            Look(tmpl, "wrtn_tmpl_dlg", {kGroup, kOrtNord});
            DriveNextModal("Wartungsvorlage auswählen", [](QWidget* again) { ClickButton(again, IDCANCEL); });
            ClickButton(tmpl, CWrtnTmplDlg::IDC_BEENDEN);
        });
        ClickButton(w, IDOK);
    });
    EXPECT_EQ(m_looked.size(), 5u);
}

// The editors of modules, markers and links, the module selection, the BACnet list and the
// user administration.
TEST_F(ListWindows, EditorsAndTheirSelections)
{
    const std::string strFirstOut = std::string(kModules[0].pszStem) + ".A2";
    Run(ID_MLDR, [&](QWidget* w) {
        Look(w, "mldr_dlg",
             {kOrtSued, kGruppe, strFirstOut.c_str(), ("GLT " + std::string(kModules[0].pszStem) + " A2").c_str()});
        ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    CPropCard& prop = GetLivePropCard();
    prop.m_prot.m_nProtId = CPropCard::eProt3964R;
    prop.m_prot.m_nSpsDB = 10;
    prop.m_prot.m_nSpsExtDB = 20;
    Run(ID_MLDR, [&](QWidget* w) {
        Look(w, "mldr_dlg_3964r", {kOrtNord, "SPS-DW", "Erweit.-DB", "045"});
        ScrollToTheRight(w, "mldr_dlg_3964r");
        ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    Run(ID_MRKR, [&](QWidget* w) {
        Look(w, "mrkr_dlg", {(std::string(kMarker) + " 3").c_str()});
        ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    Run(ID_VRKN, [&](QWidget* w) {
        Look(w, "vrkn_dlg",
             {kLink, "Verzögerung in Sek.", (std::string(kMarker) + " 2").c_str(),
              (std::string(kModules[2].pszStem) + ".A1").c_str()});
        ClickButton(w, CVrknDlg::IDC_EXIT);
    });
    Run(ID_USER_ADMIN, [&](QWidget* w) {
        Look(w, "user_dlg", {kUser, "WARTUNGSFIRMA02"});
        ClickButton(w, IDCANCEL);
    });
    bool bBacnet = false;
    DriveNextModal([&](QWidget* w) {
        Look(w, "bacnet_dlg", {(std::string("Leitwarte ") + kModules[0].pszStem + ".A2 Süd").c_str()});
        ClickButton(w, IDCANCEL);
        bBacnet = true;
    });
    m_app->Windows().bacnetDlg();
    EXPECT_TRUE(bBacnet);
    // Nothing in the program opens the module selection.
    CMldrSearchDlg search(nullptr);
    RunModal(search, [&](QWidget* w) {
        Look(w, "mldr_search", {kFreeSnr, kOrtNord, kGruppe});
        ClickButton(w, CMldrSearchDlg::IDC_CANCEL);
    });
    EXPECT_EQ(m_looked.size(), 7u);
}

// Every window of the program, opened from the menu or from the window that opens it, fits the
// smallest screen at its smallest size (its lists scroll inside) and shows its texts whole there.
TEST_F(ListWindows, EveryWindowFitsTheSmallestScreen)
{
    CShownWindows shown;
    NApp::CAppWindows& windows = m_app->Windows();
    auto modal = [&](const std::function<void()>& open, const std::function<void(QWidget*)>& inside,
                     const std::function<void(QWidget*)>& atSmallest = {}) {
        bool bDone = false;
        DriveNextModal([&](QWidget* w) {
            Fits(w, {}, atSmallest);
            if (inside)
                inside(w);
            End(w);
            bDone = true;
        });
        open();
        EXPECT_TRUE(bDone);
        PumpFor(20);
    };

    // The main window and the log viewer show what they hold in their own views.
    FitsWithoutTexts(m_app->m_pMainWnd->GetWidget());
    {
        // The preview of the main window's messages.
        View()->AddMessage("05.03.2024 14:07:00: Störung Zuluftklappe Brandabschnitt 7 Achse C Ebene 3");
        QWidget* pPreview = Shown([&] { Choose(ID_FILE_PRINT_PREVIEW); });
        ASSERT_NE(pPreview, nullptr) << "the messages' preview did not open";
        EXPECT_NE(dynamic_cast<CPrintPreviewWnd*>(CWnd::FromWidget(pPreview)), nullptr);
        Fits(pPreview, [](QWidget* preview) { ClickButton(preview, AFX_ID_PREVIEW_CLOSE); });
    }
    {
        const QString strLog = Home("Dp240305.log");
        QFile log(strLog);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("05.03.2024 14:07:00: Meldung der Zentrale\r\n");
        log.close();
        CFileDlgAnswerer chooser;
        chooser.AnswerPath(strLog.toUtf8().constData());
        QWidget* pViewer = Shown([&] { Choose(ID_LOGFILE); });
        FitsWithoutTexts(pViewer);
        CloseBox(pViewer);
    }
    {
        CLoginDlg login;
        FitsModal(login);
        CAboutDlg about;
        FitsModal(about);
    }
    modal([&] { Choose(ID_USER_ADMIN); }, nullptr);
    modal([&] { windows.projectInfoDlg(); }, nullptr);
    modal([&] { windows.propDlg(m_app->m_pMainWnd->GetSafeHwnd()); }, nullptr);
    modal([&] { windows.mldrDlg(); }, Opens<CFlapStatusDlg, CMldrImportDlg, CAskSaving, CDeleteBox>());
    modal([&] { windows.mldrInfoDlg(m_app->m_pMainWnd->GetSafeHwnd(), kModules[0].pszSnr, 0x5, 0x3); }, nullptr);
    {
        CMldrSearchDlg search(nullptr);
        FitsModal(search);
    }
    modal([&] { windows.vrknDlg(); },
          [&](QWidget* w) {
              auto* pDlg = dynamic_cast<CVrknDlg*>(CWnd::FromWidget(w));
              ASSERT_NE(pDlg, nullptr);
              pDlg->SendMessage(WM_COMMAND, CVrknDlg::ID_VRKN_PREVIEW, 0);
              ASSERT_NE(pDlg->GetPreviewWnd(), nullptr);
              Fits(pDlg->GetPreviewWnd()->GetWidget(),
                   [](QWidget* preview) { ClickButton(preview, AFX_ID_PREVIEW_CLOSE); });
          },
          [&](QWidget* w) {
              auto* pDlg = dynamic_cast<CVrknDlg*>(CWnd::FromWidget(w));
              ASSERT_NE(pDlg, nullptr);
              ExpectListsTellApart({&pDlg->m_grOuts, &pDlg->m_grCond, &pDlg->m_grFree, &pDlg->m_grInputs});
          });
    modal([&] { windows.mrkrDlg(); }, nullptr);
    modal([&] { windows.bacnetDlg(); }, Opens<CBACnetEventDlg>());
    const HWND hMain = m_app->m_pMainWnd->GetSafeHwnd();
    int nId = 0, nTmplId = 0;
    modal([&] { windows.wrtnGrpSearch(hMain, nId); }, nullptr);
    modal([&] { windows.wrtnGrpDlg(hMain, m_nGroupId); },
          [&](QWidget* w) {
              DriveNextModal([&](QWidget* outs) {
                  Fits(outs);
                  End(outs);
              });
              ClickButton(w, CWrtnGrpDlg::IDC_INSERT);
              PumpFor(20);
          },
          [&](QWidget* w) {
              auto* pDlg = dynamic_cast<CWrtnGrpDlg*>(CWnd::FromWidget(w));
              ASSERT_NE(pDlg, nullptr);
              ExpectListsTellApart({&pDlg->m_grOuts, &pDlg->m_grCond, &pDlg->m_grFree, &pDlg->m_grInputs});
              ExpectLinkListWhole(*pDlg);
          });
    modal([&] { windows.wrtnTmplSearch(hMain, nId); }, nullptr);
    modal([&] { windows.wrtnTmplDlg(hMain, 0); }, nullptr);
    // The protocols' status and the runs' automatic start show whole as the lists open.
    modal([&] { windows.wrtnFind(hMain, nId); },
          [&](QWidget* w) {
              auto* pDlg = dynamic_cast<CWrtnFindDlg*>(CWnd::FromWidget(w));
              ASSERT_NE(pDlg, nullptr);
              ExpectColumnsInView(w, pDlg->m_grid, {CWrtnFindDlg::COL_STATUS});
          });
    modal([&] { windows.wrtnProcSearch(hMain, nId, nTmplId); },
          [&](QWidget* w) {
              auto* pDlg = dynamic_cast<CMaintProcSearchDlg*>(CWnd::FromWidget(w));
              ASSERT_NE(pDlg, nullptr);
              ExpectColumnsInView(w, pDlg->m_grid, {CMaintProcSearchDlg::COL_STATUS, CMaintProcSearchDlg::COL_AUTO});
          });
    modal([&] { windows.wrtnDlg(hMain, 0, m_nNewRunId, 0); }, nullptr);
    modal([&] { windows.wrtnDlg(hMain, 1, m_nRunId, 0); },
          [&](QWidget* w) {
              Opens<CWrtnPosInfo, CWrtnPrintDlg, CCountDownDlg>()(w);
              // The protocol's preview, its results chosen as they stand.
              auto* pDlg = dynamic_cast<CWrtnDlg*>(CWnd::FromWidget(w));
              ASSERT_NE(pDlg, nullptr);
              DriveNextModal([](QWidget* choice) { ClickButton(choice, IDOK); });
              pDlg->SendMessage(WM_COMMAND, CWrtnDlg::ID_WRTN_PREVIEW, 0);
              ASSERT_NE(pDlg->GetPreviewWnd(), nullptr);
              Fits(pDlg->GetPreviewWnd()->GetWidget(),
                   [](QWidget* preview) { ClickButton(preview, AFX_ID_PREVIEW_CLOSE); });
          });
    modal([&] { windows.testPcDlg(); }, Opens<CTrmlDlg>());
    modal([&] { windows.test3964Dlg(); }, nullptr);
    modal([&] { windows.testModbusDlg(); }, Opens<CModbusSetOutDlg>());

    // Commissioning and the simulation need the unit linked.
    if (!m_pFakePort->IsOpen())
        m_pFakePort->Open(1);
    g_pProt->SetLinkUp(1);
    modal([&] { windows.inbtDlg(); }, nullptr);
    {
        CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        Choose(ID_SIMULATION);
        ASSERT_NE(CSimDlg::GetOpen(), nullptr);
        Fits(CSimDlg::GetOpen()->GetWidget());
        CSimDlg::CloseOpen();
        PumpFor(50);
        Choose(ID_WCHN); // the simulation switched monitoring on
    }

    const std::set<std::string> expected = {"Anmeldung zur TVX4800 Quarnel",
                                            "Info über TVX4800",
                                            "Benutzerverwaltung",
                                            "Projektinformationen",
                                            "Einstellungen",
                                            "Stammdaten der Melder",
                                            "Zuordnung Klappenanzeige",
                                            "Import von Melderdaten",
                                            "Eintrag speichern",
                                            "Eintrag löschen",
                                            "Melder - Information",
                                            "Melderauswahl",
                                            "Verknüpfungen",
                                            "Merkerstammdaten",
                                            "BACnet Objekte",
                                            "Alarming Events einstellen",
                                            "Wartungsgruppe auswählen",
                                            "Wartungsgruppen",
                                            "Ausgänge auswählen",
                                            "Wartungsvorlage auswählen",
                                            "Wartungsvorlage für motorische Klappen",
                                            "Wartungsauswahl",
                                            "Wartungslauf auswählen",
                                            "Wartung von motorischen Klappen",
                                            "Protokoll der Wartung von motorischen Klappen",
                                            "Wartung - Prüfungsdaten",
                                            "Wartungsprotokoll drucken",
                                            "Wartungsabbruch",
                                            "PC-Protokoll (9600,N,8,1)",
                                            "ASCII - Terminal",
                                            "Protokolltest 3964R (9600,Even,8,1)",
                                            "MODBUS-RTU-Protokoll (9600 Baud,N,8,1) ",
                                            "MODBUS: Ausgänge setzen",
                                            "Inbetriebnahme",
                                            "Simulation",
                                            "TVX4800-Projekt:  ",
                                            "TVX4800-Projekt:TVX-Logdatei : Dp240305",
                                            "Tvx-Verknüpfungen (Seitenansicht)",
                                            "Tvx-Wartung (Seitenansicht)"};
    // Some windows add what they show to their title.
    for (const std::string& title : expected)
        EXPECT_TRUE(std::any_of(m_fitted.begin(), m_fitted.end(),
                                [&](const std::string& fitted) { return fitted.rfind(title, 0) == 0; }))
            << "\"" << title << "\" was not measured";
    for (const std::string& title : shown.m_titles)
        EXPECT_EQ(m_fitted.count(title), 1u) << "\"" << title << "\" showed and was not measured";
}

// The group dialog on the smallest screen: its texts and columns whole, its pick lists as high as
// the window.
TEST_F(ListWindows, GroupDialogOnTheSmallestScreen)
{
    const HWND hMain = m_app->m_pMainWnd->GetSafeHwnd();
    bool bDone = false;
    DriveNextModal([&](QWidget* w) {
        // It opens within its screen (a window manager may leave a larger window cut off), or at
        // its smallest size where that is larger.
        const QSize room = w->screen()->availableGeometry().size();
        const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
        EXPECT_LE(w->width(), std::max(room.width(), least.width()));
        EXPECT_LE(w->height(), std::max(room.height(), least.height()));
        w->resize(kScreenWidth, kScreenHeight);
        PumpFor(50);
        ASSERT_EQ(w->size(), QSize(kScreenWidth, kScreenHeight));
        Look(w, "wrtn_grp_dlg_1280x800", {kOrtSued, "Bedingung", "Datenpunkt-Kennung"});
        auto* pDlg = dynamic_cast<CWrtnGrpDlg*>(CWnd::FromWidget(w));
        ASSERT_NE(pDlg, nullptr);
        ExpectListsTellApart({&pDlg->m_grOuts, &pDlg->m_grCond, &pDlg->m_grFree, &pDlg->m_grInputs});
        // The pick lists reach down to the box's lower part, as the link's grids do.
        QWidget* pFree = Control(w, CWrtnGrpDlg::IDC_FREE);
        QWidget* pInputs = Control(w, CWrtnGrpDlg::IDC_INPUTS);
        QWidget* pCond = Control(w, CWrtnGrpDlg::IDC_COND);
        ASSERT_TRUE(pFree && pInputs && pCond);
        const int nCondBottom = pCond->mapTo(w, QPoint(0, pCond->height())).y();
        for (QWidget* pList : {pFree, pInputs})
        {
            EXPECT_EQ(pList->mapTo(w, QPoint(0, pList->height())).y(), nCondBottom);
            EXPECT_GT(pList->height(), w->height() / 2);
        }
        const QSize smallest = w->minimumSize();
        w->resize(smallest);
        PumpFor(50);
        Look(w, "wrtn_grp_dlg_smallest", {"Meldung an Leitwarte bei Störung im Brandabschnitt 7 Treppenhaus Süd"});
        ExpectLinkListWhole(*pDlg);
        ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
        bDone = true;
    });
    m_app->Windows().wrtnGrpDlg(hMain, m_nGroupId);
    EXPECT_TRUE(bDone);
}

// The entries of a list column whose cells paint alike though their texts differ: what a user
// cannot tell apart. Each row is scrolled into view and painted without focus or selection.
std::vector<std::string> ReadAlike(CGrid& grid, int nGuiId)
{
    int nCol = -1;
    EXPECT_TRUE(grid.GetColumns().FindById(nGuiId, nCol));
    grid.SetFocusCell(-1, -1);
    grid.ResetSelection();
    std::map<QByteArray, std::set<std::string>> painted;
    for (int r = 1; r < grid.GetRowCount(); ++r)
    {
        grid.EnsureCellVisible(r, nCol);
        PumpFor(5);
        CRect rect;
        if (!grid.GetCellRect(r, nCol, &rect))
        {
            ADD_FAILURE() << "row " << r << " not in view";
            continue;
        }
        const QImage cell = grid.GetWidget()->grab(QRect(rect.left, rect.top, rect.Width(), rect.Height())).toImage();
        const QByteArray bytes(reinterpret_cast<const char*>(cell.constBits()), cell.sizeInBytes());
        painted[bytes].insert(grid.GetCellText(r, nCol).Str());
    }
    std::vector<std::string> alike;
    for (const auto& [bytes, texts] : painted)
        if (texts.size() > 1)
            alike.insert(alike.end(), texts.begin(), texts.end());
    return alike;
}

// The group dialog on the smallest screen and the link editor at its smallest size: the entries
// of their pick lists and the group's dampers, as the project names them, read apart (those that
// differ only at their end too).
TEST_F(ListWindows, GroupDialogListsTellTheirEntriesApartOnTheSmallestScreen)
{
    const HWND hMain = m_app->m_pMainWnd->GetSafeHwnd();
    bool bDone = false;
    DriveNextModal([&](QWidget* w) {
        PumpFor(300);
        w->resize(kScreenWidth, kScreenHeight);
        PumpFor(50);
        auto* pDlg = dynamic_cast<CWrtnGrpDlg*>(CWnd::FromWidget(w));
        ASSERT_NE(pDlg, nullptr);
        const std::pair<CGrid*, int> lists[] = {{&pDlg->m_grFree, CWrtnGrpDlg::COL_FREE},
                                                {&pDlg->m_grInputs, CWrtnGrpDlg::COL_INPUT},
                                                {&pDlg->m_grDampers, CWrtnGrpDlg::COL_OBJ}};
        for (const auto& [pGrid, nId] : lists)
        {
            ASSERT_GT(pGrid->GetRowCount(), 3);
            EXPECT_EQ(ReadAlike(*pGrid, nId), std::vector<std::string>{})
                << "grid " << pGrid->GetDlgCtrlID() << " at " << pGrid->GetWidget()->width() << " px";
        }
        SavePicture(w, "list_wrtn_grp_dlg_entries_apart");
        ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
        bDone = true;
    });
    m_app->Windows().wrtnGrpDlg(hMain, m_nGroupId);
    EXPECT_TRUE(bDone);
}

TEST_F(ListWindows, LinkEditorListsTellTheirEntriesApartAtItsSmallestSize)
{
    bool bDone = false;
    DriveNextModal([&](QWidget* w) {
        w->resize(w->minimumSize().expandedTo(w->minimumSizeHint()));
        PumpFor(50);
        auto* pDlg = dynamic_cast<CVrknDlg*>(CWnd::FromWidget(w));
        ASSERT_NE(pDlg, nullptr);
        const std::pair<CGrid*, int> lists[] = {{&pDlg->m_grFree, CVrknDlg::COL_FREE},
                                                {&pDlg->m_grInputs, CVrknDlg::COL_INPUT}};
        for (const auto& [pGrid, nId] : lists)
        {
            ASSERT_GT(pGrid->GetRowCount(), 3);
            EXPECT_EQ(ReadAlike(*pGrid, nId), std::vector<std::string>{})
                << "grid " << pGrid->GetDlgCtrlID() << " at " << pGrid->GetWidget()->width() << " px, window "
                << w->width() << " x " << w->height();
        }
        SavePicture(w, "list_vrkn_dlg_entries_apart");
        ClickButton(w, CVrknDlg::IDC_EXIT);
        bDone = true;
    });
    m_app->Windows().vrknDlg();
    PumpFor(100);
    EXPECT_TRUE(bDone);
}

} // namespace
