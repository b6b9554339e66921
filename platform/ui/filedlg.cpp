/*
 * Connects CFileDialog and the folder chooser to NPlat::FileDialog, and supplies a
 * QFileDialog-based handler for it. DoModal turns the dialog's options into FileDlgArgs and calls
 * the installed handler. It repeats while OnFileNameOK refuses the chosen path, and each new round
 * starts at the last choice. ShowWidgetChooser maps those arguments onto a Qt chooser with German
 * labels, converting the pipe-separated filter string into Qt name filters, and returns the path
 * and a 1-based filter index. InstallWidgetFileDialog registers ShowWidgetChooser as the handler.
 */
#include "platform/ui/filedlg.h"

#include "platform/ui/input.h"
#include "platform/ui/winapp.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace
{
QString Q(const CString& s)
{
    // CString is read and written as UTF-8 in both directions, here and in C below.
    return QString::fromUtf8(s.GetString());
}

CString C(const QString& s)
{
    return CString(s.toStdString());
}

// "Text (*.txt)|*.txt|Alle (*.*)|*.*||" as Qt's name filters; a name without its patterns in
// brackets gets them added, since Qt reads the patterns from there.
QStringList NameFilters(const CString& filter)
{
    // "Text (*.txt)|*.txt|Alle (*.*)|*.*||" splits into "Text (*.txt)", "*.txt", "Alle (*.*)",
    // "*.*", "" and "". The pairs are read until the empty name, which gives two filters.
    const QStringList parts = Q(filter).split('|');
    QStringList filters;
    // A trailing name with no pattern after it is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2)
    {
        if (parts[i].isEmpty())
            break;
        QString pattern = parts[i + 1];
        // Patterns separated by semicolons become space-separated, which is Qt's form. The name
        // "Code" with "*.h;*.cpp" becomes "Code (*.h *.cpp)".
        pattern.replace(';', ' ');
        filters << (parts[i].contains("(" + pattern + ")") ? parts[i] : parts[i] + " (" + pattern + ")");
    }
    return filters;
}

NPlat::FileDlgAnswer ShowWidgetChooser(const NPlat::FileDlgArgs& a)
{
    // The owner handle may not belong to a CWnd; then the main window is used, and failing that
    // the chooser has no parent.
    CWnd* owner = dynamic_cast<CWnd*>(CMsgTarget::FromHandle(a.hOwner));
    if (!owner)
        owner = AfxGetMainWnd();
    QFileDialog box(owner ? owner->GetWidget() : nullptr);
    // Qt's own chooser, so that the German texts below show on every desktop.
    box.setOption(QFileDialog::DontUseNativeDialog);
    // NPlat::FileDialog asks before a file is replaced, in German, whoever answers it.
    box.setOption(QFileDialog::DontConfirmOverwrite);
    box.setLabelText(QFileDialog::LookIn, "Suchen in:");
    box.setLabelText(QFileDialog::FileName, a.kind == NPlat::EFileChooser::Folder ? "Ordner:" : "Dateiname:");
    box.setLabelText(QFileDialog::FileType, "Dateityp:");
    box.setLabelText(QFileDialog::Reject, "Abbrechen");
    QString title;
    switch (a.kind)
    {
    case NPlat::EFileChooser::Open:
        box.setAcceptMode(QFileDialog::AcceptOpen);
        // Only with OFN_FILEMUSTEXIST is the open chooser limited to files that already exist.
        box.setFileMode((a.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        box.setLabelText(QFileDialog::Accept, "Öffnen");
        title = "Öffnen";
        break;
    case NPlat::EFileChooser::Save:
        box.setAcceptMode(QFileDialog::AcceptSave);
        box.setFileMode(QFileDialog::AnyFile);
        box.setLabelText(QFileDialog::Accept, "Speichern");
        title = "Speichern unter";
        break;
    case NPlat::EFileChooser::Folder:
        box.setFileMode(QFileDialog::Directory);
        box.setOption(QFileDialog::ShowDirsOnly);
        box.setLabelText(QFileDialog::Accept, "Auswählen");
        title = "Ordner auswählen";
        break;
    }
    // A title given by the caller replaces the kind's default title.
    box.setWindowTitle(a.title.IsEmpty() ? title : Q(a.title));
    if (!a.okText.IsEmpty())
        box.setLabelText(QFileDialog::Accept, Q(a.okText));
    const QStringList filters = NameFilters(a.filter);
    if (!filters.isEmpty())
    {
        box.setNameFilters(filters);
        // filterIndex is 1-based: 2 selects filters[1], and 0 or less selects the first. An index
        // past the end makes value() return an empty string.
        box.selectNameFilter(filters.value(std::max(0, a.filterIndex - 1)));
    }
    if (!a.folder.IsEmpty())
        box.setDirectory(Q(a.folder));
    if (!a.fileName.IsEmpty())
        box.selectFile(Q(a.fileName));
    // Any mouse capture is released before the modal loop starts.
    ReleaseCapture();
    NPlat::FileDlgAnswer answer;
    // On cancel, the default-constructed answer is returned, and callers treat any result other
    // than IDOK as cancel.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return answer;
    answer.result = IDOK;
    answer.path = C(QDir::toNativeSeparators(box.selectedFiles().front()));
    // indexOf gives -1 for an unknown filter, which becomes 0; the second filter becomes 2.
    answer.filterIndex = static_cast<int>(filters.indexOf(box.selectedNameFilter())) + 1;
    return answer;
}
} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName, DWORD dwFlags,
                         const char* lpszFilter, CWnd* pParentWnd)
    : m_bOpen(bOpenFileDialog != FALSE), m_strDefExt(lpszDefExt ? lpszDefExt : ""),
      m_strFilter(lpszFilter ? lpszFilter : ""), m_pParentWnd(pParentWnd)
{
    // The proposed name and flags sit in the public m_ofn, so callers and OnInitDialog can change
    // them before the chooser is shown.
    m_ofn.fileName = lpszFileName ? lpszFileName : "";
    m_ofn.flags = dwFlags;
}

BOOL CFileDialog::OnInitDialog()
{
    return TRUE;
}

BOOL CFileDialog::OnFileNameOK()
{
    return FALSE;
}

INT_PTR CFileDialog::DoModal()
{
    // OnInitDialog runs first so that its changes to m_ofn are read below.
    OnInitDialog();
    NPlat::FileDlgArgs args;
    args.hOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    args.kind = m_bOpen ? NPlat::EFileChooser::Open : NPlat::EFileChooser::Save;
    args.title = m_ofn.title;
    args.okText = m_ofn.okText;
    args.defExt = m_strDefExt;
    args.filter = m_strFilter;
    args.filterIndex = m_ofn.filterIndex;
    args.flags = m_ofn.flags;
    // A proposed name with a folder in front ("data\*.exp") starts there.
    const QFileInfo proposed(Q(m_ofn.fileName).replace('\\', '/'));
    args.folder = m_ofn.initialDir;
    args.fileName = C(proposed.fileName());
    // A bare name has the path "." and keeps initialDir as the start folder.
    if (!m_ofn.fileName.IsEmpty() && proposed.path() != ".")
        args.folder = C(QDir(Q(m_ofn.initialDir)).filePath(proposed.path()));
    for (;;)
    {
        const NPlat::FileDlgAnswer answer = NPlat::FileDialog(args);
        if (answer.result != IDOK || answer.path.IsEmpty())
            return IDCANCEL;
        // A name typed without extension gets the default one (a save's has it already).
        m_strPath = NPlat::WithDefaultExt(answer.path, m_strDefExt);
        // The chosen filter index is stored back so the next DoModal starts with it.
        m_ofn.filterIndex = answer.filterIndex;
        const QFileInfo chosen(Q(m_strPath));
        // If the name is refused, the next round starts at the refused file's folder with its name
        // filled in.
        args.fileName = C(chosen.fileName());
        args.folder = C(chosen.path());
        if (OnFileNameOK())
            continue;
        return IDOK;
    }
}

CString CFileDialog::GetFileName() const
{
    // These getters split the last chosen path; before a successful DoModal they split an empty
    // string. "a.tar.gz" gives "a.tar" as the title and "gz" as the extension.
    return C(QFileInfo(Q(m_strPath).replace('\\', '/')).fileName());
}

CString CFileDialog::GetFileTitle() const
{
    return C(QFileInfo(Q(m_strPath).replace('\\', '/')).completeBaseName());
}

CString CFileDialog::GetFileExt() const
{
    return C(QFileInfo(Q(m_strPath).replace('\\', '/')).suffix());
}

CString CFileDialog::GetFolderPath() const
{
    // The folder is returned with native separators, like the path from the chooser.
    return C(QDir::toNativeSeparators(QFileInfo(Q(m_strPath).replace('\\', '/')).path()));
}

namespace NPlat
{

BOOL ChooseFolder(CWnd* pOwner, const char* title, CString& folder)
{
    FileDlgArgs args;
    args.hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    args.kind = EFileChooser::Folder;
    args.title = title ? title : "";
    // folder is both input and output: it sets the start folder and is left unchanged on cancel.
    args.folder = folder;
    const FileDlgAnswer answer = FileDialog(args);
    if (answer.result != IDOK || answer.path.IsEmpty())
        return FALSE;
    folder = answer.path;
    return TRUE;
}

void InstallWidgetFileDialog()
{
    SetFileDialogHandler(&ShowWidgetChooser);
}

} // namespace NPlat
