/*
 * Binds the columns of a grid to a cursor and keeps the view's current cell, the cursor's current
 * row, the row mark and the record counter in step. bindModel hands the cursor to the model;
 * moving in the view runs currentChanged, which moves the cursor and then calls rowChange for mark
 * and counter. Header clicks go through ordena, which stores the sort list before sortRows
 * reorders and renumbers the rows. RecNo and totalCache_ belong to the cursor now shown, so they
 * are reset when it is replaced. Ordenando_ keeps view changes during a sort from moving the
 * cursor.
 */
#include "cgrid.h"

#include "cform.h"
#include "core/cursor.h"
#include "core/msgbox.h"
#include "gridcounter.h"
#include "gridresize.h"
#include "objectpath.h"
#include "properties/propertystore.h"
#include "recordcounter.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ajustor {

namespace {

// Vertical grid lines only, and no focus frame: the grid marks its current
// row itself.
class VerticalLinesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        o.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
        QStyledItemDelegate::paint(painter, o, index);
        // The painter is shared between cells, so the grey pen must not outlast this one.
        painter->save();
        painter->setPen(QColor(192, 192, 192));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

const char* const kFieldTypeMessage = "Tipo de campo inválido para compor índice.";
const char* const kKeyLengthMessage = "Tamanho do índice supera 240 caracteres.";

// Replaces only an invalid colour, so one set before inicializa survives, and repeated calls
// change nothing.
void setDefault(QColor& c, const QColor& fallback) {
    if (!c.isValid())
        c = fallback;
}

} // namespace

cgrid::cgrid(QWidget* parent, const QString& name)
    : QTableView(parent), ccontrol(this, BusyGuard | Groups), model_(new CursorTableModel(this)) {
    setObjectName(name);
    setModel(model_);
    setItemDelegate(new VerticalLinesDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(17); // first: the default may not go below it
    verticalHeader()->setDefaultSectionSize(17);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setProperty("group", QString());
    // The model calls back for cell colours, because they depend on the grid's properties and its
    // current cell.
    model_->background = [this](int row, int column) { return background(row, column); };
    // Mouse events in a scroll area arrive at its viewport, not at the view itself.
    watch(viewport());
    // A header press selects a column in a plain table view, which would
    // move the current row; here a header click only sorts.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    // Dragging across the headers would extend the column selection in the same way.
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &cgrid::headerClicked);
}

void cgrid::setRecordSource(const QString& alias) {
    recordSource_ = alias.trimmed();
    // The number belongs to the previous cursor; kept, it would make rowChange clear the mark of
    // an unrelated row.
    RecNo = 0;
    bindModel();
}

Cursor* cgrid::table() const {
    return recordSource_.isEmpty() ? nullptr : findTableFor(this, recordSource_);
}

// The reference holds only until the next column is appended. The column is already bound here, so
// a Caption or Visible changed through it reaches the view at the next bindModel, for instance the
// one in inicializa.
cColumn& cgrid::addColumn(const QString& field, const QString& caption, int width) {
    cColumn c;
    c.Name = QStringLiteral("col") + field;
    c.ControlSource = field;
    c.Caption = caption;
    c.Width = width;
    columns_.append(c);
    bindModel();
    return columns_.last();
}

void cgrid::bindModel() {
    Cursor* cursor = table();
    const QList<CursorTableModel::ShownColumn> previous = model_->columns();
    QList<CursorTableModel::ShownColumn> shown;
    for (const cColumn& c : columns_) {
        CursorTableModel::ShownColumn s;
        // -1 stands for a field the cursor lacks, or for no open cursor.
        s.field = cursor ? cursor->fieldIndex(c.ControlSource) : -1;
        s.header = c.Caption;
        s.font = font();
        // shown.size() is the index of the column being built: for the third column it is 2, so
        // previous[2] supplies the flag.
        s.bold = shown.size() < previous.size() && previous[shown.size()].bold; // a sort column stays bold
        shown << s;
    }
    model_->setCursor(cursor, shown);
    totalCache_ = -1;
    // Must follow setCursor, as the header ignores sections the model does not have yet.
    for (int i = 0; i < columns_.size(); ++i) {
        setColumnWidth(i, columns_[i].Width);
        setColumnHidden(i, !columns_[i].Visible);
    }
}

void cgrid::refreshData() {
    model_->reload();
    totalCache_ = -1;
}

// Only the cursor goes; the columns, recordSource_ and sortedBy_ stay, and RestoreDataSource needs
// them to find the new cursor and sort it again.
bool cgrid::SaveDataSource() {
    model_->setCursor(nullptr, model_->columns());
    totalCache_ = -1;
    return true;
}

