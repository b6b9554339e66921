// Every window whose list sorts on a heading click and edits, stores or deletes its records,
// driven as a user drives it: a record opened, the list sorted by each sortable column, another
// row entered by a click and by a key, records changed, stored, left, deleted, the window
// closed. The record stored or deleted is always the one shown selected, a changed record is
// asked for before it is left, and the links written end up driving their outputs.
#include "editors/ask_flags.h"
#include "editors/bacnet_mngr.h"
#include "editors/ui/bacnet_dlg.h"
#include "editors/ui/mldr_dlg.h"
#include "editors/ui/mrkr_dlg.h"
#include "editors/ui/outs_search_dlg.h"
#include "framework/excp.h"
#include "link/wrtn_hooks.h"
#include "link/zntr_mngr.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "maintenance/ui/maint_proc_search_dlg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_grp_dlg.h"
#include "maintenance/ui/wrtn_grp_search_dlg.h"
#include "maintenance/ui/wrtn_tmpl_dlg.h"
#include "maintenance/ui/wrtn_tmpl_search_dlg.h"
#include "maintenance/wrtn_grp_vk_prg.h"
#include "maintenance/wrtn_mngr.h"
#include "project/vrkn_services.h"
#include "tests/logic/symbol_text.h"
#include "tests/maintenance/ui/dlg_hosts.h"
#include "tests/maintenance/ui/wrtn_grp_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/ui_input.h"
#include "tests/support/zntr/owned_unit.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace
{

using NTest::CLinkHost;

using NTest::ClickCell;
using Records = std::map<std::string, std::string>;

// One window of the table and one column of its list to sort by.
struct SSortCase
{
    const char* pszWindow;
    int nCol;         // the heading clicked
    bool bDescending; // clicked twice
};

void PrintTo(const SSortCase& c, std::ostream* os)
{
    *os << c.pszWindow << "_column_" << c.nCol << (c.bDescending ? "_descending" : "");
}

// The keys whose records differ between two readings (gone or new included).
std::set<std::string> Changed(const Records& before, const Records& after)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : before)
        if (!after.count(key) || after.at(key) != value)
            keys.insert(key);
    for (const auto& [key, value] : after)
        if (!before.count(key))
            keys.insert(key);
    return keys;
}

// The central unit as the group links' program sees it: the input words and the outputs sent.
class CUnitWords : public NTest::COwnedUnit
{
  public:
    DWORD GetSlotInputs(int nBus) const override
    {
        return m_inputs.count(nBus) ? m_inputs.at(nBus) : 0;
    }
    DWORD GetSlotOutputs(int) const override
    {
        return 0;
    }
    int SetOutput(int nBus, int nOutput, int nValue) override
    {
        m_sent += std::to_string(nBus) + "." + std::to_string(nOutput) + "=" + std::to_string(nValue) + " ";
        return 1;
    }
    int SendUpdate(int) override
    {
        return 1;
    }
    std::map<int, DWORD> m_inputs;
    std::string m_sent;
};

class SortFollow : public NTest::CWrtnGrpDlgFixture, public ::testing::WithParamInterface<SSortCase>
{
  protected:
    // What the scenario needs of one window.
    class CWindow
    {
      public:
        explicit CWindow(SortFollow& t) : m_t(t)
        {
        }
        virtual ~CWindow() = default;
        CWindow(const CWindow&) = delete;
        CWindow& operator=(const CWindow&) = delete;

        // Runs the dialog modally with pShown pointing at it while it shows.
        template <class TDlg> static void RunShown(TDlg& dlg, TDlg*& pShown, const std::function<void(QWidget*)>& drive)
        {
            pShown = &dlg;
            NTest::RunModal(dlg, drive);
            pShown = nullptr;
        }

        // Runs the window; drive runs while it shows.
        virtual void Run(const std::function<void(QWidget*)>& drive) = 0;
        virtual CGrid& Grid() = 0;
        virtual int KeyId() const = 0;
        std::string Key(int nRow)
        {
            return nRow > 0 ? Grid().GetCellTextById(nRow, KeyId()).Str() : std::string();
        }
        // The record whose data the window shows for editing; a window without an edit of its
        // own edits the row.
        virtual std::string Edited()
        {
            return Key(Grid().GetFocusRow());
        }
        // The row opened first.
        virtual int Opened()
        {
            return 1;
        }
        // "&Neu" and a new record typed and shown ready to store; its key. Empty: no new ones.
        virtual std::string New(QWidget*)
        {
            return {};
        }
        // Changes the record in the row (the row is the one selected).
        virtual void Change(QWidget* w, int nRow) = 0;
        virtual void Store(QWidget* w) = 0;
        // What leaving a changed record for another row does.
        enum class ELeave
        {
            eAsks,   // asks first ("Eintrag speichern")
            eStores, // stores it
            eKeeps,  // the change stays with the window until it is stored
        };
        virtual ELeave Leave() const
        {
            return ELeave::eAsks;
        }
        // Whether a change of the record makes a stored record (a preparation link without
        // outputs stays without one).
        virtual bool Stores(const std::string&) const
        {
            return true;
        }
        // Deletes the record selected (key) with the question answered "&Ja"; false when the
        // window refuses it, having said so or offering no delete for it.
        virtual bool Delete(QWidget* w, const std::string& key) = 0;
        virtual void Exit(QWidget* w) = 0;
        // Every stored record by its key.
        virtual Records Stored() = 0;
        // After the window closed.
        virtual void CheckProgram()
        {
        }

        // How often each record was changed (the links' conditions grow an operand each time).
        std::map<std::string, int> m_changes;

      protected:
        SortFollow& m_t;
    };

    class CLinkEditor;
    class CGroupLinks;
    class CModuleEditor;
    class CMarkerEditor;
    class CRunDialog;
    class CBACnetList;

    std::unique_ptr<CWindow> MakeWindow(const std::string& name);
    void TearDown() override
    {
        SetZntrWrtn(nullptr);
        CWrtnGrpDlgFixture::TearDown();
    }
};

