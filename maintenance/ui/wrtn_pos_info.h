// CWrtnPosInfo ("Wartung - Prüfungsdaten"): the recorded test data of one damper of a run,
// read-only: its module, its initial state, its result and the times and input words of both
// run times.
#pragma once

#include "maintenance/wrtn_card.h"
#include "platform/ui/dialog.h"

class CWrtnPosInfo : public CDialog
{
  public:
    enum
    {
        IDD = 153,
        IDC_ORT = 1133,
        IDC_SERNR = 1132,
        IDC_BUSPOS = 1135,
        IDC_MODTYPE = 1154,
        IDC_CHECKED = 1155,
        IDC_RESULT = 1156,
        IDC_ANFANG = 1157,
        IDC_RT1_START = 1158,
        IDC_RT1_FIRST = 1159,
        IDC_RT1_SECOND = 1160,
        IDC_RT2_START = 1161,
        IDC_RT2_FIRST = 1162,
        IDC_RT2_SECOND = 1163,
        IDC_RT1_START_IN = 1164,
        IDC_RT1_FIRST_IN = 1165,
        IDC_RT1_SECOND_IN = 1166,
        IDC_RT2_START_IN = 1167,
        IDC_RT2_FIRST_IN = 1168,
        IDC_RT2_SECOND_IN = 1169,
        IDC_PREV_STATE = 1170,
    };

    // All texts empty, the bus position 0.
    explicit CWrtnPosInfo(CWnd* pParent);
    static const NDlg::CDlgTemplate& Template();

    // The texts of one position.
    void TakePos(const CWrtnCard::CPos& pos);
    // The inputs set in an input word: "E1, E2, ..." (empty for none).
    static CString InputText(DWORD nInputs);
    // The time of day of a point in time; empty for none.
    static CString TimeOfDay(const NLib::CDateTime& t);

    CString m_strModType;
    CString m_strModOrt;
    int m_nBusPos = 0;
    CString m_strSerNr;
    CString m_strAnfang;
    CString m_strChecked;
    CString m_strPrevState;
    CString m_strResult;
    // Run time 1 and 2: start, first and second end switch; time of day and inputs.
    CString m_strTime[6];
    CString m_strInputs[6];

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