bool cgrid::RestoreDataSource() {
    RecNo = 0; // a row number of the cursor let go
    bindModel();
    // The new cursor in the order its headers show.
    if (bOrdena && !sortedBy_.isEmpty()) {
        Ordenando_ = true;
        sortRows(sortedBy_);
        Ordenando_ = false;
    }
    showCurrentRow();
    AfterRow = true;
    // Called directly because showCurrentRow raises no currentChanged when the view's index stays
    // the same.
    rowChange();
    return true;
}

// RecNo is kept, unlike in RestoreDataSource: the cursor is the same one, and rowChange still has
// to clear its old mark.
void cgrid::RefreshRows() {
    refreshData();
    showCurrentRow();
    AfterRow = true;
    rowChange();
}

bool cgrid::Init() {
    if (isInitialized())
        return true;
    const bool ok = ccontrol::Init() && inicializa();
    // The label's designed text is the pattern rowChange formats the counter with. It is saved
    // once, before clearing, so that a counter already shown is not taken for the pattern.
    if (QLabel* label = counterLabel(); label && !label->property("CaptionOrig").isValid()) {
        label->setProperty("CaptionOrig", label->text());
        label->clear();
    }
    return ok;
}

bool cgrid::inicializa() {
    setDefault(CorMarca, QColor(255, 240, 194));
    setDefault(CorMarcaCel, QColor(255, 227, 145));
    setDefault(CorZebra1, QColor(247, 247, 239));
    setDefault(CorZebra2, QColor(255, 254, 249));
    setDefault(CorDestaqueColuna, QColor(242, 242, 242));
    // After the defaults, so that CorMarca is certain to hold a valid colour.
    if (MarcaIgualCel)
        CorMarcaCel = CorMarca;
    // The designed font where one was set, else the program's own.
    if (!testAttribute(Qt::WA_SetFont))
        setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    horizontalHeader()->setFont(font());
    LarguraDasColunas = 0;
    for (cColumn& c : columns_) {
        if (c.CaptionAux.isEmpty())
            c.CaptionAux = c.Caption;
        // Adds up designed widths while they fit: 100, 150 and 200 in a grid 300 wide give 250.
        if (LarguraDasColunas + c.Width <= width())
            LarguraDasColunas += c.Width;
    }
    bindModel();
    return true;
}

QString cgrid::rowNumberField() const {
    QString tableName, column;
    return splitTableColumn(ColunaRegistro, tableName, column) ? column : QString();
}

// The first match wins: the current cell of the marked row, then a highlighted column outside that
// row, then the row's own colour. Marca counts only when it is a logical field.
QColor cgrid::background(int physicalRow, int column) const {
    const Cursor* cursor = model_->cursor();
    if (!cursor || physicalRow < 0)
        return {};
    const int marca = cursor->fieldIndex(QStringLiteral("Marca"));
    const bool marked =
        marca >= 0 && cursor->columns()[marca].type == 'L' && cursor->valueAt(physicalRow, marca).toBool();
    if (marked && column == currentIndex().column() && physicalRow == cursor->currentRow())
        return CorMarcaCel;
    // Columns count from 0, so the second, fourth and so on are highlighted.
    if (DestacaColunas && column % 2 == 1 && !marked)
        return CorDestaqueColuna;
    const int number = cursor->fieldIndex(rowNumberField());
    return gridRowBackground({CorMarca, CorZebra1, CorZebra2}, number >= 0,
                             number >= 0 ? cursor->valueAt(physicalRow, number).toInt() : 0, marked);
}

QLabel* cgrid::counterLabel() const {
    if (NomeLabelContador.trimmed().isEmpty() || !parentWidget())
        return nullptr;
    // Only a label with the same parent as the grid is found.
    return parentWidget()->findChild<QLabel*>(NomeLabelContador.trimmed(), Qt::FindDirectChildrenOnly);
}

qint64 cgrid::counterTotal() {
    // The largest row number changes only when the rows or their numbers do
    // (refreshData, ordena); a row change reads it from here.
    if (totalCache_ >= 0)
        return totalCache_;
    const Cursor* cursor = model_->cursor();
    const int c = cursor ? cursor->fieldIndex(rowNumberField()) : -1;
    qint64 total = 0;
    // This is the highest number among the visible rows, not a count; after sortRows has numbered
    // them from 1 the two agree. Without a cursor or number column the result is 0, which is
    // cached as well.
    if (c >= 0)
        for (int row : cursor->visibleRows())
            total = std::max(total, cursor->valueAt(row, c).toInt());
    totalCache_ = total;
    return total;
}

