// Draws the main window's pictures (logo, button images, rules, the
// explanatory picture and the window icon) into a folder. Run by the build;
// shapes only, so no font is needed.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&, const QSizeF&)>;

// Each picture passes through here: draw gets a painter over a fresh image and that image's size
// in pixels. The format is given by the caller and not taken from the name's extension. A file
// that cannot be written is named on stderr and answered with false, so the caller can still go on
// to the next picture.
bool save(const QString& dir, const QString& name, QSize size, const char* format, const Draw& draw,
          bool opaque = false) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the ground has to be laid before any drawing;
    // whatever draw leaves untouched keeps this colour.
    img.fill(opaque ? QColor(Qt::white) : QColor(Qt::transparent));
    {
        // The inner block ends the painter before the image is saved: a QImage should not be
        // written out while a painter is still active on it.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, QSizeF(size));
    }
    const QString path = dir + '/' + name;
    if (!img.save(path, format)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A database drum: the shape the pictures use for "the database".
void drum(QPainter& p, const QRectF& r, QColor body, QColor top) {
    // The lid's ellipse takes 22% of the height, and the straight sides start and end half a lid
    // inside the rectangle. In the 26-high drum of the icon the lid is 5.72 high, so the sides
    // begin 2.86 below the top.
    const qreal lid = r.height() * 0.22;
    QPainterPath side;
    side.moveTo(r.left(), r.top() + lid / 2);
    side.lineTo(r.left(), r.bottom() - lid / 2);
    // Angles are in degrees, counter-clockwise from three o'clock: from 180 (left end) through the
    // lowest point to the right end. The arc begins where the line before it stopped, so the
    // outline has no jump.
    side.arcTo(QRectF(r.left(), r.bottom() - lid, r.width(), lid), 180, 180);
    side.lineTo(r.right(), r.top() + lid / 2);
    side.closeSubpath();
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, body.lighter(130));
    g.setColorAt(1, body.darker(130));
    p.setPen(QPen(body.darker(160), 1));
    p.setBrush(g);
    p.drawPath(side);
    p.setBrush(top);
    // Drawn last, so that the ellipse covers the straight closing edge of the side.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
}

void arrow(QPainter& p, QPointF from, QPointF to, QColor c, qreal width) {
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The line runs from the tip back to the tail, so changing its length and angle leaves the tip
    // in place and swings only the other end. The two strokes of the head lie 30 degrees to either
    // side of the shaft and are 2.5 pen widths long: 7.5 for a width of 3. The two points must
    // differ, or there is no direction to turn from.
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(width * 2.5);
    a.setAngle(l.angle() + 30);
    p.drawLine(a);
    a.setAngle(l.angle() - 30);
    p.drawLine(a);
}

const QColor kBlue(26, 79, 156);
const QColor kOrange(232, 120, 23);
const QColor kGreen(46, 139, 87);
const QColor kRed(190, 40, 40);

// The program's icon: a database drum with a check mark, drawn on a 32 × 32
// grid and scaled to the size asked for.
void programIcon(QPainter& p, const QSizeF& s) {
    // The scale applies to pen widths too: at 256 × 256 the factor is 8 and the 3.5 wide check
    // mark becomes 28 pixels wide.
    p.scale(s.width() / 32.0, s.height() / 32.0);
    drum(p, QRectF(5, 3, 22, 26), kBlue, kBlue.lighter(150));
    p.setPen(QPen(kOrange, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(10, 18), QPointF(15, 24), QPointF(25, 11)}));
}

} // namespace

