// Draws the program's pictures (message-box icons, progress-window
// pictures) into a folder as PNG files. Run by the build; shapes only, so no
// font is needed.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&, const QSizeF&)>;

// Paints one picture on a transparent image through the given function and writes it. The function
// gets the size as fractions, so it can scale its shapes to it.
bool save(const QString& dir, const QString& name, QSize size, const Draw& draw) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, so without this the areas that no shape covers would
    // show leftover memory.
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved, so all drawing is finished
        // by then.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, QSizeF(size));
    }
    const QString path = dir + '/' + name;
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Shared background of the round pictures. It leaves its own pen and brush set on the painter, so
// each caller sets new ones before drawing its symbol.
void disc(QPainter& p, const QSizeF& s, QColor light, QColor dark) {
    // The inset of one pixel leaves room for the outline, half of which falls outside the ellipse:
    // at 32 pixels the pen is 1 wide and the drawing ends half a pixel from the edge.
    const QRectF r(1, 1, s.width() - 2, s.height() - 2);
    // Moves the light spot up and to the left. On a 32-pixel icon the disc is 30 wide, so the
    // centre goes from (16, 16) to (10, 10) and the radius is 22.5.
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.75);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(130), s.width() / 32.0));
    p.setBrush(g);
    p.drawEllipse(r);
}

void information(QPainter& p, const QSizeF& s) {
    disc(p, s, QColor(0x6f, 0xb3, 0xf2), QColor(0x12, 0x5c, 0xb0));
    // Coordinates are laid out on a grid of 32 by 32 and multiplied by this unit, which is 1 for a
    // 32-pixel icon. The symbol is centred on x = 16.
    const double u = s.width() / 32.0;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16 * u, 9 * u), 2.4 * u, 2.4 * u);
    p.drawRoundedRect(QRectF(13.8 * u, 13 * u, 4.4 * u, 12.5 * u), 1.2 * u, 1.2 * u);
}

void question(QPainter& p, const QSizeF& s) {
    disc(p, s, QColor(0x7c, 0xc0, 0xf5), QColor(0x1d, 0x6a, 0xbd));
    const double u = s.width() / 32.0;
    QPainterPath hook;
    // The curve starts at the left, goes over the top and comes down to (16, 19.5). With half the
    // pen's width added it ends near 21.4, clear of the dot, whose top is at 22.7.
    hook.moveTo(11 * u, 12 * u);
    hook.cubicTo(11 * u, 5.5 * u, 21 * u, 5.5 * u, 21 * u, 11.5 * u);
    hook.cubicTo(21 * u, 15.5 * u, 16 * u, 15.5 * u, 16 * u, 19.5 * u);
    p.setPen(QPen(Qt::white, 3.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the brush left by the disc would fill the open curve.
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16 * u, 25 * u), 2.3 * u, 2.3 * u);
}

void exclamation(QPainter& p, const QSizeF& s) {
    const double u = s.width() / 32.0;
    QPainterPath tri;
    // There is no disc here: the triangle is the whole background, mirrored around x = 16.
    tri.moveTo(16 * u, 2 * u);
    tri.lineTo(30.5 * u, 28.5 * u);
    tri.lineTo(1.5 * u, 28.5 * u);
    tri.closeSubpath();
    QLinearGradient g(0, 2 * u, 0, 29 * u);
    g.setColorAt(0, QColor(0xff, 0xe0, 0x6a));
    g.setColorAt(1, QColor(0xf0, 0xa8, 0x00));
    p.setPen(QPen(QColor(0x9a, 0x6a, 0x00), 1.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x26, 0x26));
    QPainterPath bar;
    // The bar narrows downwards, from 4 units at the top to 2.4 at the bottom.
    bar.moveTo(14 * u, 10 * u);
    bar.lineTo(18 * u, 10 * u);
    bar.lineTo(17.2 * u, 20.5 * u);
    bar.lineTo(14.8 * u, 20.5 * u);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(16 * u, 24.3 * u), 2 * u, 2 * u);
}

void stop(QPainter& p, const QSizeF& s) {
    disc(p, s, QColor(0xf2, 0x6b, 0x5e), QColor(0xb3, 0x1b, 0x12));
    const double u = s.width() / 32.0;
    p.setPen(QPen(Qt::white, 3.6 * u, Qt::SolidLine, Qt::RoundCap));
    // The two strokes cross at (16, 16), the centre of the disc, and the round caps soften their
    // ends.
    p.drawLine(QPointF(10.5 * u, 10.5 * u), QPointF(21.5 * u, 21.5 * u));
    p.drawLine(QPointF(21.5 * u, 10.5 * u), QPointF(10.5 * u, 21.5 * u));
}

