/*
 * Creates forms, activates windows, reads saved properties back and writes small pictures for the
 * framework tests. A failed expectation in a helper is reported, but the test continues.
 */
#include "formfixture.h"

#include "properties/propertystore.h"

#include <QApplication>
#include <QImage>

namespace ajustor::test {

std::unique_ptr<cform> FormTest::makeForm(const QString& name, QSize designed, int propertyType) {
    auto f = std::make_unique<cform>(name);
    f->PropertyType = propertyType;
    f->resize(designed);
    return f;
}

void FormTest::showActive(QWidget* w) {
    w->show();
    w->activateWindow();
    // Activation is asynchronous, and focusWidget() stays null until a window of the application
    // is active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

QString FormTest::stored(const QString& window, const QString& property, int propertyType) {
    Value v{QString()};
    EXPECT_TRUE(RetrieveProperty(window, property, v, propertyType));
    return v.toText();
}

QString FormTest::picture(const QString& name, const QColor& colour) const {
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = ctx.root() + '/' + name + ".png";
    img.save(path);
    return path;
}

} // namespace ajustor::test
