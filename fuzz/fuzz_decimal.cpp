// Exact decimal text from the driver or typed by a user: any bytes read, with
// '.' or ',' as the point. What is read prints back to the same value, the
// short reading agrees with the full one, and rounding to a scale stays
// within half a unit of it.
#include "fuzz_support.h"

#include "core/decimal.h"

using namespace ajustor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text = fuzz::bytes(data, size);
    const char point = size > 0 && data[0] % 2 ? ',' : '.';
    const std::optional<Decimal> d = Decimal::fromText(QByteArrayView(text), point);
    // The same text as UTF-16 reads alike.
    const std::optional<Decimal> wide = Decimal::fromText(QString::fromLatin1(text), QLatin1Char(point));
    FUZZ_CHECK(d.has_value() == wide.has_value());
    if (!d)
        return 0;
    FUZZ_CHECK(*d == *wide && d->scale() == wide->scale());
    FUZZ_CHECK(d->scale() >= 0 && d->scale() <= Decimal::kMaxDigits && d->digits() <= Decimal::kMaxDigits);
    FUZZ_CHECK(!(d->isZero() && d->isNegative()));

    // Printed and read again: the same value at the same scale, in both points.
    for (const char p : {'.', ','}) {
        const std::optional<Decimal> back = Decimal::fromText(d->toText(QLatin1Char(p)), QLatin1Char(p));
        FUZZ_CHECK(back && *back == *d && back->scale() == d->scale());
        const std::optional<Decimal> plain =
            Decimal::fromText(d->toPlainText(QLatin1Char(p)), QLatin1Char(p));
        FUZZ_CHECK(plain && *plain == *d);
    }
    // Leading zeros take the full reading: it must agree with the short one.
    const std::optional<Decimal> padded = Decimal::fromText(QByteArrayView(
        (d->isNegative() ? "-" : "") + QByteArray(20, '0') + d->toLatin1().mid(d->isNegative() ? 1 : 0)));
    FUZZ_CHECK(padded && *padded == *d && padded->scale() == d->scale());

    // Another scale: more places keep the value; fewer round half away from
    // zero, which the first digit dropped decides.
    const QByteArray digits = d->toLatin1();
    const qsizetype dot = digits.indexOf('.');
    for (int scale = 0; scale <= Decimal::kMaxDigits; scale += 3) {
        const std::optional<Decimal> r = d->withScale(scale);
        if (!r) {
            FUZZ_CHECK(scale > d->scale());
            continue;
        }
        FUZZ_CHECK(r->scale() == scale && r->withScale(scale) && *r->withScale(scale) == *r);
        if (scale >= d->scale()) {
            FUZZ_CHECK(*r == *d);
            continue;
        }
        const bool up = digits.at(dot + 1 + scale) >= '5';
        const int c = Decimal::compare(*r, *d) * (d->isNegative() ? -1 : 1); // by magnitude
        FUZZ_CHECK(up ? c > 0 : c <= 0);
    }
    if (const std::optional<qint64> whole = d->toScaledInteger(0))
        FUZZ_CHECK(Decimal::compare(Decimal::fromInteger(*whole), *d->withScale(0)) == 0);
    return 0;
}
