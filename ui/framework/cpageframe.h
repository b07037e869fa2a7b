#pragma once
// Page frame and its pages. The frame starts with no pages; UltimaAtiva
// holds the number of the page last left. A page activated while the
// window is busy sends the frame back to its Pagina page (when the frame
// has that property).

#include <QTabWidget>

namespace ajustor {

class cpage : public QWidget {
    Q_OBJECT
public:
    explicit cpage(QWidget* parent = nullptr, const QString& name = QString());
    /// 1-based number of the page in its frame; 0 outside one.
    int pageNumber() const;
};

class cpageframe : public QTabWidget {
    Q_OBJECT
    Q_PROPERTY(int UltimaAtiva MEMBER UltimaAtiva)
    Q_PROPERTY(int PageCount READ PageCount)
public:
    explicit cpageframe(QWidget* parent = nullptr, const QString& name = QString());

    int UltimaAtiva = 0;
    int PageCount() const { return count(); }
    /// Adds a page at the end (named PageN unless named).
    cpage* addPage(const QString& caption, const QString& name = QString());
    cpage* page(int number) const;
    /// The number of the active page (0 when none).
    int ActivePage() const { return currentIndex() + 1; }
    void setActivePage(int number);

private:
    void pageChanged(int index);

    int current_ = -1;
    bool sendingBack_ = false;
};

} // namespace ajustor
