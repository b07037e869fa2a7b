/*
 * Presents a finished rehearsal for browsing: a list of modules on top, two text panes that scroll
 * together below it, and a small box telling the outcome. The constructor copies the result and
 * builds the list from it in the same order, so a row's index in the list is also its index in
 * result_. Each change of the current row leads through showCurrent() to showPanes(), which loads
 * the two aligned texts and then colours their differences. An empty result takes the same path,
 * with blank panes and a message.
 */
#include "rehearsalwindow.h"

#include "ui/framework/accesskey.h"
#include "ui/framework/ccommandbutton.h"
#include "ui/framework/cedit.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ajustor {

namespace {

cedit* textPane(QWidget* parent, const QString& name) {
    auto* pane = new cedit(parent, name);
    pane->setReadOnly(true);
    // Has to come after setReadOnly(), which resets these flags to selection by mouse alone; the
    // text can then also be selected from the keyboard.
    pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Rows of the two panes are aligned line for line: no wrapping.
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return pane;
}

/// The pane `to` follows the scrolling of `from`.
void follow(QPlainTextEdit* from, QPlainTextEdit* to) {
    // The constructor links the panes in both directions. This does not loop forever, because a
    // scroll bar emits valueChanged only when its value really changes.
    QObject::connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                     &QScrollBar::setValue);
    QObject::connect(from->horizontalScrollBar(), &QScrollBar::valueChanged, to->horizontalScrollBar(),
                     &QScrollBar::setValue);
    // Moving the text cursor scrolls a pane without its scroll bar's signal.
    QObject::connect(from, &QPlainTextEdit::updateRequest, to, [from, to](const QRect&, int dy) {
        // dy is the vertical shift in pixels; it is 0 when an area is merely repainted, and then
        // there is nothing to follow.
        if (dy != 0)
            to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
    });
}

// Entry n of rows describes line n of the pane, so both panes can share one list. The spans in
// marks are counted from the start of the whole text, not of a line.
void mark(cedit* pane, const QList<LineChange>& rows, const QList<TextSpan>& marks,
          const QColor& characters) {
    QList<QTextEdit::ExtraSelection> selections;
    QTextDocument* doc = pane->document();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows[row] == LineChange::Same)
            continue;
        QTextEdit::ExtraSelection line;
        line.cursor = QTextCursor(doc->findBlockByNumber(row));
        line.format.setBackground(RehearsalWindow::changedLine());
        // The cursor selects no characters, so this property is what colours the line across the
        // pane's full width, even when it is empty.
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections.append(line);
    }
    // Appended after the lines so that the character colour is painted over the lighter line
    // colour. A span with start 10 and length 3 anchors at 10 and ends at 13, covering characters
    // 10 to 12.
    for (const TextSpan& span : marks) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(doc);
        s.cursor.setPosition(span.start);
        s.cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
        s.format.setBackground(characters);
        selections.append(s);
    }
    // Replaces the previous list, so the marks of the module shown before disappear.
    pane->setExtraSelections(selections);
}

} // namespace

RehearsalWindow::RehearsalWindow(const RehearsalResult& result, QWidget* parent)
    : cform(QStringLiteral("frmSimulacao"), parent, Qt::Window), result_(result) {
    setWindowTitle(QStringLiteral("Simulação da Compatibilização"));
    // The window deletes itself when closed, so it must be created with new and not used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* root = new QVBoxLayout(this);
    root->addWidget(
        new QLabel(QStringLiteral("Objetos que a compatibilização alteraria (nada foi gravado)"), this));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lstObjetos"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderLabels({QStringLiteral("Esquema"), QStringLiteral("Nome"), QStringLiteral("Tipo"),
                            QStringLiteral("Resultado")});
    // Keep this order and do not sort the list: showCurrent() uses the row number as an index into
    // result_.
    for (const RehearsedObject& o : result_)
        list_->addTopLevelItem(new QTreeWidgetItem(
            QStringList{o.schema, o.name, moduleTypeText(o.type), rehearsalOutcomeText(o.outcome)}));
    list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list_->header()->setStretchLastSection(false);
    for (int column : {0, 2, 3})
        list_->resizeColumnToContents(column);
    root->addWidget(list_, 2);

    auto* texts = new QGridLayout;
    texts->addWidget(new QLabel(QStringLiteral("Texto atual"), this), 0, 0);
    texts->addWidget(new QLabel(QStringLiteral("Texto reescrito"), this), 0, 1);
    original_ = textPane(this, QStringLiteral("edtOriginal"));
    rewritten_ = textPane(this, QStringLiteral("edtReescrito"));
    texts->addWidget(original_, 1, 0);
    texts->addWidget(rewritten_, 1, 1);
    follow(original_, rewritten_);
    follow(rewritten_, original_);
    root->addLayout(texts, 5);

    root->addWidget(new QLabel(QStringLiteral("O que a compatibilização faria"), this));
    outcome_ = new cedit(this, QStringLiteral("edtResultado"));
    outcome_->setReadOnly(true);
    outcome_->setMaximumHeight(outcome_->fontMetrics().lineSpacing() * 4);
    root->addWidget(outcome_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* closeButton =
        new ccommandbutton(this, QStringLiteral("cmdFechar"), markAccessKey(QStringLiteral("Fechar"), 'F'));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(closeButton);
    root->addLayout(buttons);

    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { showCurrent(); });
    resize(960, 640);
    if (!result_.isEmpty())
        list_->setCurrentItem(list_->topLevelItem(0));
    list_->setFocus();
    // With an empty result no row becomes current and no signal arrives, so this call is what
    // shows the message.
    showCurrent();
}

QColor RehearsalWindow::removedCharacters() {
    return QColor(0xf2, 0xa8, 0xa8);
}
QColor RehearsalWindow::addedCharacters() {
    return QColor(0xa8, 0xdc, 0xa8);
}
QColor RehearsalWindow::changedLine() {
    return QColor(0xfb, 0xf1, 0xd3);
}

void RehearsalWindow::showCurrent() {
    const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    if (row < 0 || row >= result_.size()) {
        // Empty panes clear the texts and the marks together.
        showPanes({});
        outcome_->setPlainText(result_.isEmpty() ? QStringLiteral("Nenhum objeto seria alterado.")
                                                 : QString());
        return;
    }
    const RehearsedObject& o = result_[row];
    showPanes(sideBySidePanes(o.originalText, o.rewrittenText));
    outcome_->setPlainText(rehearsalOutcomeDetail(o));
}

void RehearsalWindow::showPanes(const SideBySidePanes& panes) {
    // The texts go in before the marks, which are placed by line number and position in the new
    // text.
    original_->setPlainText(panes.beforeText);
    rewritten_->setPlainText(panes.afterText);
    mark(original_, panes.rows, panes.beforeMarks, removedCharacters());
    mark(rewritten_, panes.rows, panes.afterMarks, addedCharacters());
}

} // namespace ajustor
