// CFlapStatusDlg ("Zuordnung Klappenanzeige"): the 16 channels of one display module (DISPQ),
// each given an I/O point of another module from a drop-down list; OK stores all of them.
#pragma once

#include "editors/flap_assign.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

#include <array>

class CFlapStatusDlg : public CDialog
{
  public:
    enum
    {
        IDD = 217,
        IDC_CHANNEL1 = 1293, // channels 1 to 8: 1293 to 1300
        IDC_CHANNEL9 = 1303, // channels 9 to 16: 1303 to 1310
        IDC_ONLY_TIRL = 1312,
        IDC_WITH_KABO = 1313,
        IDC_ALL = 1314,
        IDC_GROUP = 1315,
        IDB_OPEN = 222,
        IDB_CLOSED = 223,
    };
    // The combo box of channel 1 to 16.
    static int ChannelId(int nChannel)
    {
        return nChannel <= 8 ? IDC_CHANNEL1 + nChannel - 1 : IDC_CHANNEL9 + nChannel - 9;
    }

    explicit CFlapStatusDlg(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();

    CString m_strDispSnr; // the display module's serial as stored
    int m_nDispBus = 0;
    BYTE m_bChanged = 0; // set by OK when a channel got another module or I/O point
    int m_nFilter;       // NFlap::EFilter, kept from run to run
    CString m_strGroup;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    void OnFilter();
    void FillChannelLists();
    void ReadChannels();
    CString ChannelText(int nChannel) const;

    std::array<CComboBox, NFlap::c_nChannels> m_combo;
    std::unique_ptr<NFlap::CFlapAssign> m_pAssign;
    int m_nModules = 0;
};