// The progress window's picture: an hourglass on a blue disc.
void waitPicture(QPainter& p, const QSizeF& s) {
    disc(p, s, QColor(0x8c, 0xc6, 0xf0), QColor(0x1d, 0x5f, 0xa6));
    // This picture uses a grid of 48 units, not the 32 of the icons, so coordinates cannot be
    // copied between them unscaled.
    const double u = s.width() / 48.0;
    p.setPen(QPen(Qt::white, 2.4 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15 * u, 11 * u), QPointF(33 * u, 11 * u));
    p.drawLine(QPointF(15 * u, 37 * u), QPointF(33 * u, 37 * u));
    QPainterPath glass;
    // The outline runs clockwise from the top left and is mirrored around x = 24. The neck at y =
    // 24 is 3 units wide, from 22.5 to 25.5.
    glass.moveTo(17 * u, 12 * u);
    glass.lineTo(31 * u, 12 * u);
    glass.cubicTo(31 * u, 20 * u, 25.5 * u, 22 * u, 25.5 * u, 24 * u);
    glass.cubicTo(25.5 * u, 26 * u, 31 * u, 28 * u, 31 * u, 36 * u);
    glass.lineTo(17 * u, 36 * u);
    glass.cubicTo(17 * u, 28 * u, 22.5 * u, 26 * u, 22.5 * u, 24 * u);
    glass.cubicTo(22.5 * u, 22 * u, 17 * u, 20 * u, 17 * u, 12 * u);
    p.setPen(QPen(Qt::white, 1.6 * u));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xe0, 0x8a));
    QPainterPath sand;
    // One path holds two separate triangles: the sand left above, with its tip at y = 23, and the
    // heap below, with its tip at y = 29.
    sand.moveTo(19.5 * u, 17 * u);
    sand.lineTo(28.5 * u, 17 * u);
    sand.lineTo(24 * u, 23 * u);
    sand.closeSubpath();
    sand.moveTo(24 * u, 29 * u);
    sand.lineTo(29.5 * u, 35 * u);
    sand.lineTo(18.5 * u, 35 * u);
    sand.closeSubpath();
    p.drawPath(sand);
}

// The decorative strip along the progress window's foot.
void strip(QPainter& p, const QSizeF& s) {
    QLinearGradient g(0, 0, s.width(), 0);
    g.setColorAt(0, QColor(0x0f, 0x3d, 0x73));
    g.setColorAt(0.6, QColor(0x1f, 0x6f, 0xc5));
    g.setColorAt(1, QColor(0x6f, 0xb3, 0xf2));
    p.fillRect(QRectF(QPointF(0, 0), s), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 38));
    // Each band leans left by the strip's height on its way down, so the loop runs one height past
    // the right edge to fill the lower corner. At 418 by 21 the bands start at x = 188.1, are 12.6
    // wide and repeat every 29.4.
    for (double x = s.width() * 0.45; x < s.width() + s.height(); x += s.height() * 1.4) {
        QPainterPath band;
        band.moveTo(x, 0);
        band.lineTo(x + s.height() * 0.6, 0);
        band.lineTo(x + s.height() * 0.6 - s.height(), s.height());
        band.lineTo(x - s.height(), s.height());
        band.closeSubpath();
        p.drawPath(band);
    }
    // Drawn last so that the one-pixel line covers the upper ends of the bands.
    p.fillRect(QRectF(0, 0, s.width(), 1), QColor(0xff, 0xc4, 0x2e));
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 means a wrong call, while 1 means that the folder or a picture could not be
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const QSize icon(32, 32);
    bool ok = save(dir, QStringLiteral("IconInformation.png"), icon, information);
    // save stands before "&& ok" so that it runs even after an earlier failure. One run then names
    // every picture that could not be written.
    ok = save(dir, QStringLiteral("IconExclamation.png"), icon, exclamation) && ok;
    ok = save(dir, QStringLiteral("IconQuestion.png"), icon, question) && ok;
    ok = save(dir, QStringLiteral("IconStop.png"), icon, stop) && ok;
    ok = save(dir, QStringLiteral("riroruveinformation.png"), QSize(48, 48), waitPicture) && ok;
    ok = save(dir, QStringLiteral("trechovantrel.png"), QSize(418, 21), strip) && ok;
    return ok ? 0 : 1;
}
