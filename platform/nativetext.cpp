/*
 * Decodes UTF-8 into a QString; the ConvertInitialBom flag makes the decoder keep a leading
 * U+FEFF.
 */
#include "nativetext.h"

#include <QStringDecoder>

namespace ajustor::platform {

QString fromUtf8(std::string_view text) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace ajustor::platform
