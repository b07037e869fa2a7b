#pragma once
// The sortable grid: a read-only view over a local cursor (read in place)
// with the program's row colours, a marked current row, a record counter in
// a label beside it, columns that take up the spare width and sorting by
// header clicks. The sort list is kept per window in the property store.
//
// A window that fills the grid sets RecordSource, its columns, ColunaRegistro
// and ColunasResize, then calls inicializa() (or lets the window's build do
// it), ordena() without a column, resizeColumns() and finally sets AfterRow
// and calls rowChange().

#include "ccontrol.h"
#include "cursortablemodel.h"
#include "data/adapterviews.h"
#include "gridsort.h"

#include <QTableView>

class QLabel;

namespace ajustor {

class Cursor;

/// A column of the grid (cColumn with its header cHeader).
struct cColumn {
    QString Name;          // "col" + field, by convention
    QString ControlSource; // the field shown
    QString Caption;       // the header's caption
    QString CaptionAux;    // the header's plain caption, taken at start-up
    bool PermiteIndice = true;
    QString TypeAux; // "D": the text holds day/month/year dates
    int Width = 75;  // designed width in pixels
    bool Visible = true;
};

class cgrid : public QTableView, public ccontrol, public AdapterGrid {
    Q_OBJECT
    Q_PROPERTY(QColor CorMarca MEMBER CorMarca)
    Q_PROPERTY(QColor CorMarcaCel MEMBER CorMarcaCel)
    Q_PROPERTY(bool MarcaIgualCel MEMBER MarcaIgualCel)
    Q_PROPERTY(QColor CorZebra1 MEMBER CorZebra1)
    Q_PROPERTY(QColor CorZebra2 MEMBER CorZebra2)
    Q_PROPERTY(bool DestacaColunas MEMBER DestacaColunas)
    Q_PROPERTY(QColor CorDestaqueColuna MEMBER CorDestaqueColuna)
    Q_PROPERTY(QString ColunaRegistro MEMBER ColunaRegistro)
    Q_PROPERTY(QString ColunasResize MEMBER ColunasResize)
    Q_PROPERTY(int LarguraDasColunas MEMBER LarguraDasColunas)
    Q_PROPERTY(int RecNo MEMBER RecNo)
    Q_PROPERTY(bool AfterRow MEMBER AfterRow)
    Q_PROPERTY(QString NomeLabelContador MEMBER NomeLabelContador)
    Q_PROPERTY(bool bOrdena MEMBER bOrdena)
    Q_PROPERTY(QString ColunaFrenteIndice MEMBER ColunaFrenteIndice)
    Q_PROPERTY(bool Ordenando READ isSorting)
    Q_PROPERTY(QString RecordSource READ RecordSource)
public:
    explicit cgrid(QWidget* parent = nullptr, const QString& name = QString());

    // Colours: unset ones take their defaults in inicializa.
    QColor CorMarca, CorMarcaCel, CorZebra1, CorZebra2, CorDestaqueColuna;
    bool MarcaIgualCel = false;
    bool DestacaColunas = false;
    /// Row-number column, "table.column".
    QString ColunaRegistro;
    /// Columns that take up the spare width: "2" or "1|3".
    QString ColunasResize;
    int LarguraDasColunas = 0;
    /// Record number (physical row + 1) of the marked row; 0 when none.
    int RecNo = 0;
    bool AfterRow = false;
    QString NomeLabelContador;
    bool bOrdena = false;
    QString ColunaFrenteIndice;

    /// The cursor shown, by name; columns are added after it.
    void setRecordSource(const QString& alias);
    QString RecordSource() const { return recordSource_; }
    /// The grid's table, nullptr when it is not open.
    Cursor* table() const;
    cColumn& addColumn(const QString& field, const QString& caption, int width);
    QList<cColumn>& columns() { return columns_; }
    /// Reads the table's rows again (after they changed).
    void refreshData();

    // A cursor adapter that registered the grid calls these around whatever
    // replaces its cursor.
    /// Lets go of the cursor (the grid shows no rows until RestoreDataSource).
    bool SaveDataSource() override;
    /// Shows the cursor now open under RecordSource, on its current row.
    bool RestoreDataSource() override;
    /// refreshData, keeping the mark and the counter on the current row.
    void RefreshRows() override;

    /// Colours, headers, fonts and the width of the leading columns.
    bool inicializa();
    /// With a column (0-based): toggles it in the sort list, sorts and stores
    /// the list; without one (-1): rebuilds the stored sort. False when the
    /// column may not be sorted, the store failed or the key is too long; the
    /// sort is then as it was.
    bool ordena(int column = -1);
    /// Moves the mark to the current row and updates the counter.
    void rowChange();
    /// Stretches the ColunasResize columns over the spare width.
    void resizeColumns();
    /// Selects the cursor's current row in the view.
    void showCurrentRow();

    bool isSorting() const { return Ordenando_; }
    /// The property key of the stored sort list.
    QString sortPropertyKey() const;
    QLabel* counterLabel() const;
    CursorTableModel* cursorModel() const { return model_; }

    bool Init() override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void headerClicked(int section);
    void bindModel();
    void showSortHeaders(const QStringList& names);
    /// Orders the cursor by the sort list (numbering ColunaRegistro), on the
    /// same row; the list is kept for a cursor shown later.
    void sortRows(const QStringList& names);
    /// The pieces of a list (names that match no column are skipped), and
    /// the key's length.
    QList<SortPiece> piecesFor(const QStringList& names, int* length) const;
    int columnOfName(const QString& name) const;
    QColor background(int physicalRow, int column) const;
    qint64 counterTotal();
    void setMark(int physicalRow, bool marked);
    QString rowNumberField() const;

    CursorTableModel* model_;
    QString recordSource_;
    QList<cColumn> columns_;
    bool Ordenando_ = false;
    QStringList sortedBy_; // the sort list applied last
    qint64 totalCache_ = -1; // largest row number, -1 when unknown
};

} // namespace ajustor