// The links: Alpha drives Horn from Taster, Beta Lampe from Rauchmelder, Gamma Sirene from
// Alarmtaste, with orders and delays that sort apart; a new one, Delta, drives Summer.
const std::map<std::string, std::pair<std::string, std::string>> c_links = {
    {"Alpha", {"Horn", "Taster"}},
    {"Beta", {"Lampe", "Rauchmelder"}},
    {"Gamma", {"Sirene", "Alarmtaste"}},
    {"Delta", {"Summer", "Taster"}},
};

// The link whose output the driven-outputs grid shows first.
std::string LinkOfOutputs(const CGrid& outs)
{
    const std::string out = outs.GetRowCount() > 1 ? outs.GetCellTextById(1, CVrknOutGrid::COL_NAME).Str() : "";
    for (const auto& [name, link] : c_links)
        if (link.first == out)
            return name;
    return out;
}

// A change of a link: one more input, joined with "oder".
const char* const c_szAdded = "Alarmtaste";

// The condition written for the link in postfix form: its input, and the added input for every
// change.
std::string Postfix(const std::string& input, int nChanges)
{
    std::string text = input;
    for (int i = 0; i < nChanges; ++i)
        text += std::string(" ") + c_szAdded + " OR";
    return text;
}

class SortFollow::CLinkEditor : public CWindow
{
  public:
    explicit CLinkEditor(SortFollow& t) : CWindow(t)
    {
        GetVrknZntrPrg() = CVrknZntrPrg();
        CVrknMngr mngr;
        const struct
        {
            const char* pszName;
            int nOrder, nDelay;
        } links[] = {{"Alpha", 3, 0}, {"Beta", 1, 20}, {"Gamma", 2, 10}};
        for (const auto& l : links)
        {
            CVrknCard card = Link(l.pszName, {{c_links.at(l.pszName).first.c_str(), false}},
                                  c_links.at(l.pszName).second.c_str(), l.nOrder, l.nDelay);
            int nId = 0;
            EXPECT_TRUE(mngr.OnMakeCard(&card, &nId));
            mngr.OnCloseCard();
        }
    }
    ~CLinkEditor() override
    {
        GetVrknZntrPrg() = CVrknZntrPrg();
    }
    static CVrknCard Link(const char* pszName, std::initializer_list<std::pair<const char*, bool>> outs,
                          const char* pszCondition, int nOrder, int nDelay)
    {
        CVrknCard card;
        card.m_strName = pszName;
        for (const auto& [name, bNot] : outs)
            card.m_outs.emplace_back(name, bNot);
        card.m_condition = NTest::Syms(pszCondition);
        card.m_nOrder = nOrder;
        card.m_nDelay = nDelay;
        return card;
    }

    void Run(const std::function<void(QWidget*)>& drive) override
    {
        CVrknDlg dlg(nullptr, &m_host);
        RunShown(dlg, m_pDlg, drive);
    }
    CGrid& Grid() override
    {
        return m_pDlg->m_grCtlg;
    }
    int KeyId() const override
    {
        return CVrknDlg::COL_NAME;
    }
    std::string Edited() override
    {
        return LinkOfOutputs(m_pDlg->m_grOuts);
    }
    std::string New(QWidget* w) override
    {
        NTest::ClickButton(w, CVrknDlg::IDC_NEW);
        NTest::TypeIntoCell(m_pDlg->m_grCtlg, Grid().GetFocusRow(), CVrknDlg::COL_NAME, "Delta");
        NTest::Pick(m_pDlg->m_grFree, CVrknDlg::COL_FREE, "Summer");
        NTest::Pick(m_pDlg->m_grInputs, CVrknDlg::COL_INPUT, "Taster");
        return "Delta";
    }
    void Change(QWidget* w, int) override
    {
        NTest::ClickButton(w, CVrknDlg::IDC_OR);
        NTest::Pick(m_pDlg->m_grInputs, CVrknDlg::COL_INPUT, c_szAdded);
    }
    void Store(QWidget* w) override
    {
        NTest::ClickButton(w, CVrknDlg::IDC_SAVE);
    }
    bool Delete(QWidget* w, const std::string&) override
    {
        NTest::AnswerDelete(IDOK);
        NTest::ClickButton(w, CVrknDlg::IDC_DELETE);
        return true;
    }
    void Exit(QWidget* w) override
    {
        // The links changed: "&Nein" to sending them now.
        m_t.m_boxes.Answer({IDNO});
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    }
    Records Stored() override
    {
        CVrknMngr mngr;
        std::vector<CVrknCard> cards;
        mngr.ReadAllCards(cards);
        Records records;
        for (const CVrknCard& card : cards)
            records[card.m_strName.Str()] = std::to_string(card.m_nOrder) + "+" + std::to_string(card.m_nDelay) + ": " +
                                            NTest::Text(card.GetInfix());
        return records;
    }
    // The program for the unit: each output is assigned once, by the statement of the link
    // written for it.
    void CheckProgram() override
    {
        CVrknMngr mngr;
        CPostfixExpressionList statements;
        try
        {
            mngr.MakeStatements(statements);
        }
        catch (const NLib::CExcp& e)
        {
            FAIL() << e.GetText();
        }
        CVkPrg prg;
        CVrknIoData io;
        EXPECT_GT(NVkPrg::BuildVrknPrg(prg, statements, io), 0);
        std::map<std::string, std::string> byOutput;
        for (int i = 0; i < statements.GetCount(); ++i)
        {
            const std::string text = NTest::Text(statements.GetAt(i));
            const std::size_t eq = text.rfind(" = ");
            if (eq != std::string::npos)
            {
                EXPECT_TRUE(byOutput.emplace(text.substr(eq + 3), text.substr(0, eq)).second) << text;
            }
        }
        std::map<std::string, std::string> expected;
        const Records stored = Stored();
        for (const auto& [name, link] : c_links)
            if (stored.count(name))
            {
                const std::string delay = name == "Beta" ? "DELAY:20 " : name == "Gamma" ? "DELAY:10 " : "";
                expected[link.first] = delay + Postfix(link.second, m_changes[name]);
            }
        for (const auto& [out, statement] : expected)
            EXPECT_EQ(byOutput[out], statement) << out;
    }

