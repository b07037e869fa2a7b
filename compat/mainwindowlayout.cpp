// The main window's controls: where they sit, their captions and keys and
// the handlers they call. What the handlers do is in mainwindow.cpp.
#include "mainwindow.h"

#include "compatibilizer.h"
#include "problemlistmodel.h"
#include "ui/framework/cbuttonimage.h"
#include "ui/framework/clabel.h"
#include "ui/framework/hyperlinklabel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace ajustor {

namespace {

QLabel* picture(QWidget* parent, const QString& name, const QString& path) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(QPixmap(path));
    return label;
}

} // namespace

// Must run once per window: the widgets become children of the window, which deletes them, and the
// member pointers only refer to them. The order of creation is also the starting Tab order, since
// Qt's focus chain follows it: the grid, the two boxes, the backup link, then the footer from left
// to right.
void MainWindow::buildControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 8, 12, 8);

    auto* header = new QHBoxLayout;
    QLabel* logo = picture(this, QStringLiteral("imgLogo"), QString());
    logo->setProperty("Picture", QStringLiteral("logo.png"));
    header->addWidget(logo);
    header->addStretch();
    auto* captions = new QVBoxLayout;
    // Returns both labels, so that a caller keeps whichever it needs later: the value alone for
    // the server and the database, the pair for the version. The value label takes the row's spare
    // width.
    const auto captionRow = [&](const QString& captionName, const QString& caption,
                                const QString& valueName) {
        auto* row = new QHBoxLayout;
        auto* c = new clabel(this, captionName, caption);
        auto* v = new clabel(this, valueName);
        QFont bold = v->font();
        bold.setBold(true);
        v->setFont(bold);
        row->addWidget(c);
        row->addWidget(v, 1);
        captions->addLayout(row);
        return std::pair{c, v};
    };
    lblServidor_ = captionRow(QStringLiteral("lblServidorCaption"), QStringLiteral("Servidor:"),
                              QStringLiteral("lblServidor"))
                       .second;
    lblBancoDados_ = captionRow(QStringLiteral("lblBancoDadosCaption"), QStringLiteral("Banco de Dados:"),
                                QStringLiteral("lblBancoDados"))
                         .second;
    std::tie(lblVersaoCaption_, lblVersao_) = captionRow(
        QStringLiteral("lblVersaoCaption"), QStringLiteral("Versão ERP:"), QStringLiteral("lblVersao"));
    // A hidden widget takes no room in its layout, so the version row leaves no gap; caption and
    // value have to be shown together.
    lblVersaoCaption_->setVisible(false);
    lblVersao_->setVisible(false);
    header->addLayout(captions);
    root->addLayout(header);

    const auto band = [&](int i) {
        QLabel* b = picture(this, QStringLiteral("imgTrecho%1").arg(i), QString());
        b->setProperty("Picture", QStringLiteral("trechovantrel.png"));
        b->setScaledContents(true);
        b->setFixedHeight(6);
        root->addWidget(b);
    };
    const auto rule = [&](int i) {
        QLabel* r = picture(this, QStringLiteral("imgLinha%1").arg(i), QString());
        r->setProperty("Picture", QStringLiteral("linegh.bmp"));
        r->setScaledContents(true);
        r->setFixedHeight(2);
        root->addWidget(r);
    };
    band(1);
    rule(1);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* heading = new clabel(this, QStringLiteral("lblObjetos"), QStringLiteral("Objetos com Problemas"));
    left->addWidget(heading);
    grdErros_ = new QTableView(this);
    grdErros_->setObjectName(QStringLiteral("grdErros"));
    // The view does not take ownership of a model set on it; having the grid as parent is what
    // gets the model deleted.
    model_ = new ProblemListModel(grdErros_);
    // Has to come before the column width and the selection handler below: setModel gives the view
    // its columns and a new selection model, and a connection to the earlier one would not see the
    // changes.
    grdErros_->setModel(model_);
    grdErros_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdErros_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdErros_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdErros_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grdErros_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grdErros_->verticalHeader()->hide(); // no record marks
    // Rows are chosen with the arrows; Tab goes on to the commands instead
    // of walking the cells of a read-only list for ever.
    grdErros_->setTabKeyNavigation(false);
    grdErros_->horizontalHeader()->setStretchLastSection(true);
    grdErros_->setColumnWidth(0, 120);
    // The current row stays highlighted when the grid loses the focus.
    QPalette palette = grdErros_->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    grdErros_->setPalette(palette);
    connect(grdErros_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // While the flag is set, a change of the current row neither moves the cursor nor
                // redraws the boxes.
                if (refreshingList_)
                    return;
                // The cursor is looked up by name at every change instead of being captured, so
                // the handler holds no pointer to a cursor that has since been replaced.
                Cursor* list = dataSession().find(QString::fromLatin1(kProblemCursor));
                // Grid rows count only the visible records: with physical rows 0, 2 and 5 visible,
                // grid row 1 is physical row 2. When no row is current, current.row() is -1,
                // physicalRow answers -1 and the cursor stays where it is.
                const int row = model_->physicalRow(current.row());
                if (list && row >= 0)
                    list->goTo(row);
                // Runs without a list or a valid row too, so the boxes are also redrawn when the
                // selection becomes empty.
                showCurrentRow();
            });
    left->addWidget(grdErros_, 1);
    body->addLayout(left, 2);

    auto* right = new QVBoxLayout;
    // Adds only the label to the column; the caller adds the returned box itself, because each box
    // has its own stretch (3 for the content, 1 for the description).
    const auto box = [&](const QString& labelName, const QString& caption, const QString& boxName) {
        auto* l = new clabel(this, labelName, caption);
        auto* e = new QPlainTextEdit(this);
        e->setObjectName(boxName);
        e->setReadOnly(true);
        e->setLineWrapMode(QPlainTextEdit::NoWrap);
        right->addWidget(l);
        return e;
    };
    edtConteudo_ = box(QStringLiteral("lblConteudo"), QStringLiteral("Conteúdo do Objeto"),
                       QStringLiteral("edtConteudo"));
    right->addWidget(edtConteudo_, 3);
    edtDescricao_ = box(QStringLiteral("lblDescricao"), QStringLiteral("Descrição do Problema"),
                        QStringLiteral("edtDescricao"));
    right->addWidget(edtDescricao_, 1);
    // Stretch 3 for the texts against 2 for the list: of 1000 pixels to share, the list gets about
    // 400 and the texts 600.
    body->addLayout(right, 3);

    imgDetalhe_ = picture(this, QStringLiteral("imgDetalhe"), QString());
    imgDetalhe_->setProperty("Picture", QStringLiteral("detalhe.png"));
    imgDetalhe_->setVisible(false);
    body->addWidget(imgDetalhe_);
    // The body is the only stretched item of the root layout, so a taller window enlarges the grid
    // and the boxes while the header and the footer keep their height.
    root->addLayout(body, 1);
    // Shown once a run has written its pre-change backup; a long path does
    // not widen the window.
    lblCopia_ = new hyperlinklabel(this, QStringLiteral("lblCopia"));
    lblCopia_->setAccessKey(QLatin1Char('g'));
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // instead of shown literally.
    lblCopia_->setTextFormat(Qt::PlainText);
    lblCopia_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblCopia_->on.Click = [this] { AbrirCopias(); };
    lblCopia_->setVisible(false);
    root->addWidget(lblCopia_);

    rule(2);

    auto* footer = new QHBoxLayout;
    // Access keys: the first letters, and "m" for the link, whose both
    // captions hold it ("Sair" has the "S", so "Simular" takes its "i").
    const auto button = [&](const QString& name, const QString& caption, const QString& image, int width,
                            QChar key) {
        auto* b = new cbuttonimage(this, name);
        b->setCaption(caption);
        b->setAccessKey(key);
        b->setProperty("Picture", image);
        b->setFixedSize(width, 44);
        // The button joins the footer at the moment of the call, so the order of the calls, mixed
        // with the links, is the order on the screen.
        footer->addWidget(b);
        return b;
    };
    cbuttonimage* run =
        button(QStringLiteral("cmdCompatibilizar"), QStringLiteral("Compatibilizar Banco de Dados"),
               QStringLiteral("atualizar.png"), 250, QLatin1Char('C'));
    run->setToolTip(run->caption());
    cbuttonimage* rehearse = button(QStringLiteral("cmdSimular"), QStringLiteral("Simular"),
                                    QStringLiteral("simular.png"), 110, QLatin1Char('i'));
    rehearse->setToolTip(QStringLiteral("Simular a compatibilização sem alterar o banco de dados"));
    cbuttonimage* exportButton = button(QStringLiteral("cmdExportar"), QStringLiteral("Exportar Log"),
                                        QStringLiteral("export.png"), 150, QLatin1Char('E'));
    lblSaibaMais_ = new hyperlinklabel(this, QStringLiteral("lblSaibaMais"));
    lblSaibaMais_->setAccessKey(QLatin1Char('m'));
    lblSaibaMais_->setCaption(mainwindowtext::kSaibaMais);
    lblSaibaMais_->on.Click = [this] { SaibaMais(); };
    footer->addSpacing(12);
    footer->addWidget(lblSaibaMais_);
    lblPendencias_ = new hyperlinklabel(this, QStringLiteral("lblPendencias"));
    lblPendencias_->setAccessKey(QLatin1Char('P'));
    lblPendencias_->setCaption(QStringLiteral("Pendências"));
    lblPendencias_->on.Click = [this] { Pendencias(); };
    footer->addSpacing(12);
    footer->addWidget(lblPendencias_);
    // Takes up the spare width, which pushes "Sair" to the right edge, away from the other
    // commands.
    footer->addStretch();
    cbuttonimage* exit = button(QStringLiteral("cmdSair"), QStringLiteral("Sair"), QStringLiteral("exit.png"),
                                110, QLatin1Char('S'));
    root->addLayout(footer);
    rule(3);
    band(2);

    // The bool answers of Compatibilizar and Simular are dropped here. With the window as context
    // object, Qt ends these connections when it is destroyed.
    connect(run, &cbuttonimage::clicked, this, [this] { Compatibilizar(); });
    connect(rehearse, &cbuttonimage::clicked, this, [this] { Simular(); });
    connect(exportButton, &cbuttonimage::clicked, this, [this] { ExportarLog(); });
    connect(exit, &cbuttonimage::clicked, this, [this] { Sair(); });
}

} // namespace ajustor
