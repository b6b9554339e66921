/*
 * Runs the poppler command-line tools as child processes and parses their standard output. A tool
 * that does not finish within 30 s, or exits non-zero, yields empty output: the callers then
 * return empty text, no words, a page count of 0 or an empty size.
 */
#include "tests/support/pdf.h"

#include <QProcess>
#include <QRegularExpression>

namespace NTest
{
namespace
{
QString Run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString InfoField(const QString& path, const char* field)
{
    const QString info = Run("pdfinfo", {path});
    // MultilineOption lets ^ and $ match at each line of the pdfinfo output; only the first
    // matching line counts.
    const QRegularExpression re(QString("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}
} // namespace

QString PdfText(const QString& path, int page)
{
    QStringList args{"-layout"};
    // A page of 0 or below leaves out -f and -l, so every page is extracted. "-" sends the text to
    // standard output.
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << path << "-";
    return Run("pdftotext", args);
}

std::vector<CPdfWord> PdfWords(const QString& path, int page)
{
    const QString html =
        Run("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), path, "-"});
    // Static, so the pattern is built once. Each match takes the four coordinates and the text of
    // one word element of the -bbox output, in document order.
    static const QRegularExpression re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                       "yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::vector<CPdfWord> words;
    for (auto it = re.globalMatch(html); it.hasNext();)
    {
        const QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

int PdfPageCount(const QString& path)
{
    return InfoField(path, "Pages").toInt();
}

QString PdfPageSize(const QString& path)
{
    const QString size = InfoField(path, "Page size");
    // Keeps only the leading "W x H" numbers. For example, "595 x 842 pts (A4)" gives "595 x 842".
    // Without such numbers, the whole field is returned.
    const QRegularExpressionMatch m = QRegularExpression("^([0-9.]+ x [0-9.]+)").match(size);
    return m.hasMatch() ? m.captured(1) : size;
}

bool PdfPageToPng(const QString& path, int page, const QString& prefix, int dpi)
{
    QProcess process;
    process.start("pdftoppm", {"-png", "-singlefile", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                               QString::number(page), path, prefix});
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

} // namespace NTest