void cgrid::setMark(int physicalRow, bool marked) {
    Cursor* cursor = model_->cursor();
    const int marca = cursor ? cursor->fieldIndex(QStringLiteral("Marca")) : -1;
    // The range check also covers a RecNo left from before rows were removed.
    if (marca < 0 || physicalRow < 0 || physicalRow >= cursor->physicalRowCount())
        return;
    // A display mark, not an edit: written straight into the row's storage.
    cursor->setValueAt(physicalRow, marca, Value(marked));
    model_->rowChanged(model_->modelRow(physicalRow));
}

void cgrid::rowChange() {
    AfterRow = false;
    Cursor* cursor = model_->cursor();
    if (cursor) {
        const int marca = cursor->fieldIndex(QStringLiteral("Marca"));
        if (marca >= 0 && cursor->columns()[marca].type == 'L') {
            // RecNo is one above the physical row, so row 4 is kept as 5 and 0 means no mark. The
            // old mark is cleared first; in the reverse order an unchanged row would end up
            // unmarked.
            if (RecNo != 0)
                setMark(RecNo - 1, false);
            setMark(cursor->currentRow(), true);
            RecNo = cursor->currentRow() + 1;
        }
    }
    QLabel* label = counterLabel();
    if (!label || ColunaRegistro.trimmed().isEmpty())
        return;
    if (!cursor) {
        label->clear();
        return;
    }
    const int c = cursor->fieldIndex(rowNumberField());
    const qint64 current = c >= 0 ? cursor->field(rowNumberField()).toInt() : 0;
    label->setText(gridCounterText(current, counterTotal(), label->property("CaptionOrig").toString()));
}

void cgrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    Cursor* cursor = model_->cursor();
    if (!cursor || Ordenando_)
        return;
    // The view counts rows in display order, the cursor in storage order.
    const int row = model_->physicalRow(current.row());
    // The cursor moves before rowChange, which reads its current row for the mark and the counter.
    if (row >= 0)
        cursor->goTo(row);
    // A set AfterRow forces the full row change even when only the column moved.
    if (current.row() != previous.row() || AfterRow)
        rowChange();
    else
        model_->rowChanged(current.row()); // the current cell moved
}

void cgrid::showCurrentRow() {
    const Cursor* cursor = model_->cursor();
    if (!cursor || model_->rowCount() == 0)
        return;
    const int row = model_->modelRow(cursor->currentRow());
    // Keeps the current column; without a current cell column() is -1, which becomes 0.
    const int column = std::max(0, currentIndex().column());
    if (row >= 0)
        setCurrentIndex(model_->index(row, column));
}

void cgrid::resizeColumns() {
    if (ColunasResize.trimmed().isEmpty())
        return;
    QList<int> designed;
    QList<bool> visible;
    // Starts from the designed widths rather than the present ones, so repeated resizes do not add
    // up.
    for (const cColumn& c : columns_) {
        designed << c.Width;
        visible << c.Visible;
    }
    const QList<int> widths =
        stretchedColumnWidths(designed, visible, parseResizeColumns(ColunasResize), width());
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, widths[i]);
    LarguraDasColunas = leadingColumnsWidth(widths, width());
}

void cgrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    resizeColumns();
}

QString cgrid::sortPropertyKey() const {
    const QWidget* f = form();
    QObject* owner = f ? f->property("TextBoxParent").value<QObject*>() : nullptr;
    // The path is lower-cased before the suffix is added: a path "A.B" gives "a.b.Índice". Lists
    // already stored are found only under this exact spelling.
    return fullObjectPath(owner ? owner : static_cast<const QObject*>(this)).toLower() +
           QString::fromUtf8(".Índice");
}