  private:
    CLinkHost m_host;
    CVrknDlg* m_pDlg = nullptr;
};

class SortFollow::CGroupLinks : public CWindow
{
  public:
    explicit CGroupLinks(SortFollow& t) : CWindow(t)
    {
        m_nGroup = m_t.StoreGroup("Nord", 0, {"K-N1"});
        for (const char* pszName : {"Alpha", "Beta", "Gamma"})
            m_t.StoreLink(GroupLink(pszName, eWgvKindLink, m_nGroup, {{c_links.at(pszName).first.c_str(), false}},
                                    c_links.at(pszName).second.c_str()));
    }
    void Run(const std::function<void(QWidget*)>& drive) override
    {
        CWrtnGrpDlg dlg(m_nGroup, nullptr);
        RunShown(dlg, m_pDlg, drive);
    }
    CGrid& Grid() override
    {
        return m_pDlg->m_grLinks;
    }
    int KeyId() const override
    {
        return CWrtnGrpDlg::COL_LINK_NAME;
    }
    std::string Edited() override
    {
        const std::string name = LinkOfOutputs(m_pDlg->m_grOuts);
        if (name == "START")
            return "Bedingung";
        return name.empty() ? "Vorbereitung" : name;
    }
    std::string New(QWidget* w) override
    {
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
        NTest::PumpFor(10);
        NTest::TypeIntoCell(m_pDlg->m_grLinks, Grid().GetFocusRow(), CWrtnGrpDlg::COL_LINK_NAME, "Delta");
        NTest::Pick(m_pDlg->m_grFree, CWrtnGrpDlg::COL_FREE, "Summer");
        NTest::AddInput(*m_pDlg, w, "Taster");
        return "Delta";
    }
    void Change(QWidget* w, int) override
    {
        NTest::AddInput(*m_pDlg, w, c_szAdded, 1);
    }
    bool Stores(const std::string& key) const override
    {
        return key != "Vorbereitung";
    }
    void Store(QWidget* w) override
    {
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
    }
    bool Delete(QWidget* w, const std::string& key) override
    {
        // The standard links cannot be deleted: their button is greyed.
        if (key == "Bedingung" || key == "Vorbereitung")
        {
            EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_DELETE_LINK)) << key;
            return false;
        }
        NTest::AnswerDelete(IDOK);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_DELETE_LINK);
        return true;
    }
    void Exit(QWidget* w) override
    {
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    }
    Records Stored() override
    {
        // "name(kind): OUT = condition; " each.
        Records records;
        const std::string all = m_t.StoredLinks(m_nGroup);
        for (std::size_t pos = 0; pos < all.size();)
        {
            const std::size_t end = all.find("; ", pos);
            const std::string one = all.substr(pos, end - pos);
            const std::size_t paren = one.find('(');
            records[one.substr(0, paren)] = one.substr(paren);
            pos = end == std::string::npos ? all.size() : end + 2;
        }
        return records;
    }
    // The group's program evaluated with one input on at a time: the output of the link written
    // for that input goes on, and no other.
    void CheckProgram() override
    {
        CUnitWords unit;
        SetZntrWrtn(&unit);
        CWrtnGrpVkPrg prg;
        ASSERT_TRUE(prg.Build(eWgvKindLink, m_nGroup));
        const Records stored = Stored();
        const std::map<std::string, int> bits = {{"Taster", 1}, {"Rauchmelder", 2}, {"Alarmtaste", 4}};
        const std::map<std::string, int> outputs = {{"Horn", 1}, {"Lampe", 2}, {"Sirene", 3}, {"Summer", 4}};
        for (const auto& [input, bit] : bits)
        {
            std::string expected;
            // A link changed here reads the added input as well.
            for (const auto& [name, link] : c_links)
                if (stored.count(name) && (link.second == input || (m_changes[name] > 0 && input == c_szAdded)))
                    expected += "5." + std::to_string(outputs.at(link.first)) + "=1 ";
            unit.m_inputs = {{5, static_cast<DWORD>(bit)}};
            unit.m_sent.clear();
            CWrtnGrpVkPrg run = prg;
            run.Run();
            EXPECT_EQ(unit.m_sent, expected) << input;
        }
        SetZntrWrtn(nullptr);
    }

  private:
    int m_nGroup = 0;
    CWrtnGrpDlg* m_pDlg = nullptr;
};

class SortFollow::CModuleEditor : public CWindow
{
  public:
    explicit CModuleEditor(SortFollow& t) : CWindow(t), m_pPrevLinks(NMldr::GetVrknServices())
    {
        g_pZntrMngr = &m_zntr;
        NMldr::SetVrknServices(&m_links);
        NAsk::AskFlag(NAsk::eSaveMldr) = TRUE;
        NAsk::AskFlag(NAsk::eDeleteMldr) = TRUE;
    }
    ~CModuleEditor() override
    {
        NMldr::SetVrknServices(m_pPrevLinks);
        g_pZntrMngr = nullptr;
    }
    void Run(const std::function<void(QWidget*)>& drive) override
    {
        CMldrDlg dlg(nullptr, &m_host);
        RunShown(dlg, m_pDlg, drive);
    }
    CGrid& Grid() override
    {
        return m_pDlg->m_mldrGrid;
    }
    int KeyId() const override
    {
        return CMldrDlg::COL_SNR;
    }
    std::string Edited() override
    {
        return m_pDlg->m_card.m_strSnr.Str();
    }
    std::string New(QWidget* w) override
    {
        NTest::ClickButton(w, CMldrDlg::IDC_NEW);
        NTest::TypeIntoCell(m_pDlg->m_mldrGrid, Grid().GetFocusRow(), CMldrDlg::COL_SNR, "0000009");
        return "0000009";
    }
    void Change(QWidget*, int nRow) override
    {
        NTest::TypeIntoCell(m_pDlg->m_mldrGrid, nRow, CMldrDlg::COL_ORT, "Ort " + QString::number(++m_nChange));
    }
    void Store(QWidget* w) override
    {
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
    }
    bool Delete(QWidget* w, const std::string&) override
    {
        NTest::AnswerDelete(IDOK);
        NTest::ClickButton(w, CMldrDlg::IDC_DELETE);
        return true;
    }
    void Exit(QWidget* w) override
    {
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    }
    Records Stored() override
    {
        Records records;
        CDaoRecordset rs(&m_t.Db());
        rs.Open(dbOpenSnapshot, "SELECT MelderSNr,MelderOrt,MelderTyp,MelderBus FROM MelderS");
        for (; !rs.IsEOF(); rs.MoveNext())
            records[rs.GetFieldValue(0).ToText().Str()] = rs.GetFieldValue(1).ToText().Str() + "|" +
                                                          rs.GetFieldValue(2).ToText().Str() + "|" +
                                                          rs.GetFieldValue(3).ToText().Str();
        return records;
    }

