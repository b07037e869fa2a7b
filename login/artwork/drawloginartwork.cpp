// Draws the login dialog's pictures into the folder given on the command
// line (the program's Icos folder), so a build runs with its own artwork.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor kBlue(31, 78, 121);
const QColor kLight(236, 242, 248);

// A QImage built from a size and format starts with undefined pixels, so the fill must come before
// any painting.
QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// QImage takes the file format from the name's suffix and does not create a missing folder; the
// write then fails and false comes back.
bool save(const QImage& img, const QString& dir, const char* name) {
    const bool ok = img.save(dir + '/' + QString::fromLatin1(name));
    if (!ok)
        std::fprintf(stderr, "could not write %s\n", name);
    return ok;
}

QImage server() {
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The bars start at y 2, 9 and 16 and are 6 high, so the last ends at 22, inside the 24-pixel
    // canvas. The lamp's centre, 5 + i * 7, is the middle of its bar. The blue brush is set again
    // in each turn because the lamp replaces it.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(3, 2 + i * 7, 18, 6), 1.5, 1.5);
        p.setBrush(QColor(120, 200, 120));
        p.drawEllipse(QPointF(17, 5 + i * 7), 1.2, 1.2);
    }
    return img;
}

QImage refresh() {
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: from 40
    // over 280 the arc ends at 320, leaving an 80-degree gap on the right.
    p.drawArc(QRectF(4, 4, 16, 16), 40 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(18, 2);
    head.lineTo(22, 9);
    head.lineTo(14, 9);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPath(head);
    return img;
}

QImage user() {
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(8, 3, 8, 8));
    p.drawPie(QRectF(4, 12, 16, 16), 0, 180 * 16);
    return img;
}

QImage database() {
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kLight, 1));
    p.setBrush(kBlue);
    // Later shapes cover earlier ones, so the body comes first and the discs follow from bottom to
    // top.
    p.drawRect(QRectF(4, 6, 16, 13));
    p.drawEllipse(QRectF(4, 15, 16, 6));
    p.drawEllipse(QRectF(4, 10, 16, 6));
    p.drawEllipse(QRectF(4, 3, 16, 6));
    return img;
}

QImage enter() {
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 140, 70), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(4, 12), QPointF(18, 12));
    p.drawLine(QPointF(12, 6), QPointF(18, 12));
    p.drawLine(QPointF(12, 18), QPointF(18, 12));
    return img;
}

QImage powerOff() {
    QImage img = canvas(24, 24);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(180, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    // From 120 over 300 degrees the arc ends at 420, that is 60, so the gap is centred on the top,
    // where the upright stroke passes.
    p.drawArc(QRectF(4, 5, 16, 16), 120 * 16, 300 * 16);
    p.drawLine(QPointF(12, 2), QPointF(12, 11));
    return img;
}

QImage coverText() {
    QImage img = canvas(200, 60);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    QFont f;
    f.setPointSize(11);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QString::fromUtf8("Compatibilização de bancos de dados"));
    return img;
}

} // namespace

int main(int argc, char** argv) {
    // Drawing text in coverText() needs this application object to exist.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: drawloginartwork <folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = save(server(), dir, "loginserver.png");
    // save() stands left of && so that it runs even after an earlier failure; with ok first, one
    // bad file would skip the rest.
    ok = save(refresh(), dir, "loginserverrefresh.png") && ok;
    ok = save(user(), dir, "loginuser.png") && ok;
    ok = save(database(), dir, "logindatabase.png") && ok;
    ok = save(enter(), dir, "loginbutton.png") && ok;
    ok = save(powerOff(), dir, "poweroff.png") && ok;
    ok = save(coverText(), dir, "textocapa.png") && ok;
    return ok ? 0 : 1;
}
