/*
 * Draws the main window's pictures in code with QPainter. Each Draw function paints one toolbar
 * picture inside its own 24 x 24 box. MakeToolbarStrip places these side by side by shifting the
 * painter 24 units per picture, in the order of the toolbar's buttons. MakeLogo paints a gradient,
 * a frame with a blade, and three lines of text. MakeStateIcon chooses a disc colour by icon id in
 * one switch and a white mark in a second. Coordinates ending in .5 centre a 1-unit pen on a
 * pixel's middle, so antialiased lines stay one pixel wide instead of blurring over two.
 */
#include "app/ui/mainpics.h"

#include "app/ui/mainres.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace
{
// Colours shared by several pictures: the outline ink, and the blue and orange accents used by the
// eye, the magnifier, the module, the about sign and the logo.
const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 170);
const QColor kOrange(254, 105, 0);

// A sheet of paper with a folded top-right corner, used by the "new" and "copy" pictures. The
// outline leaves out the 5-unit corner, and two lines draw the fold's edges. For the rectangle
// (5.5, 2.5, 13, 18), the cut runs from (13.5, 2.5) to (18.5, 7.5).
void Page(QPainter& p, QRectF r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 5, r.top()), QPointF(r.right() - 5, r.top() + 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.right(), r.top() + 5));
}

// A sheet with a 2-unit plus sign over its lower right. The plus is centred at (17, 18) and
// reaches outside the sheet.
void DrawNew(QPainter& p)
{
    Page(p, QRectF(5.5, 2.5, 13, 18));
    p.setPen(QPen(QColor(230, 170, 0), 2));
    p.drawLine(QPointF(17, 14), QPointF(17, 22));
    p.drawLine(QPointF(13, 18), QPointF(21, 18));
}

// A folder: the back is a rectangle, and the front flap is a slanted quadrilateral that covers its
// lower part.
void DrawOpen(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(2.5, 6.5, 17, 13));
    QPolygonF flap;
    flap << QPointF(5.5, 10.5) << QPointF(22.5, 10.5) << QPointF(19.5, 19.5) << QPointF(2.5, 19.5);
    p.setBrush(QColor(250, 220, 120));
    p.drawPolygon(flap);
}

// Two sheets, the second shifted 6 units right and 5 down, so it is drawn over the first.
void DrawCopy(QPainter& p)
{
    Page(p, QRectF(3.5, 2.5, 11, 15));
    Page(p, QRectF(9.5, 7.5, 11, 15));
}

// A printer: the paper tray at the top, the rounded body over it, the output sheet in front, and a
// green status dot drawn with a pen only.
void DrawPrint(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, 3.5, 9, 7));
    p.setBrush(QColor(170, 170, 170));
    p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 14.5, 11, 7));
    p.setPen(QColor(0, 160, 0));
    p.drawPoint(QPointF(18.5, 12));
}

// An eye made of two quadratic curves between (2, 12) and (22, 12), with a blue iris and a black
// pupil drawn without an outline.
void DrawEye(QPainter& p)
{
    QPainterPath eye;
    eye.moveTo(2, 12);
    eye.quadTo(12, 2, 22, 12);
    eye.quadTo(12, 22, 2, 12);
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(eye);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(12, 12), 4, 4);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12, 12), 1.8, 1.8);
}

void DrawStates(QPainter& p)
{
    // The nine colours of the 3 x 3 grid in row order. Index 2 is red, index 4 is yellow, and
    // every other square is green.
    const QColor colours[] = {QColor(0, 170, 0), QColor(0, 170, 0),   QColor(220, 40, 40),
                              QColor(0, 170, 0), QColor(240, 190, 0), QColor(0, 170, 0),
                              QColor(0, 170, 0), QColor(0, 170, 0),   QColor(0, 170, 0)};
    p.setPen(QPen(kInk, 1));
    for (int i = 0; i < 9; ++i)
    {
        p.setBrush(colours[i]);
        // Column i % 3 and row i / 3, each 7 units apart. For example, i = 5 gives column 2, row
        // 1, so the square starts at (16.5, 9.5).
        p.drawRect(QRectF(2.5 + (i % 3) * 7, 2.5 + (i / 3) * 7, 5, 5));
    }
}