  private:
    CZntrMngr m_zntr;
    CVrknIoServices m_links;
    NMldr::IVrknServices* m_pPrevLinks;
    NTest::CMldrHostWithRights m_host;
    CMldrDlg* m_pDlg = nullptr;
    int m_nChange = 0;
};

class SortFollow::CMarkerEditor : public CWindow
{
  public:
    explicit CMarkerEditor(SortFollow& t) : CWindow(t)
    {
        m_t.AddIo("Alarm", "M", 2);
        m_t.AddIo("Zuluft", "M", 3);
        NAsk::AskFlag(NAsk::eDeleteMrkr) = TRUE;
    }
    void Run(const std::function<void(QWidget*)>& drive) override
    {
        CMrkrDlg dlg;
        RunShown(dlg, m_pDlg, drive);
    }
    CGrid& Grid() override
    {
        return m_pDlg->m_grid;
    }
    int KeyId() const override
    {
        return CMrkrDlg::COL_NAME;
    }
    std::string Edited() override
    {
        return m_pDlg->m_card.m_strName.Str();
    }
    std::string New(QWidget* w) override
    {
        NTest::ClickButton(w, CMrkrDlg::IDC_NEW);
        NTest::TypeIntoCell(m_pDlg->m_grid, Grid().GetFocusRow(), CMrkrDlg::COL_NAME, "Abluft");
        return "Abluft";
    }
    void Change(QWidget*, int nRow) override
    {
        const bool bUsed = m_pDlg->m_grid.GetCellYesById(nRow, CMrkrDlg::COL_USED);
        NTest::ChooseInCell(m_pDlg->m_grid, nRow, 2, bUsed ? "n" : "j");
    }
    void Store(QWidget* w) override
    {
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
    }
    ELeave Leave() const override
    {
        return ELeave::eStores;
    }
    bool Delete(QWidget* w, const std::string&) override
    {
        NTest::AnswerDelete(IDOK);
        NTest::ClickButton(w, CMrkrDlg::IDC_DELETE);
        return true;
    }
    void Exit(QWidget* w) override
    {
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    }
    Records Stored() override
    {
        Records records;
        CDaoRecordset rs(&m_t.Db());
        rs.Open(dbOpenSnapshot, "SELECT Bez,EABenutzt,Nr FROM MelderEA WHERE Typ = 'M'");
        for (; !rs.IsEOF(); rs.MoveNext())
            records[rs.GetFieldValue(0).ToText().Str()] =
                rs.GetFieldValue(1).ToText().Str() + "|" + rs.GetFieldValue(2).ToText().Str();
        return records;
    }

  private:
    CMrkrDlg* m_pDlg = nullptr;
};

// A new run of a template of three groups: its dampers are checked or left out and stored.
class SortFollow::CRunDialog : public CWindow
{
  public:
    explicit CRunDialog(SortFollow& t) : CWindow(t)
    {
        const int nNord = m_t.StoreGroup("Nord", 0, {"K-N1"});
        const int nSued = m_t.StoreGroup("Süd", 0, {"K-S1"});
        const int nFlur = m_t.StoreGroup("Flur", 0, {"K-F1", "K-F2"});
        m_t.Exec("INSERT INTO wtF_WrtnTmpl (wt_Id,wt_Kn,wt_Descriptor) VALUES (7,'Quartal','')");
        for (const int nId : {nNord, nSued, nFlur})
            m_t.Exec("UPDATE wgF_WrtnGrp SET wg_WtId = 7, wg_WtKn = 'Quartal' WHERE wg_Id = ?",
                     {COleVariant(static_cast<LONG>(nId))});
    }
    void Run(const std::function<void(QWidget*)>& drive) override
    {
        CWrtnDlg dlg(eWrtnDlgRun, 0, 7, nullptr);
        RunShown(dlg, m_pDlg, [&](QWidget* w) {
            // As after "Sto&p" (the run itself: the run tests): the rows may be sorted. The run
            // is stored first, as "S&tart" does.
            dlg.m_grid.SetSortOnHeadingClick(TRUE);
            NTest::TypeInto(w, CWrtnDlg::IDC_NAME, "Quartal 1");
            Store(w);
            ASSERT_EQ(Stored().size(), 4U);
            drive(w);
        });
    }
    CGrid& Grid() override
    {
        return m_pDlg->m_grid;
    }
    int KeyId() const override
    {
        return CWrtnDlg::COL_OBJ;
    }
    void Change(QWidget*, int nRow) override
    {
        const bool bCheck = m_pDlg->m_grid.GetCellYesById(nRow, CWrtnDlg::COL_CHECK);
        int nCol = 0;
        m_pDlg->m_grid.GetColumns().FindById(CWrtnDlg::COL_CHECK, nCol);
        NTest::ChooseInCell(m_pDlg->m_grid, nRow, nCol, bCheck ? "n" : "j");
    }
    void Store(QWidget* w) override
    {
        NTest::ClickButton(w, CWrtnDlg::IDC_SAVE);
    }
    ELeave Leave() const override
    {
        return ELeave::eKeeps;
    }
    bool Delete(QWidget*, const std::string&) override
    {
        return false;
    }
    void Exit(QWidget* w) override
    {
        NTest::ClickButton(w, CWrtnDlg::IDC_WRTN_CLOSE);
    }
    Records Stored() override
    {
        Records records;
        CDaoRecordset rs(&m_t.Db());
        rs.Open(dbOpenSnapshot, "SELECT Klappe,[Check] FROM Wartungspos");
        for (; !rs.IsEOF(); rs.MoveNext())
            records[rs.GetFieldValue(0).ToText().Str()] = rs.GetFieldValue(1).ToText().Str();
        return records;
    }