// Answers 2 without a folder, 1 when at least one picture could not be written and 0 otherwise.
// There is no QGuiApplication, which shapes on a QImage do without; drawing text would need one.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drawcompatartwork FOLDER\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    bool ok = true;

    // With &= the call on the right runs even when ok is already false, so one failure does not
    // keep the remaining pictures from being drawn; && would skip them.
    ok &= save(dir, "logo.png", {220, 64}, "PNG", [](QPainter& p, const QSizeF&) {
        drum(p, QRectF(6, 6, 40, 52), kBlue, kBlue.lighter(150));
        p.setPen(QPen(kOrange, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(16, 34), QPointF(25, 44), QPointF(42, 22)}));
        // Three bars of rising height: the database brought up to date.
        for (int i = 0; i < 3; ++i) {
            // The gradient is tied to the picture (y 10 to 58), not to the bar, so the colours
            // match at equal heights and the shortest bar shows only the darker end.
            QLinearGradient g(0, 10, 0, 58);
            g.setColorAt(0, kOrange.lighter(120));
            g.setColorAt(1, kOrange.darker(120));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            // Heights 18, 32 and 46; subtracting them from 58 puts the tops at 40, 26 and 12 and
            // keeps the feet level with the drum's bottom.
            const qreal h = 18 + i * 14;
            p.drawRoundedRect(QRectF(64 + i * 22, 58 - h, 16, h), 3, 3);
        }
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(134, 26, 80, 12), 6, 6);
    });

    ok &= save(dir, "atualizar.png", {32, 32}, "PNG", [](QPainter& p, const QSizeF& s) {
        drum(p, QRectF(9, 8, 14, 17), kBlue, kBlue.lighter(150));
        p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Inset by 2 because the pen is 3 wide and reaches 1.5 beyond the rectangle; without it
        // the ring would be cut at the picture's edge.
        const QRectF ring(2, 2, s.width() - 4, s.height() - 4);
        // drawArc counts in sixteenths of a degree. The arcs cover 30 to 170 and 210 to 350
        // degrees, which leaves gaps of 40 degrees at the left and right for the two arrow heads.
        p.drawArc(ring, 30 * 16, 140 * 16);
        p.drawArc(ring, 210 * 16, 140 * 16);
        p.setBrush(kGreen);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(2, 9), QPointF(9, 9), QPointF(4, 15)}));
        p.drawPolygon(QPolygonF({QPointF(30, 23), QPointF(23, 23), QPointF(28, 17)}));
    });

    // The rehearsal: the database under a magnifying glass.
    ok &= save(dir, "simular.png", {32, 32}, "PNG", [](QPainter& p, const QSizeF&) {
        drum(p, QRectF(3, 4, 14, 17), kBlue, kBlue.lighter(150));
        p.setPen(QPen(kOrange, 3, Qt::SolidLine, Qt::RoundCap));
        // The lens is partly transparent (alpha 170 of 255), so the drum drawn before it shows
        // through.
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(QRectF(13, 11, 12, 12));
        p.drawLine(QPointF(23, 22), QPointF(29, 29));
    });

    ok &= save(dir, "export.png", {32, 32}, "PNG", [](QPainter& p, const QSizeF&) {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygonF({QPointF(5, 2), QPointF(19, 2), QPointF(25, 8), QPointF(25, 30), QPointF(5, 30)}));
        p.setPen(QPen(QColor(150, 150, 150), 1.5));
        for (int y = 11; y <= 23; y += 4)
            p.drawLine(QPointF(9, y), QPointF(19, y));
        arrow(p, QPointF(14, 20), QPointF(30, 20), kOrange, 3);
    });

    ok &= save(dir, "exit.png", {32, 32}, "PNG", [](QPainter& p, const QSizeF&) {
        p.setPen(QPen(kRed.darker(140), 1));
        QLinearGradient g(0, 0, 0, 32);
        g.setColorAt(0, QColor(170, 110, 60));
        g.setColorAt(1, QColor(120, 70, 30));
        p.setBrush(g);
        p.drawRect(QRectF(4, 3, 14, 26));
        p.setBrush(QColor(240, 210, 90));
        p.drawEllipse(QRectF(14, 15, 3, 3));
        arrow(p, QPointF(14, 16), QPointF(30, 16), kRed, 3);
    });

    ok &= save(
        dir, "linegh.bmp", {600, 2}, "BMP",
        [](QPainter& p, const QSizeF& s) {
            // Full blue at the left, lighter at x = 360 (0.6 of 600), white at the right end.
            QLinearGradient g(0, 0, s.width(), 0);
            g.setColorAt(0, kBlue);
            g.setColorAt(0.6, kBlue.lighter(170));
            g.setColorAt(1, Qt::white);
            p.fillRect(QRectF(QPointF(0, 0), s), g);
        },
        true);

    // The explanatory picture: stored code is read, rewritten and re-created
    // inside one transaction; what fails comes back as a list.
    ok &= save(dir, "detalhe.png", {240, 430}, "PNG", [](QPainter& p, const QSizeF& s) {
        p.setPen(QPen(kBlue.lighter(150), 1));
        p.setBrush(QColor(246, 249, 253));
        p.drawRoundedRect(QRectF(1, 1, s.width() - 2, s.height() - 2), 10, 10);
        // From here down the blocks are centred on x = 120 and stacked with gaps of 6: drum to y
        // 90, arrow 96 to 134, page 140 to 220, and so on to the list at 376. Resizing one block
        // means moving those below it.
        drum(p, QRectF(90, 16, 60, 74), kBlue, kBlue.lighter(150));
        arrow(p, QPointF(120, 96), QPointF(120, 134), kOrange, 3);
        // The rewrite: a page whose lines change colour.
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(70, 140, 100, 80));
        for (int i = 0; i < 5; ++i) {
            // The third line is the rewritten one: green, and 20 longer than its neighbours.
            p.setPen(QPen(i == 2 ? kGreen : QColor(160, 160, 160), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(80, 154 + i * 14), QPointF(i == 2 ? 160 : 140, 154 + i * 14));
        }
        arrow(p, QPointF(120, 226), QPointF(120, 264), kOrange, 3);
        // The transaction: a dashed frame around the re-creation.
        p.setPen(QPen(kBlue, 2, Qt::DashLine));
        // Clears the page's white brush, which would otherwise fill the frame.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(40, 270, 160, 60), 8, 8);
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            // The third dot is the module that fails; the red arrow below leads from the frame to
            // the list.
            p.setBrush(i == 2 ? kRed : kGreen);
            p.drawEllipse(QRectF(58 + i * 34, 288, 22, 22));
        }
        arrow(p, QPointF(120, 336), QPointF(120, 370), kRed, 3);
        // The problem list.
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(50, 376, 140, 40));
        p.setBrush(kRed.lighter(170));
        p.drawRect(QRectF(50, 376, 140, 13));
    });

    // Qt writes ICO through an image plugin, so this save fails where that plugin cannot be
    // loaded.
    ok &= save(dir, "vantrel.ico", {32, 32}, "ICO", programIcon);
    // The same picture as the application icon of the desktop, in the sizes
    // the icon theme asks for.
    for (const int size : {48, 128, 256})
        ok &= save(dir, QStringLiteral("ajustor-%1.png").arg(size), {size, size}, "PNG", programIcon);

    return ok ? 0 : 1;
}
