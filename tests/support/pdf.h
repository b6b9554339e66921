// Reads printed PDF files in tests with the poppler tools (pdftotext, pdfinfo, pdftoppm).
#pragma once

#include <QString>

#include <vector>

namespace NTest
{

// The text of one page (1-based), or of every page for 0, laid out as on the page.
QString PdfText(const QString& path, int page = 0);
int PdfPageCount(const QString& path);
// "595 x 842" for A4 portrait, in points.
QString PdfPageSize(const QString& path);
// One word of a page and its box, in points from the top left corner.
struct CPdfWord
{
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
// The words of one page (1-based) in reading order.
std::vector<CPdfWord> PdfWords(const QString& path, int page);
// Renders one page to "<prefix>.png" at the resolution; false when it fails.
bool PdfPageToPng(const QString& path, int page, const QString& prefix, int dpi = 100);

} // namespace NTest