  private:
    CWrtnDlg* m_pDlg = nullptr;
};

// The BACnet object list: a description typed into a row, saved by "Objektliste an Zentrale
// senden"; the list has no new or deleted objects of its own.
class SortFollow::CBACnetList : public CWindow
{
  public:
    explicit CBACnetList(SortFollow& t) : CWindow(t)
    {
        CBACnetMngr mngr;
        EXPECT_TRUE(mngr.OnReassignObjects());
        // Descriptions long enough to be kept, the same in both tables: a save changes only
        // what was typed.
        m_t.Exec("UPDATE MelderEA SET BACobjectDesc = 'Objekt ' || Bez");
        m_t.Exec("UPDATE BACnet_Objekte SET bac_Description = 'Objekt ' || bac_Name");
        CDaoRecordset rs(&m_t.Db());
        rs.Open(dbOpenSnapshot, "SELECT printf('%03d', bac_Id) FROM BACnet_Objekte WHERE bac_Type = ?",
                CDaoParams{COleVariant(static_cast<LONG>(CBACnetMngr::eDevice))});
        for (; !rs.IsEOF(); rs.MoveNext())
            m_devices.insert(rs.GetFieldValue(0).ToText().Str());
    }
    ~CBACnetList() override
    {
        delete g_pBACnetMngr;
        g_pBACnetMngr = nullptr;
    }
    void Run(const std::function<void(QWidget*)>& drive) override
    {
        CBACnetDlg dlg;
        RunShown(dlg, m_pDlg, drive);
    }
    CGrid& Grid() override
    {
        return m_pDlg->m_grid;
    }
    int KeyId() const override
    {
        return CBACnetMngr::eColId;
    }
    void Change(QWidget*, int nRow) override
    {
        int nCol = 0;
        Grid().GetColumns().FindById(CBACnetMngr::eColDescr, nCol);
        NTest::TypeIntoCell(Grid(), nRow, nCol, "Geändert " + QString::number(++m_nChange));
    }
    // An input in the middle of the list.
    int Opened() override
    {
        return Grid().GetRowCount() / 2;
    }
    // The device's name and description are the project's: every save takes them from there.
    bool Stores(const std::string& key) const override
    {
        return !m_devices.count(key);
    }
    void Store(QWidget* w) override
    {
        NTest::ClickButton(w, CBACnetDlg::IDC_SEND);
    }
    ELeave Leave() const override
    {
        return ELeave::eKeeps;
    }
    bool Delete(QWidget*, const std::string&) override
    {
        return false;
    }
    void Exit(QWidget* w) override
    {
        NTest::ClickButton(w, IDCANCEL);
    }
    // By the object's id, as the list shows it (the device has no name).
    Records Stored() override
    {
        Records records;
        CDaoRecordset rs(&m_t.Db());
        rs.Open(dbOpenSnapshot, "SELECT printf('%03d', bac_Id),bac_Description,"
                                "(SELECT BACobjectDesc FROM MelderEA WHERE Bez = bac_Name LIMIT 1) "
                                "FROM BACnet_Objekte");
        for (; !rs.IsEOF(); rs.MoveNext())
            records[rs.GetFieldValue(0).ToText().Str()] =
                rs.GetFieldValue(1).ToText().Str() + "|" + rs.GetFieldValue(2).ToText().Str();
        return records;
    }

  private:
    CBACnetDlg* m_pDlg = nullptr;
    std::set<std::string> m_devices;
    int m_nChange = 0;
};

std::unique_ptr<SortFollow::CWindow> SortFollow::MakeWindow(const std::string& name)
{
    if (name == "link_editor")
        return std::make_unique<CLinkEditor>(*this);
    if (name == "group_links")
        return std::make_unique<CGroupLinks>(*this);
    if (name == "module_editor")
        return std::make_unique<CModuleEditor>(*this);
    if (name == "marker_editor")
        return std::make_unique<CMarkerEditor>(*this);
    if (name == "bacnet_list")
        return std::make_unique<CBACnetList>(*this);
    return std::make_unique<CRunDialog>(*this);
}

