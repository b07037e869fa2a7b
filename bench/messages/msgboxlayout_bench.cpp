// Lays out long messages with the real font and prints the time against a
// baseline measured in the same run: one bare pass that measures every
// character of the same text once. The ratio should stay flat as the text
// grows (the line breaking is linear). Prints figures only; asserts nothing.
#include "ui/messages/msgboxlayout.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <cstdio>

using namespace ajustor;

namespace {

template <typename F> double bestOf(int runs, F f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

QString sample(int chars, int lineLength) {
    static const QString words = QStringLiteral("Compatibilização do procedimento dbo.Exemplo falhou; ");
    QString s;
    s.reserve(chars + chars / std::max(lineLength, 1) + 1);
    for (int i = 0; i < chars; ++i) {
        s += words[i % words.size()];
        if (lineLength > 0 && i % lineLength == lineLength - 1)
            s += QChar(13);
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    font.setBold(true);
    const MsgBoxLayout layout(MsgBoxGeometry::designed());

    std::printf("%-28s %10s %12s %12s %8s\n", "message", "chars", "layout ms", "baseline ms", "ratio");
    const struct {
        const char* name;
        int chars;
        int lineLength;
    } cases[] = {
        {"one line", 10000, 0},      {"one line", 100000, 0},       {"one line", 1000000, 0},
        {"lines of 20", 100000, 20}, {"lines of 200", 100000, 200},
    };
    for (const auto& c : cases) {
        const QString text = sample(c.chars, c.lineLength);
        MsgBoxLayoutInput in;
        in.message = text;
        in.dialogType = 64;
        in.caption = QStringLiteral("Atenção");
        in.mainWindowWidth = 1024;
        int lines = 0;
        const double ms = bestOf(3, [&] {
            const FontTextMetrics metrics(font); // a fresh character cache each run
            lines = layout.compute(in, metrics).lineCount;
        });
        long long sum = 0;
        const double base = bestOf(3, [&] {
            const FontTextMetrics metrics(font);
            for (qsizetype i = 0; i < text.size(); ++i)
                sum += metrics.charWidth(QStringView(text).mid(i, 1));
        });
        std::printf("%-28s %10d %12.2f %12.2f %8.2f   (%d lines)\n", c.name, c.chars, ms, base, ms / base,
                    lines);
    }
    return 0;
}
