// The module state display on the monitoring fixture: a display of a chosen client width,
// modules reported in their normal state, and helpers that read the painted picture.
#pragma once

#include "link/ui/mldr_state_ctrl.h"
#include "link/wchn_mngr.h"
#include "tests/link/wchn_fixture.h"
#include "tests/support/keep_output.h"
#include "tests/support/ui/image.h"

#include <QImage>

#include <utility>
#include <vector>

namespace NTest
{
constexpr COLORREF c_okStrong = RGB(0, 255, 100);
constexpr COLORREF c_okPale = RGB(210, 255, 210);
constexpr COLORREF c_devStrong = RGB(255, 120, 120);
constexpr COLORREF c_unknown = RGB(238, 233, 191);
constexpr COLORREF c_yellow = RGB(255, 245, 0);
constexpr COLORREF c_lamp = RGB(237, 207, 61);
constexpr COLORREF c_red = RGB(255, 0, 0);
constexpr COLORREF c_black = RGB(0, 0, 0);

class CRecStateHost : public IMldrStateHost
{
  public:
    bool HasUserRight(int nRight) const override
    {
        return nRight == m_nRight;
    }
    void ResetBACnetAlarms() override
    {
        ++m_nResets;
    }
    int m_nRight = 2;
    int m_nResets = 0;
};

class MldrStateTest : public WchnTest
{
  protected:
    void SetUp() override
    {
        WchnTest::SetUp();
        m_prop.m_opt.m_bStateView = TRUE;
        m_prop.m_opt.m_bServiceFunc = TRUE;
        m_zntr.SetConnected(1);
        m_prot.BusState().m_bPortA = 0;
    }
    void TearDown() override
    {
        m_ctrl.DestroyWindow();
        WchnTest::TearDown();
    }

    // The display with a client area of the given width (the vertical bar is always there).
    void Open(int nClientWidth, int nHeight)
    {
        ASSERT_TRUE(m_ctrl.Create(CRect(0, 0, nClientWidth, nHeight), nullptr, 4711));
        m_ctrl.SetHost(&m_stateHost);
        CRect client;
        m_ctrl.GetClientRect(&client);
        m_ctrl.GetWidget()->resize(nClientWidth + (nClientWidth - client.Width()), nHeight);
        m_ctrl.OnUpdate();
    }
    // Modules of these types at these bus positions, reported by the unit in their normal state.
    void Bus(const std::vector<std::pair<int, const char*>>& modules)
    {
        for (const auto& [nBus, pszTyp] : modules)
        {
            CString sSnr;
            sSnr.Format("%07d", nBus);
            AddModule(pszTyp, sSnr, nBus);
        }
        ReportAll();
    }
    void KaboBus(int nCount)
    {
        std::vector<std::pair<int, const char*>> modules;
        for (int i = 1; i <= nCount; ++i)
            modules.emplace_back(i, "Kabo");
        Bus(modules);
    }
    // A long bus in one statement: modules 1 to n of every type in turn, without rows.
    void LongBus(int nCount)
    {
        Exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < ?) "
             "INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp, MelderOrt, MelderBus) "
             "SELECT n, printf('%07d', n), CASE n % 8 WHEN 1 THEN 'Tirl' WHEN 2 THEN 'Duvo' WHEN 3 THEN 'Pelwen' "
             "WHEN 4 THEN 'Pelzan' WHEN 5 THEN 'Rusk' WHEN 6 THEN 'Tirlo' WHEN 7 THEN 'DISPQ' ELSE 'Kabo' END, "
             "'Raum', n FROM c",
             {COleVariant(static_cast<LONG>(nCount))});
        ReportAll();
    }
    // The unit reports every module of the project on the bus, in its normal state.
    void ReportAll()
    {
        m_wchn.OnLoadMldr();
        for (int nBus = 1; nBus <= m_wchn.GetMaxBus(); ++nBus)
            if (const CWchnStateRec* pRec = m_wchn.GetStateRec(nBus))
            {
                CZntrMngr::CMldrSlot& slot = *m_zntr.GetMldr(nBus);
                slot.m_bPresent = 1;
                slot.m_bChanged = 1;
                slot.m_nInputs = pRec->m_nSollInputs;
                slot.m_nOutputs = pRec->m_nSollOutputs;
                m_wchn.TakeSlotState(nBus);
            }
    }
    CZntrMngr::CMldrSlot& Slot(int nBus)
    {
        return *m_zntr.GetMldr(nBus);
    }
    QImage Paint()
    {
        return m_ctrl.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    CRect BoxOf(int nBus)
    {
        const CMldrStateCtrl::CMldr* pBox = m_ctrl.GetBox(nBus);
        return pBox ? pBox->m_rc : CRect();
    }
    // The inner field of a box.
    CRect Inner(int nBus)
    {
        const CRect rc = BoxOf(nBus);
        return CRect(rc.left + 7, rc.top + 12, rc.right - 7, rc.bottom - 20);
    }
    // The fill of a box: a pixel at the left edge of its field, away from texts and symbols.
    COLORREF Fill(const QImage& img, int nBus)
    {
        const CRect in = Inner(nBus);
        return PixelAt(img, in.left + 1, (in.top + in.bottom) / 2);
    }
    // The middle of the connector into a box, from the box before it.
    CPoint ConnectorInto(int nBus)
    {
        const CMldrStateCtrl::CMldr& from = *m_ctrl.GetBox(nBus - 1);
        const CMldrStateCtrl::CMldr& to = *m_ctrl.GetBox(nBus);
        const bool bFromEven = ((nBus - 2) / CMldrStateCtrl::ColumnsOf(ClientWidth())) % 2 == 0;
        const bool bToEven = ((nBus - 1) / CMldrStateCtrl::ColumnsOf(ClientWidth())) % 2 == 0;
        const CPoint out = bFromEven ? from.m_ptRight : from.m_ptLeft;
        const CPoint in = bToEven ? to.m_ptLeft : to.m_ptRight;
        return CPoint((out.x + in.x) / 2, (out.y + in.y) / 2);
    }
    int ClientWidth()
    {
        CRect client;
        m_ctrl.GetClientRect(&client);
        return client.Width();
    }
    void Keep(const QImage& img, const char* pszName)
    {
        const QString path = m_work.filePath(pszName);
        img.save(path);
        NTest::KeepOutput(path);
    }

    CMldrStateCtrl m_ctrl;
    CRecStateHost m_stateHost;
};
} // namespace NTest