TEST_P(SortFollow, TheRecordActedOnIsTheOneShownSelected)
{
    const SSortCase& param = GetParam();
    const std::unique_ptr<CWindow> pWindow = MakeWindow(param.pszWindow);
    CWindow& win = *pWindow;
    win.Run([&](QWidget* w) {
        CGrid& grid = win.Grid();
        const auto sort = [&] {
            ClickCell(grid, 0, param.nCol);
            if (param.bDescending)
                ClickCell(grid, 0, param.nCol);
        };
        const auto shown = [&] { return win.Key(grid.GetFocusRow()); };
        // The row shown selected is the record the window edits.
        const auto same = [&](const char* pszStep) {
            ASSERT_GT(grid.GetFocusRow(), 0) << pszStep;
            EXPECT_EQ(win.Edited(), shown()) << pszStep;
            std::set<CGridCellPos> cells;
            grid.GetSelectedCells(cells);
            for (const CGridCellPos& cell : cells)
                EXPECT_EQ(cell.row, grid.GetFocusRow()) << pszStep;
        };
        const auto store = [&](const std::string& key, const char* pszStep) {
            const Records before = win.Stored();
            win.Store(w);
            EXPECT_EQ(Changed(before, win.Stored()), std::set<std::string>{key}) << pszStep;
        };

        // A new record, the list sorted before it is stored: it is stored as itself.
        if (const std::string added = win.New(w); !added.empty())
        {
            sort();
            EXPECT_EQ(shown(), added) << "the new record stays selected";
            store(added, "new record stored after a sort");
        }

        // A record opened, the list sorted: the record stays selected and edited.
        ClickCell(grid, win.Opened(), 0);
        const std::string first = shown();
        ASSERT_FALSE(first.empty());
        const int nOld = grid.GetFocusRow();
        sort();
        EXPECT_EQ(shown(), first) << "the selection goes with its record";
        same("after the sort");
        win.Change(w, grid.GetFocusRow());
        ++win.m_changes[first];
        if (win.Stores(first))
            store(first, "changed after the sort");
        else
            win.Store(w);

        // Another row by a click: the one now where the first stood, or its neighbour.
        int nRow = nOld;
        if (win.Key(nRow) == first)
            nRow = nRow + 1 < grid.GetRowCount() ? nRow + 1 : nRow - 1;
        ClickCell(grid, nRow, 0);
        EXPECT_EQ(grid.GetFocusRow(), nRow);
        same("after a click");

        // And by a key.
        const bool bDown = grid.GetFocusRow() + 1 < grid.GetRowCount();
        NTest::PressKey(grid.GetWidget(), bDown ? Qt::Key_Down : Qt::Key_Up);
        NTest::PumpFor(0);
        same("after a key");

        // Changed, sorted, left by a click into another row: asked for (or stored) first.
        const std::string second = shown();
        win.Change(w, grid.GetFocusRow());
        ++win.m_changes[second];
        sort();
        EXPECT_EQ(shown(), second);
        const Records before = win.Stored();
        const std::set<std::string> stored =
            win.Stores(second) ? std::set<std::string>{second} : std::set<std::string>{};
        const int nOther = grid.GetFocusRow() > 1 ? 1 : 2;
        QString question;
        if (win.Leave() == CWindow::ELeave::eAsks)
            NTest::AnswerSave(IDOK, &question);
        ClickCell(grid, nOther, 0);
        if (win.Leave() == CWindow::ELeave::eAsks)
        {
            EXPECT_FALSE(question.isEmpty()) << "the changed record is asked for before it is left";
        }
        same("after leaving");
        if (win.Leave() == CWindow::ELeave::eKeeps)
        {
            EXPECT_EQ(win.Stored(), before);
            win.Store(w);
        }
        EXPECT_EQ(Changed(before, win.Stored()), stored) << "stored on leaving";

        // Deleted after a sort: the record selected goes, no other.
        sort();
        const std::string doomed = shown();
        const Records kept = win.Stored();
        const int nBoxes = m_boxes.Count();
        if (win.Delete(w, doomed))
        {
            EXPECT_EQ(Changed(kept, win.Stored()), std::set<std::string>{doomed}) << "deleted";
        }
        else
        {
            EXPECT_EQ(win.Stored(), kept);
        }
        EXPECT_EQ(m_boxes.Count(), nBoxes) << (nBoxes < m_boxes.Count() ? m_boxes.Last().text : "");
        if (grid.GetFocusRow() > 0)
            same("after the delete");

        // Nothing left to store: closing asks nothing.
        win.Exit(w);
    });
    win.CheckProgram();
}

// The sortable columns of each window, each in turn, one also the other way round.
const SSortCase c_cases[] = {
    {"link_editor", 1, false},   {"link_editor", 1, true},    {"link_editor", 2, false},   {"link_editor", 3, false},
    {"link_editor", 4, true},    {"group_links", 1, false},   {"group_links", 1, true},    {"group_links", 2, false},
    {"module_editor", 1, true},  {"module_editor", 2, false}, {"module_editor", 3, false}, {"module_editor", 4, true},
    {"module_editor", 5, false}, {"module_editor", 6, false}, {"module_editor", 7, false}, {"module_editor", 8, true},
    {"marker_editor", 1, true},  {"marker_editor", 2, false}, {"marker_editor", 3, true},  {"run_dialog", 1, true},
    {"run_dialog", 2, false},    {"run_dialog", 3, false},    {"run_dialog", 4, true},     {"run_dialog", 5, false},
    {"run_dialog", 6, true},     {"run_dialog", 7, false},    {"run_dialog", 8, false},    {"bacnet_list", 1, true},
    {"bacnet_list", 2, false},   {"bacnet_list", 3, false},   {"bacnet_list", 3, true},    {"bacnet_list", 4, false},
    {"bacnet_list", 5, false},   {"bacnet_list", 6, true},
};

INSTANTIATE_TEST_SUITE_P(Windows, SortFollow, ::testing::ValuesIn(c_cases));

// Opens the first row, sorts by the heading of column nSortCol (twice: descending) and goes to
// another row by a key or a click; the name then shown selected. The row opened stays selected
// through the sort.
std::string SortAndMove(CGrid& grid, int nNameId, bool bDescending, bool bByKey, int nSortCol = 1)
{
    const auto shown = [&] {
        return grid.GetFocusRow() > 0 ? grid.GetCellTextById(grid.GetFocusRow(), nNameId).Str() : std::string();
    };
    ClickCell(grid, 1, 0);
    const std::string first = shown();
    ClickCell(grid, 0, nSortCol);
    if (bDescending)
        ClickCell(grid, 0, nSortCol);
    EXPECT_EQ(shown(), first) << "the selection goes with its row";
    if (bByKey)
    {
        NTest::PressKey(grid.GetWidget(), grid.GetFocusRow() > 1 ? Qt::Key_Up : Qt::Key_Down);
        NTest::PumpFor(0);
    }
    else
    {
        ClickCell(grid, grid.GetFocusRow() > 1 ? 1 : 2, 0);
    }
    EXPECT_NE(shown(), first);
    return shown();
}

// The template editor's groups: sorted by their heading, a group chosen by a click or a key and
// "Ent&fernen": the group shown selected leaves the template, no other, and the dampers shown
// are those of the groups left.
struct STmplCase
{
    bool bDescending;
    bool bByKey;
};

void PrintTo(const STmplCase& c, std::ostream* os)
{
    *os << (c.bDescending ? "descending" : "ascending") << (c.bByKey ? "_by_key" : "_by_click");
}

