#include "editors/ui/flap_status_dlg.h"

#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/input.h"
#include "project/mldr_card.h"

#include <QPainter>
#include <QPixmap>

namespace
{

// The filter lives from run to run.
int s_nFilter = NFlap::eFilterDampers;

// A damper seen from the side: a frame with its blade open (across the flow) or closed.
QPixmap DamperPicture(bool bOpen)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(1, 1, 13, 13);
    painter.setPen(QPen(bOpen ? QColor(0, 150, 0) : QColor(200, 0, 0), 2));
    if (bOpen)
        painter.drawLine(8, 3, 8, 13);
    else
        painter.drawLine(3, 13, 13, 3);
    return pixmap;
}

void RegisterPictures()
{
    if (NPlat::GetBitmap(CFlapStatusDlg::IDB_OPEN).isNull())
        NPlat::SetBitmap(CFlapStatusDlg::IDB_OPEN, DamperPicture(true));
    if (NPlat::GetBitmap(CFlapStatusDlg::IDB_CLOSED).isNull())
        NPlat::SetBitmap(CFlapStatusDlg::IDB_CLOSED, DamperPicture(false));
}

NDlg::CDlgItem ChannelRow(int nChannel)
{
    using namespace NDlg;
    static const char* const kLabels[] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                          "9", "10", "11", "12", "13", "14", "15", "16"};
    return Row({Static(kLabels[nChannel - 1]).Chars(3),
                Combo(CFlapStatusDlg::ChannelId(nChannel), CBS_DROPDOWN).Chars(34),
                Picture(IDC_STATIC, CFlapStatusDlg::IDB_OPEN), Picture(IDC_STATIC, CFlapStatusDlg::IDB_CLOSED)});
}

} // namespace

const NDlg::CDlgTemplate& CFlapStatusDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Zuordnung Klappenanzeige",
        {Row({Column({ChannelRow(1), ChannelRow(2), ChannelRow(3), ChannelRow(4), ChannelRow(5), ChannelRow(6),
                      ChannelRow(7), ChannelRow(8)}),
              Column({ChannelRow(9), ChannelRow(10), ChannelRow(11), ChannelRow(12), ChannelRow(13), ChannelRow(14),
                      ChannelRow(15), ChannelRow(16)})}),
         Row({Group(IDC_GROUP, "Modulauswahl",
                    {Row({Radio(IDC_ONLY_TIRL, "nur Tirl, Tirlo"), Radio(IDC_WITH_KABO, "zusätzlich Kabo"),
                          Radio(IDC_ALL, "alle Module")})}),
              Stretch()}),
         Buttons({Push(IDOK, "OK", BS_DEFPUSHBUTTON), Push(IDCANCEL, "Beenden")})}};
    return res;
}

CFlapStatusDlg::CFlapStatusDlg(CWnd* pParent)
    : CDialog(Template(), pParent), m_nFilter(s_nFilter), m_strGroup("Modulauswahl")
{
    RegisterPictures();
    MapCommand(IDC_ONLY_TIRL, &CFlapStatusDlg::OnFilter);
    MapCommand(IDC_WITH_KABO, &CFlapStatusDlg::OnFilter);
    MapCommand(IDC_ALL, &CFlapStatusDlg::OnFilter);
}

void CFlapStatusDlg::DoDataExchange(CDataExchange* pDX)
{
    for (int c = 1; c <= NFlap::c_nChannels; ++c)
        DDX_Control(pDX, ChannelId(c), m_combo[static_cast<std::size_t>(c - 1)]);
    m_strGroup.Format("Modulauswahl (%d)", m_nModules);
    DDX_Radio(pDX, IDC_ONLY_TIRL, m_nFilter);
    DDX_Text(pDX, IDC_GROUP, m_strGroup);
}

BOOL CFlapStatusDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString strTitle;
    strTitle.Format("Zuordnung Klappenanzeige QMB/DISPQ D%s (BP%03d)", m_strDispSnr.GetString(), m_nDispBus);
    SetWindowText(strTitle);
    m_pAssign = std::make_unique<NFlap::CFlapAssign>(m_strDispSnr, m_nDispBus);
    std::array<CString, NFlap::c_nChannels> texts;
    m_pAssign->Load(texts, m_nFilter);
    m_nFilter = std::min<int>(m_nFilter, NFlap::eFilterAll);
    s_nFilter = m_nFilter;
    for (std::size_t c = 0; c < texts.size(); ++c)
        m_combo[c].SetWindowText(texts[c]);
    FillChannelLists();
    return TRUE;
}

void CFlapStatusDlg::ReadChannels()
{
    for (int c = 0; c < NFlap::c_nChannels; ++c)
        m_pAssign->ReadChannel(c, m_combo[static_cast<std::size_t>(c)].GetWindowText());
}

void CFlapStatusDlg::FillChannelLists()
{
    // The choices made so far stay when the lists change.
    ReadChannels();
    NFlap::CChannelList list;
    try
    {
        list = NFlap::ReadChannelList(std::min<int>(m_nFilter, NFlap::eFilterAll));
    }
    catch (const CDaoException&)
    {
    }
    m_nFilter = std::min<int>(m_nFilter, NFlap::eFilterAll);
    s_nFilter = m_nFilter;
    m_nModules = list.nModules;
    for (int c = 0; c < NFlap::c_nChannels; ++c)
    {
        CComboBox& combo = m_combo[static_cast<std::size_t>(c)];
        combo.ResetContent();
        combo.AddString("");
        for (const CString& entry : list.entries)
            combo.AddString(entry);
        combo.SetWindowText(m_pAssign->ShowText(c));
    }
    UpdateData(FALSE);
}

void CFlapStatusDlg::OnFilter()
{
    m_nFilter = GetCheckedRadioButton(IDC_ONLY_TIRL, IDC_ALL) - IDC_ONLY_TIRL;
    if (m_nFilter < 0)
        m_nFilter = NFlap::eFilterDampers;
    s_nFilter = m_nFilter;
    FillChannelLists();
}

void CFlapStatusDlg::OnOK()
{
    CWaitCursor wait;
    ReadChannels();
    if (const int c = m_pAssign->FirstBadChannel(); c >= 0)
    {
        CComboBox& combo = m_combo[static_cast<std::size_t>(c)];
        CString strText;
        strText.Format("Kanal %d: „%s“\r\n\n", c + 1, combo.GetWindowText().GetString());
        MessageBox(strText + NMldr::SnrRuleText() + "\r\n\nBitte ein Modul aus der Liste wählen.", "Meldung",
                   MB_OK | MB_ICONWARNING);
        combo.SetFocus();
        return;
    }
    CString strError;
    if (!m_pAssign->Store(strError))
    {
        MessageBox("Die Zuordnung konnte nicht gespeichert werden:\n" + strError, "Fehler", MB_OK | MB_ICONERROR);
        return;
    }
    if (m_pAssign->IsChanged())
        m_bChanged = 1;
    EndDialog(IDOK);
}
