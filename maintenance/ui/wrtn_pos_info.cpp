/*
 * Shows the recorded test data of one position in read-only edit fields. TakePos turns a
 * CWrtnCard::CPos into texts held in members, and DoDataExchange writes them into the controls, so
 * TakePos has to run before the dialog's data exchange. The two id tables pair, for each index,
 * the time field and the input field of the same moment. Indices 0–2 belong to run time 1 and 3–5
 * to run time 2, the same order TakePos uses for its time and input arrays.
 */
#include "maintenance/ui/wrtn_pos_info.h"

#include "framework/values.h"
#include "platform/ui/dlgdata.h"

namespace
{

// Order: start, first end switch, second end switch of run time 1, then the same for run time 2;
// it must match m_strTime, m_strInputs and the arrays in TakePos.
constexpr int c_nTimeIds[6] = {CWrtnPosInfo::IDC_RT1_START, CWrtnPosInfo::IDC_RT1_FIRST, CWrtnPosInfo::IDC_RT1_SECOND,
                               CWrtnPosInfo::IDC_RT2_START, CWrtnPosInfo::IDC_RT2_FIRST, CWrtnPosInfo::IDC_RT2_SECOND};
constexpr int c_nInputIds[6] = {CWrtnPosInfo::IDC_RT1_START_IN,  CWrtnPosInfo::IDC_RT1_FIRST_IN,
                                CWrtnPosInfo::IDC_RT1_SECOND_IN, CWrtnPosInfo::IDC_RT2_START_IN,
                                CWrtnPosInfo::IDC_RT2_FIRST_IN,  CWrtnPosInfo::IDC_RT2_SECOND_IN};

// A read-only edit, 30 characters wide unless a width is given.
NDlg::CDlgItem Value(int nId, int nChars = 30)
{
    return NDlg::Edit(nId, ES_READONLY | ES_AUTOHSCROLL).Chars(nChars);
}

// One run time: a row per moment with its time of day and the inputs set then.
NDlg::CDlgItem RunTime(const char* pszTitle, int nFirst)
{
    using namespace NDlg;
    // nFirst is 0 or 3 and selects table entries nFirst to nFirst+2; the first row holds only
    // column captions.
    return Group(
        pszTitle,
        {Field("", Row({Static("Uhrzeit").Chars(10), Static("Zustand").Chars(14), Stretch()})),
         Field("Start", Row({Value(c_nTimeIds[nFirst], 10), Value(c_nInputIds[nFirst], 14)})),
         Field("Erster Endschalter", Row({Value(c_nTimeIds[nFirst + 1], 10), Value(c_nInputIds[nFirst + 1], 14)})),
         Field("Zweiter Endschalter", Row({Value(c_nTimeIds[nFirst + 2], 10), Value(c_nInputIds[nFirst + 2], 14)}))});
}

} // namespace

const NDlg::CDlgTemplate& CWrtnPosInfo::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Wartung - Prüfungsdaten",
        {Row({Column({Field("Modultyp", Value(IDC_MODTYPE)), Field("Einbauort", Value(IDC_ORT)),
                      Field("Busposition", Value(IDC_BUSPOS)), Field("Seriennummer", Value(IDC_SERNR))}),
              Column({Field("Motor vor der Prüfung", Value(IDC_ANFANG)), Field("Geprüft", Value(IDC_CHECKED)),
                      Field("Letzter Status", Value(IDC_PREV_STATE)), Field("Prüfungsergebnis", Value(IDC_RESULT))})}),
         Row({RunTime("Laufzeit 1", 0), RunTime("Laufzeit 2", 3)}),
         Buttons({Push(IDOK, "&Beenden", BS_DEFPUSHBUTTON)})}};
    return res;
}

CWrtnPosInfo::CWrtnPosInfo(CWnd* pParent) : CDialog(Template(), pParent)
{
}

void CWrtnPosInfo::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_MODTYPE, m_strModType);
    DDX_Text(pDX, IDC_ORT, m_strModOrt);
    DDX_Text(pDX, IDC_BUSPOS, m_nBusPos);
    DDX_Text(pDX, IDC_SERNR, m_strSerNr);
    DDX_Text(pDX, IDC_ANFANG, m_strAnfang);
    DDX_Text(pDX, IDC_CHECKED, m_strChecked);
    DDX_Text(pDX, IDC_PREV_STATE, m_strPrevState);
    DDX_Text(pDX, IDC_RESULT, m_strResult);
    // Each index writes one time and one input text, so both tables and both member arrays need
    // six entries.
    for (int i = 0; i < 6; ++i)
    {
        DDX_Text(pDX, c_nTimeIds[i], m_strTime[i]);
        DDX_Text(pDX, c_nInputIds[i], m_strInputs[i]);
    }
}

CString CWrtnPosInfo::InputText(DWORD nInputs)
{
    CString strText;
    // Bit k-1 stands for input Ek. For example, 0x5 sets bits 0 and 2 and gives "E1, E3"; 0 gives
    // an empty text. The separator is added only once text exists.
    for (int nInput = 1; nInput <= 32; ++nInput)
        if (nInputs & (DWORD{1} << (nInput - 1)))
        {
            CString strOne;
            strOne.Format("%sE%d", strText.IsEmpty() ? "" : ", ", nInput);
            strText += strOne;
        }
    return strText;
}

CString CWrtnPosInfo::TimeOfDay(const NLib::CDateTime& t)
{
    // A time value of 0 counts as never recorded and leaves the field empty instead of formatting
    // it.
    if (t.GetTime() == 0)
        return CString();
    return t.FormatTime().ToCString();
}

void CWrtnPosInfo::TakePos(const CWrtnCard::CPos& pos)
{
    m_strModType = pos.m_strModType;
    m_strModOrt = pos.m_strModOrt;
    m_nBusPos = pos.m_nModBusPos;
    m_strSerNr = pos.m_strModSerNr;
    m_strAnfang = NLib::COnOffStr(pos.m_nAnfangswert);
    // Shows yes only if the position was checked and its status is no longer new.
    m_strChecked = NLib::CYesNoStr(pos.m_bCheck && pos.m_nStatus != eWrtnStatusNew);
    m_strPrevState = pos.GetPrevStateText();
    m_strResult = CWrtnCard::GetStatusText(pos.m_nStatus);
    // Pointers and words in the order of c_nTimeIds and c_nInputIds, so index i fills the fields
    // at index i.
    const NLib::CDateTime* times[6] = {&pos.m_tRt1Start, &pos.m_tRt1Fc, &pos.m_tRt1Sc,
                                       &pos.m_tRt2Start, &pos.m_tRt2Fc, &pos.m_tRt2Sc};
    const DWORD inputs[6] = {pos.m_nRt1StInVect, pos.m_nRt1FcInVect, pos.m_nRt1ScInVect,
                             pos.m_nRt2StInVect, pos.m_nRt2FcInVect, pos.m_nRt2ScInVect};
    for (int i = 0; i < 6; ++i)
    {
        m_strTime[i] = TimeOfDay(*times[i]);
        m_strInputs[i] = InputText(inputs[i]);
    }
}
