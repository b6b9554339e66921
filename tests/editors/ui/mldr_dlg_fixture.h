// The module editor's test fixture: a project database with the module and central-unit
// managers, the catalogue grid access and the logic links installed, a host that grants the
// rights, and the user's ways with the grids (clicks, typing into a cell, choosing from a cell's
// list) and the two confirmation boxes.
#pragma once

#include "controls/grid_ctlg.h"
#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "editors/ui/mldr_dlg.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "project/vrkn_services.h"
#include "tests/editors/zntr_db.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NTest
{

class CMldrDlgHost : public IMldrDlgHost
{
  public:
    bool HasRight(int nRight) const override
    {
        return m_bRight && nRight == CMldrDlg::c_nRightEdit;
    }
    bool CheckUserLevel(int nClass) override
    {
        m_nLevelAsked = nClass;
        return m_bLevel;
    }
    bool m_bRight = true;
    bool m_bLevel = true;
    int m_nLevelAsked = 0;
};

class MldrDlgTest : public CZntrDb
{
  protected:
    void SetUp() override
    {
        CZntrDb::SetUp();
        m_pPrevCtlg = NMr::SetCtlgGrid(&m_ctlg);
        m_pPrevLinks = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_links);
        GetLivePropCard().m_opt.m_bDeleteDirect = FALSE;
    }
    void TearDown() override
    {
        NMldr::SetVrknServices(m_pPrevLinks);
        NMr::SetCtlgGrid(m_pPrevCtlg);
        NAsk::AskFlag(NAsk::eSaveMldr) = TRUE;
        NAsk::AskFlag(NAsk::eDeleteMldr) = TRUE;
        CZntrDb::TearDown();
    }

    // A stored module of the type, location "Flur", group "EG", normally on; its rows named
    // "<serial>.E1", normally off and used.
    LONG MakeModule(const char* pszTyp, const char* pszSnr, int nBus)
    {
        NMldr::CCard card;
        card.m_strTyp = pszTyp;
        card.m_strSnr = pszSnr;
        card.m_strOrt = "Flur";
        card.m_strGruppe = "EG";
        card.m_nBus = static_cast<WORD>(nBus);
        card.m_nNorm = 1;
        NMldr::CMngr::FitIoToType(card);
        for (NMldr::CCard::CIo& io : card.m_arrIo)
        {
            io.m_strBez.Format("%s.%c%d", pszSnr, io.m_cTyp, io.m_nNr);
            io.m_nNorm = 0;
            io.m_nBenutzt = 1;
        }
        LONG nId = 0;
        EXPECT_TRUE(g_pMldrMngr->OnMakeCard(&card, &nId));
        g_pMldrMngr->OnCloseCard();
        return nId;
    }
    // A link that reads the operand.
    void StoreLink(const char* pszName, const char* pszOperand)
    {
        CVrknCard link;
        link.m_strName = pszName;
        link.m_outs.emplace_back("Lüfter");
        link.m_condition.AddTail(CSymbol(CString(pszOperand)));
        CVrknMngr links;
        ASSERT_TRUE(links.OnMakeCard(&link, nullptr));
    }

    // The cells of a grid row joined by "|".
    static std::string RowText(const CGrid& grid, int nRow)
    {
        std::string text;
        for (int c = 1; c < grid.GetColumnCount(); ++c)
            text += (c > 1 ? "|" : "") + grid.GetCellText(nRow, c).Str();
        return text;
    }
    static std::string MldrRow(const CMldrDlg& dlg, int nRow)
    {
        return RowText(dlg.m_mldrGrid, nRow);
    }
    static std::string IoRow(const CMldrDlg& dlg, int nRow)
    {
        return RowText(dlg.m_ioGrid, nRow);
    }

    // The I/O grid's row of the identifier; 0 when none has it.
    static int IoIndex(const CMldrDlg& dlg, const char* pszBez)
    {
        for (int r = 1; r < dlg.m_ioGrid.GetRowCount(); ++r)
            if (dlg.m_ioGrid.GetCellTextById(r, CMldrDlg::IO_BEZ) == CString(pszBez))
                return r;
        return 0;
    }

    // Enters the row with a click on its first cell.
    static void ClickRow(CGrid& grid, int nRow)
    {
        Click(grid.GetWidget(), CellCenter(grid, nRow, 1));
        PumpFor(0);
    }
    // Makes the cell the focus cell with a click, then types the text into it: the first key
    // opens the edit, a click on the row's heading ends it. An empty text: the Delete key.
    static void TypeIntoCell(CGrid& grid, int nRow, int nCol, const std::string& text)
    {
        FocusCell(grid, nRow, nCol);
        const QString q = QString::fromStdString(text);
        if (q.isEmpty())
        {
            PressKey(grid.GetWidget(), Qt::Key_Delete);
            PumpFor(0);
            return;
        }
        TypeText(grid.GetWidget(), q.left(1));
        PumpFor(0);
        QWidget* edit = QApplication::focusWidget();
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit, grid.GetWidget()) << "no edit box";
        TypeText(edit, q.mid(1));
        // A click on the row's heading ends the edit where it is (Enter would move on like Tab).
        Click(grid.GetWidget(), CellCenter(grid, nRow, 0));
        PumpFor(0);
    }
    // Makes the cell the focus cell with a click (a click on the focus cell would open its edit).
    static void FocusCell(CGrid& grid, int nRow, int nCol)
    {
        grid.SetFocus();
        if (grid.GetFocusCell() != CGridCellPos(nRow, nCol))
        {
            Click(grid.GetWidget(), CellCenter(grid, nRow, nCol));
            PumpFor(0);
        }
        ASSERT_EQ(grid.GetFocusCell(), CGridCellPos(nRow, nCol)) << "the click did not reach the cell";
    }
    // Chooses in the cell's choice list with the keys, each on the list opened anew: a letter
    // typed on the focus cell opens the list and searches it; "Down" opens it with a click and
    // takes the next entry.
    static void ChooseByKeys(CGrid& grid, int nRow, int nCol, const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys)
        {
            FocusCell(grid, nRow, nCol);
            if (key == "Down")
            {
                Click(grid.GetWidget(), CellCenter(grid, nRow, nCol));
                PumpFor(0);
                auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
                ASSERT_NE(list, nullptr) << "no choice list";
                PressKey(list, Qt::Key_Down);
            }
            else
                TypeText(grid.GetWidget(), QString::fromStdString(key));
            PumpFor(10);
            // Into the cell again from its neighbour.
            Click(grid.GetWidget(), CellCenter(grid, nRow, nCol == 1 ? 2 : 1));
            PumpFor(0);
        }
    }
    // Opens the cell's choice list (a click to focus it, one more to open it) and takes the
    // neighbouring entry with an arrow key, until the cell shows the text.
    static void ChooseInCell(CGrid& grid, int nRow, int nCol, const std::string& text)
    {
        grid.SetFocus();
        Click(grid.GetWidget(), CellCenter(grid, nRow, nCol));
        PumpFor(0);
        for (int i = 0; i < 12 && grid.GetCellText(nRow, nCol).Str() != text; ++i)
        {
            if (i > 0)
            {
                // The list just closed: into the cell again from its neighbour.
                Click(grid.GetWidget(), CellCenter(grid, nRow, nCol == 1 ? 2 : 1));
                PumpFor(0);
                Click(grid.GetWidget(), CellCenter(grid, nRow, nCol));
                PumpFor(0);
            }
            Click(grid.GetWidget(), CellCenter(grid, nRow, nCol));
            PumpFor(0);
            auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
            ASSERT_NE(list, nullptr) << "no choice list at " << nRow << "," << nCol << ", focus "
                                     << grid.GetFocusCell().row << "," << grid.GetFocusCell().col << " "
                                     << (QApplication::focusWidget()
                                             ? QApplication::focusWidget()->metaObject()->className()
                                             : "none")
                                     << " editing " << grid.IsEditing() << " text '"
                                     << grid.GetCellText(nRow, nCol).Str() << "'";
            const int nWanted = list->findText(QString::fromStdString(text));
            ASSERT_GE(nWanted, 0) << text;
            PressKey(list, nWanted > list->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            PumpFor(10);
        }
        ASSERT_EQ(grid.GetCellText(nRow, nCol).Str(), text);
    }
    // Answers the next delete box with the button.
    static void AnswerDeleteBox(int nButton)
    {
        DriveNextModal([=](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Eintrag löschen");
            EXPECT_EQ(TextOf(w, CDeleteBox::IDC_TEXT), "Möchten Sie den Melder wirklich löschen ?");
            ClickButton(w, nButton);
        });
    }
    static void AnswerSaveBox(int nButton)
    {
        DriveNextModal([=](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Eintrag speichern");
            ClickButton(w, nButton);
        });
    }

    CMldrDlgHost m_host;
    CGridCtlgAccess m_ctlg;
    CVrknIoServices m_links;
    NMr::ICtlgGrid* m_pPrevCtlg = nullptr;
    NMldr::IVrknServices* m_pPrevLinks = nullptr;
};

} // namespace NTest
