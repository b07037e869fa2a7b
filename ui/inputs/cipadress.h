#pragma once
// cipadress: an IP address in four octet boxes. Value is the address, four
// numbers 0 to 255 joined by "." (empty until one is given). A text that is
// not such an address is refused, never turned into a guess.

#include "inputrules.h"
#include "ui/framework/ccontrol.h"

#include <QFrame>
#include <QLineEdit>

namespace ajustor {

class coctetbox : public QLineEdit, public ccontrol {
    Q_OBJECT
public:
    coctetbox(int index, QWidget* parent = nullptr, const QString& name = QString());
    int index() const { return index_; }
    std::function<Value()> onLeave;
    ajustor::Value Valid() override;
    void GotFocus() override;
    ajustor::Value value() const override { return Value(text()); }

private:
    int index_;
};

class cipadress : public QFrame, public ccontrol {
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE assign)
public:
    explicit cipadress(QWidget* parent = nullptr, const QString& name = QString());

    QString Value() const { return value_; }
    /// Assigns an address and fills the boxes; an empty text empties the
    /// value and sets the boxes to 0. False (nothing changed) for a text
    /// that is not an address.
    bool assign(const QString& text);

    coctetbox* txtIPAdress(int n) const { return boxes_[static_cast<size_t>(n - 1)]; }

    /// Stores the value when SaveRetrieveValueAuto is set.
    bool valid();
    /// Keys: the window's and the container's full object paths, trimmed,
    /// letter case kept.
    bool SaveRetrieveValue(const QString& saveRetrieve) override;
    ajustor::Value value() const override { return ajustor::Value(value_); }

private:
    ajustor::Value leave(coctetbox* box);
    void fill(const IpOctets& octets);

    QString value_;
    std::array<coctetbox*, 4> boxes_{};
};

} // namespace ajustor
