// Reads printed PDF files in tests with the poppler tools (pdftotext, pdfinfo, pdftoppm).
#pragma once

#include <QString>

namespace NTest
{

// The text of one page (1-based), or of every page for 0, laid out as on the page.
QString PdfText(const QString& path, int page = 0);
int PdfPageCount(const QString& path);
// "595 x 842" for A4 portrait, in points.
QString PdfPageSize(const QString& path);
// Renders one page to "<prefix>.png" at the resolution; false when it fails.
bool PdfPageToPng(const QString& path, int page, const QString& prefix, int dpi = 100);

} // namespace NTest