class SortFollowTemplate : public NTest::CWrtnGrpDlgFixture, public ::testing::WithParamInterface<STmplCase>
{
  protected:
    std::set<std::string> Groups()
    {
        std::set<std::string> names;
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot, "SELECT wg_Kn FROM wgF_WrtnGrp WHERE wg_WtId = 7");
        for (; !rs.IsEOF(); rs.MoveNext())
            names.insert(rs.GetFieldValue(0).ToText().Str());
        return names;
    }
};

TEST_P(SortFollowTemplate, RemovesTheGroupShownSelected)
{
    const STmplCase& param = GetParam();
    const std::map<std::string, std::set<std::string>> dampers = {
        {"Nord", {"K-N1"}}, {"Süd", {"K-S1"}}, {"Flur", {"K-F1", "K-F2"}}};
    StoreGroup("Nord", 0, {"K-N1"});
    StoreGroup("Süd", 0, {"K-S1"});
    StoreGroup("Flur", 0, {"K-F1", "K-F2"});
    Exec("INSERT INTO wtF_WrtnTmpl (wt_Id,wt_Kn,wt_Descriptor) VALUES (7,'Quartal','')");
    Exec("UPDATE wgF_WrtnGrp SET wg_WtId = 7, wg_WtKn = 'Quartal'");
    ASSERT_EQ(Groups().size(), 3U);

    CWrtnTmplDlg dlg(7, nullptr);
    std::string removed;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grpGrid;
        removed = SortAndMove(grid, CWrtnTmplDlg::COL_GROUP, param.bDescending, param.bByKey);
        ASSERT_FALSE(removed.empty());
        std::set<CGridCellPos> cells;
        grid.GetSelectedCells(cells);
        for (const CGridCellPos& cell : cells)
            EXPECT_EQ(cell.row, grid.GetFocusRow());
        const int nBoxes = m_boxes.Count();
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_REMOVE);
        EXPECT_EQ(m_boxes.Count(), nBoxes) << (nBoxes < m_boxes.Count() ? m_boxes.Last().text : "");

        std::set<std::string> left;
        for (const auto& [name, ids] : dampers)
            if (name != removed)
                left.insert(name);
        EXPECT_EQ(Groups(), left);
        std::set<std::string> shownDampers, expected;
        for (int r = 1; r < dlg.m_mldrGrid.GetRowCount(); ++r)
            shownDampers.insert(dlg.m_mldrGrid.GetCellTextById(r, CWrtnTmplDlg::COL_OBJ).Str());
        for (const std::string& name : left)
            expected.insert(dampers.at(name).begin(), dampers.at(name).end());
        EXPECT_EQ(shownDampers, expected);
        // Stored: leaving asks nothing.
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_BEENDEN);
        EXPECT_EQ(m_boxes.Count(), nBoxes);
    });
    EXPECT_FALSE(removed.empty());
}

const STmplCase c_tmplCases[] = {{false, false}, {false, true}, {true, false}, {true, true}};

INSTANTIATE_TEST_SUITE_P(TemplateEditor, SortFollowTemplate, ::testing::ValuesIn(c_tmplCases));

// The selections: sorted by a heading, another row taken by a key or a click, then deleted
// (the question answered "&Ja") or chosen: the one deleted or chosen is the one shown selected.
struct SSelectCase
{
    const char* pszWindow;
    bool bDescending;
    bool bDelete;
    int nSortCol = 1;
    bool bByKey = true;
};

void PrintTo(const SSelectCase& c, std::ostream* os)
{
    *os << c.pszWindow << "_column_" << c.nSortCol << (c.bDescending ? "_descending" : "")
        << (c.bByKey ? "_by_key" : "_by_click") << (c.bDelete ? "_delete" : "_choose");
}

class SortFollowSelection : public NTest::CWrtnGrpDlgFixture, public ::testing::WithParamInterface<SSelectCase>
{
  protected:
    // name -> id of the stored rows.
    std::map<std::string, int> Stored(const char* pszSql)
    {
        std::map<std::string, int> rows;
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot, pszSql);
        for (; !rs.IsEOF(); rs.MoveNext())
            rows[rs.GetFieldValue(1).ToText().Str()] = static_cast<int>(rs.GetFieldValue(0).ToLong());
        return rows;
    }

    // One selection as the case drives it.
    struct SWindow
    {
        CDialog& dlg;
        CGrid& grid;
        int nNameId;
        int nChooseId;
        int nDeleteId; // 0: it deletes nothing
        const char* pszSql;
    };

    // Runs the selection; the name shown selected when it was acted on.
    std::string Drive(const SWindow& win)
    {
        const SSelectCase& param = GetParam();
        std::string acted;
        NTest::RunModal(win.dlg, [&](QWidget* w) {
            CGrid& grid = win.grid;
            acted = SortAndMove(grid, win.nNameId, param.bDescending, param.bByKey, param.nSortCol);
            std::set<CGridCellPos> cells;
            grid.GetSelectedCells(cells);
            for (const CGridCellPos& cell : cells)
                EXPECT_EQ(cell.row, grid.GetFocusRow());
            if (!param.bDelete)
            {
                NTest::ClickButton(w, win.nChooseId);
                return;
            }
            auto expected = Stored(win.pszSql);
            expected.erase(acted);
            const int nBoxes = m_boxes.Count();
            NTest::AnswerDelete(IDOK);
            NTest::ClickButton(w, win.nDeleteId);
            EXPECT_EQ(Stored(win.pszSql), expected);
            EXPECT_EQ(m_boxes.Count(), nBoxes) << (nBoxes < m_boxes.Count() ? m_boxes.Last().text : "");
            for (int r = 1; r < grid.GetRowCount(); ++r)
                EXPECT_NE(grid.GetCellTextById(r, win.nNameId).Str(), acted) << "the row deleted is gone";
            NTest::ClickButton(w, IDCANCEL);
        });
        return acted;
    }

    // Runs that sort apart by name, date, status and automatic start; one finished, not listed.
    void StoreRuns()
    {
        const struct
        {
            const char* pszName;
            int nStatus, nMinute, nDay; // nDay: of the automatic start, 0 none
        } runs[] = {{"Quartal Nord", eWrtnStatusNew, 9, 0},
                    {"Jahr Süd", eWrtnStatusAborted, 7, 3},
                    {"Monat Flur", eWrtnStatusNew, 8, 12},
                    {"Woche Ost", eWrtnStatusAborted, 6, 0},
                    {"Erledigt", eWrtnStatusOk, 5, 0}};
        for (const auto& r : runs)
        {
            CWrtnCard run;
            run.m_strName = r.pszName;
            run.m_nStatus = r.nStatus;
            run.m_tDatum = NLib::CDateTime(2024, 3, 5, 14, r.nMinute, 0, -1);
            run.m_bAutoStart = r.nDay != 0;
            run.m_tNextMaintDate = NLib::CDateTime(2024, 4, r.nDay ? r.nDay : 1, 6, 30, 0, -1);
            run.m_arrPos.emplace_back();
            run.m_arrPos.back().m_strKlappe = "K-N1";
            CWrtnMngr mngr;
            int nId = 0;
            EXPECT_TRUE(mngr.OnMakeCard(&run, &nId));
        }
    }
};