// A wrench: a thick round-capped handle, a round head, and a white rectangle over the top of the
// head that opens the jaw.
void DrawWrench(QPainter& p)
{
    p.setPen(QPen(QColor(110, 110, 120), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 18), QPointF(15, 9));
    p.setPen(QPen(QColor(110, 110, 120), 1));
    p.setBrush(QColor(110, 110, 120));
    p.drawEllipse(QPointF(16.5, 7.5), 5, 5);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(16, 2, 3.5, 6));
}

// A green disc with a white play triangle drawn without an outline.
void DrawPlay(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0, 150, 60));
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    QPolygonF tri;
    tri << QPointF(9.5, 7) << QPointF(17, 12) << QPointF(9.5, 17);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPolygon(tri);
}

void DrawCommission(QPainter& p)
{
    // Three modules on a bus and a magnifying glass over them.
    p.setPen(QPen(kInk, 1));
    // The bus line runs through the middle of the three modules, which are drawn over it. After
    // that come the half-transparent lens and its round-capped handle.
    p.drawLine(QPointF(2, 7.5), QPointF(22, 7.5));
    p.setBrush(QColor(200, 200, 210));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(2.5 + i * 7, 3.5, 5, 8));
    p.setPen(QPen(kBlue, 2));
    p.setBrush(QColor(220, 235, 255, 200));
    p.drawEllipse(QPointF(11, 14), 5, 5);
    p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 18), QPointF(21, 22));
}

// A gate box with two input lines on the left and one output on the right; the text "&" is drawn
// centred in the box.
void DrawLinks(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(2, 8.5), QPointF(7, 8.5));
    p.drawLine(QPointF(2, 15.5), QPointF(7, 15.5));
    p.drawLine(QPointF(17, 12), QPointF(22, 12));
    p.setBrush(QColor(255, 245, 200));
    p.drawRect(QRectF(7.5, 4.5, 9, 15));
    QFont f("Liberation Sans", 7, QFont::Bold);
    p.setFont(f);
    p.drawText(QRectF(7.5, 4.5, 9, 15), Qt::AlignCenter, "&");
}

void DrawModule(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    for (int i = 0; i < 4; ++i)
    {
        // Four pins at the top and four at the bottom, at x = 6.5, 10.5, 14.5 and 18.5, drawn
        // before the body so that it covers their inner ends.
        p.drawLine(QPointF(6.5 + i * 4, 2), QPointF(6.5 + i * 4, 5));
        p.drawLine(QPointF(6.5 + i * 4, 19), QPointF(6.5 + i * 4, 22));
    }
    p.setBrush(QColor(90, 100, 120));
    p.drawRect(QRectF(3.5, 4.5, 17, 15));
    p.setBrush(QColor(0, 220, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(7.5, 8.5), 1.8, 1.8);
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(12, 8.5), 1.8, 1.8);
}

void DrawMarker(QPainter& p)
{
    // A flag on a 1.5-unit pole, with a red triangular cloth.
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(QPointF(5.5, 3), QPointF(5.5, 22));
    QPolygonF flag;
    flag << QPointF(6, 3.5) << QPointF(20, 7.5) << QPointF(6, 12.5);
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(220, 40, 40));
    p.drawPolygon(flag);
}

