/*
 * Shows the samples in a table view whose rows come from a DataListModel, and prints them through
 * the preview. The two radio buttons refill the same model in one mode or the other, and the view
 * follows the model. Printing puts the date line, the model and the window title into the shared
 * mdlZQ540_Plotta object and opens the preview from there. The preview runner, the print job
 * factory and today's date are replaceable functions, with defaults set in the constructor.
 */
#include "frmPL_DataList.h"

#include <QDate>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTableView>

#include "ProgramFolder.h"
#include "frmPL_PrintPreview.h"
#include "frmPL_PrintPreviewLogic.h"

namespace zq {

namespace {
// Twips at 96 pixels per inch.
constexpr int px(int twips) { return twips / 15; }
constexpr int kTop = 8;
constexpr int kGridTop = 44;
}  // namespace

frmPL_DataList::frmPL_DataList(mdlZQ540_Plotta& m, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_(m), dialogs_(dialogs), model_(new DataListModel(m, this))
{
    setWindowTitle(QStringLiteral("Data List"));
    optSelect = new QRadioButton(QStringLiteral("Selected Range"), this);
    optAll = new QRadioButton(QStringLiteral("All Data"), this);
    optSelect->setChecked(true);
    optSelect->move(12, kTop + 4);
    optSelect->adjustSize();
    optAll->move(optSelect->x() + optSelect->width() + 20, kTop + 4);
    optAll->adjustSize();
    connect(optSelect, &QRadioButton::clicked, this, [this] { optSelect_Click(); });
    connect(optAll, &QRadioButton::clicked, this, [this] { optAll_Click(); });

    sprdList = new QTableView(this);
    sprdList->setModel(model_);
    sprdList->setSelectionMode(QAbstractItemView::NoSelection);
    sprdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sprdList->setWordWrap(false);
    // Fixed row heights: the view never measures the rows, so any count scrolls at once.
    QHeaderView* rows = sprdList->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(20);
    rows->setMinimumWidth(64);
    QHeaderView* cols = sprdList->horizontalHeader();
    cols->setSectionResizeMode(QHeaderView::Interactive);
    cols->resizeSection(0, 160);
    for (int c = 1; c <= 3; ++c)
        cols->resizeSection(c, 90);

    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    // Buttons in a QDialog are auto-default unless told otherwise; without these two calls the
    // Enter key could press Print or Close.
    btnPrint->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    btnPrint->resize(100, 28);
    btnClose->resize(100, 28);
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrint_Click(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });

    sprdList->move(12, kGridTop);
    resize(560, 620);
    today_ = [] { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); };
    printJobFactory_ = defaultPrintJob;
    runPreview_ = [](frmPL_PrintPreview& preview) {
        preview.setModal(true);
        preview.exec();
    };
    // setChecked above emits no clicked signal, so the first fill has to be made here.
    model_->fill(DataListModel::Mode::SelectedRange);
}

frmPL_DataList::~frmPL_DataList() = default;

void frmPL_DataList::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    // Grid width = window width - 345 twips, the Close button at width - 1785
    // twips, grid height = window height - 1200 twips, each only while the
    // window is larger than that.
    if (w > px(345)) {
        sprdList->resize(w - px(345), sprdList->height());
        btnClose->move(w - px(1785), kTop);
        btnPrint->move(btnClose->x() - btnPrint->width() - 8, kTop);
    }
    if (h > px(1200))
        sprdList->resize(sprdList->width(), h - px(1200));
}

void frmPL_DataList::optSelect_Click()
{
    model_->fill(DataListModel::Mode::SelectedRange);
}

void frmPL_DataList::optAll_Click()
{
    model_->fill(DataListModel::Mode::AllData);
}

void frmPL_DataList::btnPrint_Click()
{
    m_.gPrintDateLine = PrintPreviewLogic::printDateLine(today_()).toStdString();
    m_.gPrintGrid = model_;
    m_.gPrintKey = windowTitle().toStdString();
    frmPL_PrintPreview preview(m_.gPrintGrid, QString::fromStdString(m_.gPrintKey), m_.gPrintDateLine,
                               dialogs_, programPath(PrintPreviewLogic::kConfigFileName), this);
    preview.setPrintJobFactory(printJobFactory_);
    // The preview lives on the stack and the date line is cleared right after, so a runner must be
    // done with the preview when it returns; the default one blocks in exec.
    runPreview_(preview);
    m_.gPrintDateLine.clear();  // closing the preview empties it
}

void frmPL_DataList::btnClose_Click()
{
    close();
}

}  // namespace zq
