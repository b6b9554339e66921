// CPrevDialog: the base of modal dialogs that print their content and show it in a preview.
// The print job and the preview hand each step back to the dialog: OnBeginPrinting (counts one
// more job), OnPrint for every page, OnEndPrinting (counts the job down). While one of them
// runs the main window is disabled, for the preview the dialog too; both get their enabled
// states back when it ends, also when the print dialog is cancelled.
#pragma once

#include "platform/print/printpreview.h"
#include "platform/ui/dialog.h"

#include <memory>

class CPrevDialog;

// Runs the print job or the preview for a printable dialog and gives each step to it.
class CViewPrintPreview : public IPrintClient
{
  public:
    explicit CViewPrintPreview(CPrevDialog& dlg);
    // Remembers the main window and the enabled states, disables the main window (and for a
    // preview the dialog).
    void Prepare(bool bPreview);
    BOOL RunPrint();
    BOOL RunPrintPreview();
    // The enabled states back, the dialog's flag cleared.
    void Restore();

    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  private:
    CPrevDialog& m_dlg;
    CWnd* m_pOwner = nullptr;
    BOOL m_bOwnerEnabled = TRUE;
    BOOL m_bDialogEnabled = TRUE;
    bool m_bPreview = false;
    bool m_bPrepared = false;
};

// The preview of a printable dialog: its print button closes the preview and prints for real
// from the dialog.
class CJLPreviewView : public CPrintPreviewWnd
{
  public:
    CJLPreviewView(CViewPrintPreview& view, CPrevDialog& dlg);

  protected:
    void OnPreviewPrint() override;
    void OnEndPrintPreview() override;

  private:
    CViewPrintPreview& m_view;
    CPrevDialog& m_dlg;
};

class CPrevDialog : public CDialog
{
  public:
    explicit CPrevDialog(const NDlg::CDlgTemplate& res, CWnd* pParentWnd = nullptr);
    ~CPrevDialog() override;

    // Prints through the print dialog; while a preview is open it only brings that to the front.
    void OnFilePrint();
    // Shows the preview, maximised; while one is open it only brings that to the front.
    void OnFilePrintPreview();

    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);

    // Print jobs and previews begun and not yet ended.
    int GetPrintJobCount() const
    {
        return m_nPrintJobs;
    }
    // A print job or a preview is running.
    bool IsPrintOpen() const
    {
        return m_bPreview;
    }
    CPrintPreviewWnd* GetPreviewWnd() const
    {
        return m_pPreview && m_pPreview->GetWidget() ? m_pPreview.get() : nullptr;
    }

    // The title of the print job and of the preview window.
    CString m_strTitle = "Seitenansicht";

  protected:
    // ID_FILE_PRINT prints.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // An open preview ends with the dialog.
    void OnDestroy() override;

  private:
    friend class CViewPrintPreview;

    std::unique_ptr<CViewPrintPreview> m_pView;
    std::unique_ptr<CJLPreviewView> m_pPreview;
    bool m_bPreview = false;
    int m_nPrintJobs = 0;
};