int cgrid::columnOfName(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Fields missing from the cursor and types that cannot be sorted are skipped and add no length.
// ColunaFrenteIndice is a field name and goes first; the entries of names are column names.
QList<SortPiece> cgrid::piecesFor(const QStringList& names, int* length) const {
    QList<SortPiece> pieces;
    *length = 0;
    const Cursor* cursor = model_->cursor();
    if (!cursor)
        return pieces;
    auto add = [&](const QString& field, bool textDate, bool leading) {
        const int f = cursor->fieldIndex(field);
        if (f < 0)
            return;
        const Column& column = cursor->columns()[f];
        if (const auto piece = sortPiece(column, f, textDate, leading)) {
            *length += sortPieceLength(column, *piece);
            pieces << *piece;
        }
    };
    if (!ColunaFrenteIndice.trimmed().isEmpty())
        add(ColunaFrenteIndice.trimmed(), false, true);
    for (const QString& name : names) {
        const int c = columnOfName(name);
        if (c >= 0)
            add(columns_[c].ControlSource, columns_[c].TypeAux.trimmed() == QLatin1String("D"), false);
    }
    return pieces;
}

void cgrid::showSortHeaders(const QStringList& names) {
    // Resets the headers first, so columns that left the sort lose their number and bold type.
    for (int i = 0; i < columns_.size(); ++i)
        model_->setColumnHeader(i, columns_[i].CaptionAux, false);
    int position = 0;
    for (const QString& name : names) {
        const int c = columnOfName(name);
        if (c < 0)
            continue;
        ++position;
        // Two sort columns show "Nome (1)" and "Data (2)"; a single one shows its plain caption.
        const QString caption = names.size() > 1
                                    ? columns_[c].CaptionAux + QStringLiteral(" (%1)").arg(position)
                                    : columns_[c].CaptionAux;
        model_->setColumnHeader(c, caption, true);
    }
}

bool cgrid::ordena(int column) {
    if (!bOrdena)
        return true;
    Cursor* cursor = model_->cursor();
    const bool click = column >= 0;
    // Without a cursor a click still toggles and stores the list, and RestoreDataSource sorts by
    // it later.
    if (click && cursor) {
        if (column >= columns_.size() || !columns_[column].PermiteIndice)
            return false;
        const int f = cursor->fieldIndex(columns_[column].ControlSource);
        if (f < 0 || !sortPiece(cursor->columns()[f], f, false, false)) {
            MsgBox(QString::fromUtf8(kFieldTypeMessage), -16, QString::fromUtf8("Atenção"));
            return false;
        }
    }
    const QString windowKey = form() ? fullObjectPath(form()).toLower() : QString();
    const Value kind = form() ? variantToValue(form()->property("PropertyType")) : Value();
    Value stored{QString()};
    if (!RetrieveProperty(windowKey, sortPropertyKey(), stored, kind))
        return false;
    QStringList names = parseSortList(stored.toText());
    // Stored names that match no column of this grid are dropped.
    names.erase(
        std::remove_if(names.begin(), names.end(), [this](const QString& n) { return columnOfName(n) < 0; }),
        names.end());
    int length = 0;
    if (click) {
        const QStringList toggled = toggleSortColumn(names, columns_[column].Name);
        // Called for the length alone, before anything is stored or shown.
        piecesFor(toggled, &length);
        if (length > kMaxSortKeyLength) {
            MsgBox(QString::fromUtf8(kKeyLengthMessage), 16, QString::fromUtf8("Atenção"));
            return false;
        }
        // Stored first: a store that fails leaves the grid as it was.
        if (!SaveProperty(windowKey, sortPropertyKey(), Value(sortListText(toggled)), kind))
            return false;
        names = toggled;
    } else {
        // A stored list too long for the key keeps the columns that fit.
        for (piecesFor(names, &length); length > kMaxSortKeyLength && !names.isEmpty();
             piecesFor(names, &length))
            names.removeLast();
    }

    Ordenando_ = true;
    showSortHeaders(names);
    sortRows(names);
    Ordenando_ = false;
    return true;
}

void cgrid::sortRows(const QStringList& names) {
    // Kept before the cursor check, so a list chosen with no cursor open is not lost.
    sortedBy_ = names;
    Cursor* cursor = model_->cursor();
    if (!cursor)
        return;
    // A physical row number, which still names the same record after the sort.
    const int remembered = cursor->currentRow();
    int length = 0;
    sortCursor(*cursor, piecesFor(names, &length));
    if (const int number = cursor->fieldIndex(rowNumberField()); number >= 0) {
        qint64 n = 0;
        // Numbers follow the new order, so this must come after sortCursor; refreshData then drops
        // the outdated total.
        for (int row : cursor->visibleRows())
            cursor->setValueAt(row, number, Value(++n));
    }
    if (!cursor->goTo(remembered))
        cursor->goTop();
    refreshData();
}

void cgrid::headerClicked(int section) {
    if (!bOrdena || isBusy())
        return;
    if (!ordena(section))
        return;
    showCurrentRow();
    AfterRow = true;
    rowChange();
    viewport()->update();
}

} // namespace ajustor