TEST_P(SortFollowSelection, ActsOnTheRowShownSelected)
{
    const SSelectCase& param = GetParam();
    const std::string window = param.pszWindow;
    for (const char* pszName : {"Nord", "Süd", "Flur", "Ost"})
        StoreGroup(pszName, 0, {});
    const char* const pszTemplates[] = {"Quartal", "Jahr", "Monat", "Woche"};
    for (int n = 0; n < 4; ++n)
        Exec("INSERT INTO wtF_WrtnTmpl (wt_Id,wt_Kn,wt_Descriptor) VALUES (?,?,'')",
             {COleVariant(static_cast<LONG>(7 + n)), CString(pszTemplates[n])});
    NAsk::AskFlag(NAsk::eDeleteWrtn) = TRUE;
    std::string acted;
    int nChosen = 0;
    const char* pszSql = "";
    if (window == "group_selection")
    {
        pszSql = "SELECT wg_Id,wg_Kn FROM wgF_WrtnGrp";
        CWrtnGrpSearchDlg dlg(nullptr, WGSF_DELETE);
        acted = Drive({dlg, dlg.m_grid, CWrtnGrpSearchDlg::COL_NAME, IDOK, CWrtnGrpSearchDlg::IDC_DELETE, pszSql});
        nChosen = dlg.m_nGrpId;
    }
    else if (window == "template_selection")
    {
        pszSql = "SELECT wt_Id,wt_Kn FROM wtF_WrtnTmpl";
        CWrtnTmplSearchDlg dlg(nullptr, WTSF_DELETE);
        acted = Drive({dlg, dlg.m_grid, CWrtnTmplSearchDlg::COL_NAME, IDOK, CWrtnTmplSearchDlg::IDC_DELETE, pszSql});
        nChosen = dlg.m_nTmplId;
    }
    else if (window == "run_selection")
    {
        StoreRuns();
        pszSql = "SELECT Cid,Name FROM Wartung";
        CMaintProcSearchDlg dlg(nullptr);
        int nReloads = 0;
        dlg.m_onRunsChanged = [&] { ++nReloads; };
        acted = Drive({dlg, dlg.m_grid, CMaintProcSearchDlg::COL_NAME, IDOK, CMaintProcSearchDlg::IDC_DELETE, pszSql});
        nChosen = dlg.m_nRunId;
        EXPECT_EQ(nReloads, param.bDelete ? 1 : 0);
        if (param.bDelete)
        {
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM Wartungspos"), "4;") << "the run's positions go with it";
        }
    }
    else if (window == "module_selection")
    {
        pszSql = "SELECT MelderID,MelderSNr FROM MelderS";
        CMldrSearchDlg dlg(nullptr);
        acted = Drive({dlg, dlg.m_grid, 1, CMldrSearchDlg::IDC_OK, 0, pszSql});
        nChosen = dlg.m_nResult;
        EXPECT_EQ(dlg.m_strSnr.Str(), acted);
    }
    else
    {
        pszSql = "SELECT MelderEAID,Bez FROM MelderEA";
        COutsSearchDlg dlg(nullptr, 0, COutsSearchDlg::eModeAll);
        acted = Drive({dlg, dlg.m_grid, COutsSearchDlg::COL_NAME, IDOK, 0, pszSql});
        nChosen = dlg.m_nResult;
        const auto outs = dlg.GetSelectedOutputs();
        ASSERT_EQ(outs.size(), 1U);
        EXPECT_EQ(outs[0].strName.Str(), acted);
    }
    ASSERT_FALSE(acted.empty());
    if (!param.bDelete)
    {
        EXPECT_EQ(nChosen, Stored(pszSql).at(acted));
    }
}

const SSelectCase c_selectCases[] = {
    {"group_selection", false, true},
    {"group_selection", true, true},
    {"group_selection", true, false},
    {"template_selection", false, true},
    {"template_selection", true, true},
    {"template_selection", false, false},
    {"run_selection", false, true, 1},
    {"run_selection", true, true, 1, false},
    {"run_selection", false, false, 1},
    {"run_selection", true, true, 2},
    {"run_selection", false, false, 2, false},
    {"run_selection", false, true, 3, false},
    {"run_selection", true, false, 3},
    {"run_selection", true, true, 4},
    {"run_selection", false, false, 4, false},
    {"module_selection", false, false, 1},
    {"module_selection", true, false, 1, false},
    {"module_selection", true, false, 3},
    {"module_selection", false, false, 7, false},
    {"output_selection", true, false, 1},
    {"output_selection", false, false, 2, false},
    {"output_selection", true, false, 3},
    {"output_selection", false, false, 4, false},
};

INSTANTIATE_TEST_SUITE_P(Selections, SortFollowSelection, ::testing::ValuesIn(c_selectCases));

} // namespace
