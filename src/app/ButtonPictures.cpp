/*
 * Turns a picture id into an icon by looking up a text of drawing operations and running them one
 * after another on a painter. ButtonPixmap() finds the text, splits it at the semicolons and hands
 * the pieces in order to Draw(). The painter carries the state between pieces: a C operation sets
 * the pen and brush for those that follow, so a glyph has to choose its colour before it draws. No
 * pixmap is kept between calls; each call paints its picture anew.
 */
#include "ButtonPictures.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <map>

namespace vornel {

namespace {

// Operations, separated by ';': C colour (k r g b y m c o a), L x1 y1 x2 y2 (line),
// R x y w h (frame), F x y w h (filled), E x y w h (ring), D x y w h (disc),
// P x1 y1 x2 y2 ... (filled polygon), Q x1 y1 cx cy x2 y2 (curve), T text (centred).
const std::map<std::string, const char*> glyphs = {
    {"open", "C y; P 1 4 6 4 7 6 15 6 15 14 1 14; C k; L 1 4 6 4; L 6 4 7 6; L 7 6 15 6; R 1 6 14 8"},
    {"save", "C b; F 2 2 12 12; C w; F 4 2 8 5; F 4 10 8 4; C b; F 9 3 2 3"},
    {"begin", "C k; F 2 3 2 10; P 14 3 5 8 14 13"},
    {"prevpage", "C k; P 8 3 1 8 8 13; P 15 3 8 8 15 13"},
    {"prevfrag", "C k; P 11 3 4 8 11 13"},
    {"nextfrag", "C k; P 5 3 12 8 5 13"},
    {"nextpage", "C k; P 1 3 8 8 1 13; P 8 3 15 8 8 13"},
    {"end", "C k; P 2 3 11 8 2 13; F 12 3 2 10"},
    {"zoomin", "C k; E 1 1 10 10; L 9 9 15 15; L 6 3 6 9; L 3 6 9 6"},
    {"zoomout", "C k; E 1 1 10 10; L 9 9 15 15; L 3 6 9 6"},
    {"showsel", "C b; F 5 3 6 10; C k; L 1 8 4 8; P 3 6 5 8 3 10; L 12 8 15 8; P 13 6 11 8 13 10"},
    {"selectdisp", "C b; R 1 3 14 10; F 4 6 8 4"},
    {"startsel", "C k; L 4 2 4 14; L 4 2 7 2; L 4 14 7 14; P 14 5 9 8 14 11"},
    {"endsel", "C k; L 12 2 12 14; L 9 2 12 2; L 9 14 12 14; P 2 5 7 8 2 11"},
    {"markrgn", "C r; F 3 2 2 12; F 11 2 2 12; C b; L 5 8 11 8"},
    {"detail", "C g; L 1 8 4 3; L 4 3 7 13; L 7 13 10 3; L 10 3 13 13; L 13 13 15 8"},
    {"entire",
     "C k; L 1 2 1 14; L 15 2 15 14; C g; L 3 8 5 5; L 5 5 7 11; L 7 11 9 5; L 9 5 11 11; L 11 11 13 8"},
    {"maxamp", "C k; L 8 1 8 15; P 8 1 4 5 12 5; P 8 15 4 11 12 11"},
    {"nextview", "C b; R 1 4 8 8; C k; P 11 4 15 8 11 12"},
    {"prevview", "C b; R 7 4 8 8; C k; P 5 4 1 8 5 12"},
    {"remember", "C m; R 2 2 12 12; D 5 5 6 6"},
    {"reinstate", "C m; R 2 2 12 12; C k; L 4 8 10 8; P 9 5 13 8 9 11"},
    {"addcue", "C r; L 3 1 3 15; P 3 1 10 4 3 7; C k; L 9 12 15 12; L 12 9 12 15"},
    {"delcue", "C r; L 3 1 3 15; P 3 1 10 4 3 7; C k; L 9 9 15 15; L 15 9 9 15"},
    {"gotocue", "C r; L 11 1 11 15; P 11 1 15 3 11 5; C k; L 1 10 6 10; P 6 7 10 10 6 13"},
    {"play", "C g; P 4 2 13 8 4 14"},
    {"playcontext", "C g; P 5 4 11 8 5 12; C k; L 2 2 2 14; L 14 2 14 14"},
    {"stop", "C r; F 3 3 10 10"},
    {"record", "C r; D 3 3 10 10"},
    {"pause", "C k; F 4 3 3 10; F 9 3 3 10"},
    {"clearmkr", "C g; F 3 1 2 14; C r; L 8 5 14 11; L 14 5 8 11"},
    {"bezierleft", "C b; Q 1 14 8 -4 15 14; C r; T L"},
    {"bezierright", "C b; Q 1 14 8 -4 15 14; C r; T R"},
    {"linearleft", "C b; L 1 14 8 2; L 8 2 15 14; C r; T L"},
    {"linearright", "C b; L 1 14 8 2; L 8 2 15 14; C r; T R"},
    {"redraw", "C o; P 2 14 4 14 14 4 12 2 2 12; C k; L 2 14 2 12; L 2 14 4 14"},
    {"findblock", "C c; F 1 1 8 6; C k; E 5 5 7 7; L 11 11 15 15"},
    {"setovl", "C b; R 1 2 8 8; C m; F 7 6 8 8"},
    {"delovl", "C m; R 3 3 10 10; C r; L 2 2 14 14; L 14 2 2 14"},
    {"reselovl", "C m; R 1 1 8 8; C k; E 7 7 7 7; P 14 9 15 12 12 11"},
    {"back1", "C m; F 7 3 7 10; C k; P 5 5 1 8 5 11"},
    {"fwd1", "C m; F 2 3 7 10; C k; P 11 5 15 8 11 11"},
    {"clickparam", "C k; L 1 4 15 4; L 1 8 15 8; L 1 12 15 12; C r; F 9 2 2 4; F 4 6 2 4; F 11 10 2 4"},
    {"findclicks", "C g; L 0 12 4 12; L 4 12 5 2; L 5 2 6 12; L 6 12 8 12; C k; E 8 6 6 6; L 13 11 15 14"},
    {"remallclks",
     "C g; L 0 12 3 12; L 3 12 4 4; L 4 4 5 12; L 5 12 8 12; L 8 12 9 6; L 9 6 10 12; C r; L 10 2 15 7; "
     "L 15 2 10 7"},
    {"nextclick", "C g; L 1 13 5 13; L 5 13 6 2; L 6 2 7 13; C k; P 10 5 15 8 10 11"},
    {"prevclick", "C g; L 9 13 10 2; L 10 2 11 13; L 11 13 15 13; C k; P 6 5 1 8 6 11"},
    {"remclick", "C g; L 1 12 7 12; L 7 12 8 3; L 8 3 9 12; L 9 12 15 12; C r; L 4 1 12 9; L 12 1 4 9"},
    {"clickpreview", "C k; F 1 6 3 4; P 4 6 8 2 8 14 4 10; C g; Q 10 4 14 8 10 12; Q 12 2 17 8 12 14"},
    {"undo", "C b; Q 13 14 14 4 5 4; P 6 0 1 4 6 8"},
    {"redo", "C b; Q 3 14 2 4 11 4; P 10 0 15 4 10 8"},
};

// Looks up one colour letter in a map built at the first call. The letter w, for white, is
// accepted as well, and the save glyph uses it to draw light areas on its blue square.
QColor Colour(const QString& name) {
    static const std::map<QString, QColor> colours = {{"k", Qt::black},
                                                      {"r", QColor(200, 0, 0)},
                                                      {"g", QColor(0, 140, 0)},
                                                      {"b", QColor(0, 0, 200)},
                                                      {"y", QColor(230, 190, 40)},
                                                      {"m", QColor(170, 0, 170)},
                                                      {"c", QColor(0, 170, 170)},
                                                      {"o", QColor(230, 120, 0)},
                                                      {"a", Qt::gray},
                                                      {"w", Qt::white}};
    const auto found = colours.find(name);
    // An unknown or missing letter gives black, so a bare C still sets a visible pen and brush.
    return found == colours.end() ? QColor(Qt::black) : found->second;
}

// Runs one operation: the first word picks the branch and the others are its arguments. A first
// word that matches no branch draws nothing.
void Draw(QPainter& p, const QString& op) {
    // Trimming and skipping empty parts allow spaces around the semicolons; a blank piece leaves
    // no words and is passed over.
    QStringList words = op.trimmed().split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return;
    const QString kind = words.takeFirst();
    // T and C are handled before the numbers are parsed, because their arguments are words.
    if (kind == "T") {
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(9);
        p.setFont(font);
        // The box runs from y 4 to y 16, so the text is centred on (8, 10), a little below the
        // middle of the grid.
        p.drawText(QRectF(0, 4, 16, 12), Qt::AlignCenter, words.join(' '));
        return;
    }
    if (kind == "C") {
        const QColor c = Colour(words.value(0));
        // The width is in grid units and grows with the painter's scale: 1.4 becomes 2.8 pixels at
        // a scale of 2.
        p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(c);
        return;
    }
    QList<double> n;
    for (const QString& w : words) n.append(w.toDouble());
    // Padding with zeros up to six numbers, the most that a fixed-length operation reads, keeps
    // the indexes n[0] to n[5] valid when an operation is too short.
    n.resize(std::max<qsizetype>(n.size(), 6));
    if (kind == "L") {
        p.drawLine(QPointF(n[0], n[1]), QPointF(n[2], n[3]));
    } else if (kind == "R" || kind == "E") {
        // C has set a solid brush, which would fill the frame or ring. It is taken away for this
        // shape alone and restored for the operations after it.
        p.save();
        p.setBrush(Qt::NoBrush);
        kind == "R" ? p.drawRect(QRectF(n[0], n[1], n[2], n[3]))
                    : p.drawEllipse(QRectF(n[0], n[1], n[2], n[3]));
        p.restore();
    } else if (kind == "F") {
        // Only the brush is used, so the area has no outline: F 2 3 2 10 covers x 2 to 4 and y 3
        // to 13.
        p.fillRect(QRectF(n[0], n[1], n[2], n[3]), p.brush());
    } else if (kind == "D") {
        // The pen outlines the disc as well, adding half its width: D 3 3 10 10 reaches from 2.3
        // to 13.7.
        p.drawEllipse(QRectF(n[0], n[1], n[2], n[3]));
    } else if (kind == "P") {
        QPolygonF polygon;
        // The count comes from words, not from the padded n, or a short polygon would gain corners
        // at (0, 0). Ten numbers give five corners; an odd last number is dropped.
        for (qsizetype i = 0; i + 1 < words.size(); i += 2) polygon << QPointF(n[i], n[i + 1]);
        p.drawPolygon(polygon);
    } else if (kind == "Q") {
        // The middle pair is a control point, which the curve bends towards without reaching. Q 1
        // 14 8 -4 15 14 peaks at (8, 5), so a control point may lie off the grid.
        QPainterPath path(QPointF(n[0], n[1]));
        path.quadTo(QPointF(n[2], n[3]), QPointF(n[4], n[5]));
        p.save();
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
    }
}

} // namespace

QPixmap ButtonPixmap(const std::string& id) {
    const auto found = glyphs.find(id);
    if (found == glyphs.end()) return {};
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16 x 16 grid onto the 32 x 32 pixels: a line to (15, 15) ends at pixel position
    // (30, 30).
    p.scale(2.0, 2.0);
    for (const QString& op : QString(found->second).split(';')) Draw(p, op);
    return pixmap;
}

// An unknown id passes a null pixmap on, which makes an icon without a picture.
QIcon ButtonPicture(const std::string& id) {
    return QIcon(ButtonPixmap(id));
}

} // namespace vornel