void DrawAbout(QPainter& p)
{
    // A blue disc with a darker rim and a white "?" centred in a 20 x 20 box.
    p.setPen(QPen(kBlue.darker(130), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    QFont f("Liberation Sans", 12, QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, "?");
}
} // namespace

namespace NApp
{

QPixmap MakeToolbarStrip()
{
    // The order here must follow the non-separator buttons of MainToolBar, because a button takes
    // its picture by position in the strip.
    const std::function<void(QPainter&)> draws[] = {DrawNew,    DrawOpen,   DrawCopy, DrawPrint,      DrawEye,
                                                    DrawStates, DrawWrench, DrawPlay, DrawCommission, DrawLinks,
                                                    DrawModule, DrawMarker, DrawAbout};
    constexpr int n = static_cast<int>(std::size(draws));
    // The strip is 24 * 13 = 312 pixels wide and 24 high, and it starts transparent so that every
    // part no picture paints stays clear.
    QPixmap strip(24 * n, 24);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < n; ++i)
    {
        // save and restore put the transform, pen, brush and font back, so no picture's settings
        // or shift carry over to the next.
        p.save();
        p.translate(24 * i, 0);
        draws[i](p);
        p.restore();
    }
    return strip;
}

QPixmap MakeLogo()
{
    QPixmap logo(265, 170);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs top to bottom over the full 170-pixel height, from dark blue to a lighter
    // blue, and fills the whole logo. The logo is therefore not cleared to transparent first.
    QLinearGradient fill(0, 0, 0, 170);
    fill.setColorAt(0, QColor(16, 42, 92));
    fill.setColorAt(1, QColor(58, 110, 181));
    p.fillRect(logo.rect(), fill);
    // A damper blade in its frame.
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(18, 24, 56, 56));
    p.setPen(QPen(kOrange, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(26, 72), QPointF(66, 32));
    p.setPen(Qt::white);
    p.setFont(QFont("Liberation Sans", 24, QFont::Bold));
    p.drawText(QRect(86, 20, 175, 40), Qt::AlignLeft | Qt::AlignVCenter, "TVX4800");
    p.setFont(QFont("Liberation Sans", 11));
    p.drawText(QRect(86, 58, 175, 24), Qt::AlignLeft | Qt::AlignVCenter, "Quarnel");
    p.setFont(QFont("Liberation Sans", 9));
    p.drawText(QRect(14, 100, 240, 60), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               "Projektierung, Inbetriebnahme und Wartung von Brandschutz- und Entrauchungsklappen");
    return logo;
}

QPixmap MakeStateIcon(int nId)
{
    // Grey stays for ids without a case of their own, for example IDI_PORT_CLOSED. Any unknown id
    // gets a grey disc with no mark.
    QColor fill = QColor(150, 150, 150);
    switch (nId)
    {
    case IDI_ZNTR_SILENT:
        fill = QColor(220, 30, 30);
        break;
    case IDI_ZNTR_IDLE:
    case IDI_LINE_RECEIVED:
    case IDI_LINE_SENT:
        fill = QColor(0, 170, 0);
        break;
    case IDI_LINK_UNDECIDED:
        fill = QColor(245, 195, 0);
        break;
    case IDI_OTHER_PROTOCOL:
        fill = QColor(40, 100, 220);
        break;
    default:
        break;
    }
    // A 16 x 16 transparent icon with a 13-unit disc inside it, outlined in the fill colour
    // darkened by the factor 160.
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The mark depends on the id alone: a slash, an arrow left for a received line, an arrow right
    // for a sent one, or a cross. IDI_ZNTR_IDLE, IDI_LINK_UNDECIDED and IDI_OTHER_PROTOCOL stay a
    // plain disc.
    switch (nId)
    {
    case IDI_PORT_CLOSED:
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
        break;
    case IDI_LINE_RECEIVED:
        p.drawLine(QPointF(11.5, 8), QPointF(4.5, 8));
        p.drawLine(QPointF(4.5, 8), QPointF(7.5, 5));
        p.drawLine(QPointF(4.5, 8), QPointF(7.5, 11));
        break;
    case IDI_LINE_SENT:
        p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
        p.drawLine(QPointF(11.5, 8), QPointF(8.5, 5));
        p.drawLine(QPointF(11.5, 8), QPointF(8.5, 11));
        break;
    case IDI_ZNTR_SILENT:
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    default:
        break;
    }
    return icon;
}

} // namespace NApp
