#pragma once
// One store of the property store. Each shows its own failure messages.

#include <QString>

namespace ajustor {

class PropertyBackend {
public:
    virtual ~PropertyBackend();
    /// Keeps the stored text and its type letter; false after its message.
    virtual bool save(const QString& window, const QString& property, const QString& text, QChar type) = 0;
    /// Reads the stored text (empty and `notFound` when there is none);
    /// false after its message.
    virtual bool retrieve(const QString& window, const QString& property, QString& text, bool& notFound) = 0;
};

} // namespace ajustor
