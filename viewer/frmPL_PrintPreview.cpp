/*
 * Drives the preview dialog: the controls hold the settings, options_ holds their print form, and
 * sprdPreview lays out the pages from it. A change by the user runs a handler that brings options_
 * or the preview's zoom up to date, calls showGrid() to lay the job out again and saves the
 * controls under the job's key. Printing works from a copy of options_, so the page range chosen
 * for one print does not reach the preview. The date line belongs to the caller and is emptied
 * when the dialog ends.
 */
#include "frmPL_PrintPreview.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Dialogs.h"
#include "GridFile.h"
#include "GridPreview.h"
#include "Numbers.h"

namespace zq {

using namespace PrintPreviewLogic;

// dateLine_ and dialogs_ are references and grid_ is a plain pointer, so the caller's objects must
// outlive the dialog. A null printGrid is accepted here, and btnPrint_Click then does nothing.
frmPL_PrintPreview::frmPL_PrintPreview(const GridPrintSource* printGrid, const QString& printKey,
                                       std::string& printDateLine, Dialogs& dialogs,
                                       const std::string& settingsPath, QWidget* parent)
    : QDialog(parent),
      SprdConfigFile(kConfigTableName, kConfigColumns, 0),
      grid_(printGrid),
      key_(printKey),
      dateLine_(printDateLine),
      dialogs_(dialogs),
      settingsPath_(settingsPath),
      paper_(defaultPaper())
{
    // The table needs its columns and headings even when no settings file exists, since
    // saveSettings writes this table out.
    prepareConfigTable(SprdConfigFile);
    // Must come before loadSettings(), which reads and fills the controls. The apply calls after
    // it then turn the loaded values into zoom and print options.
    buildUi();
    printJobFactory_ = defaultPrintJob;

    // Opening: settings, zoom mode, print set-up, margins and orientation, show.
    loadSettings();
    applyZoomMode();
    applyPrintSetup();
    applyMargins();
    // Loading checks a radio button from code, which does not emit clicked, so the orientation
    // handlers have not run and the value is set here: 2 for landscape, 1 for portrait.
    options_.orientation = optLandscape->isChecked() ? 2 : 1;
    showGrid();
}

frmPL_PrintPreview::~frmPL_PrintPreview() = default;

void frmPL_PrintPreview::setPrintJobFactory(PrintJobFactory factory)
{
    // An empty factory turns btnPrint_Click into a no-op.
    printJobFactory_ = std::move(factory);
}

void frmPL_PrintPreview::setPaper(const QPageSize& paper)
{
    // Only the layout changes. The options stay as they are, but the page count may differ, and
    // showGrid() refreshes it.
    paper_ = paper;
    showGrid();
}

void frmPL_PrintPreview::buildUi()
{
    setWindowTitle(QStringLiteral("Print Preview"));
    resize(1100, 760);

    // Created before the page boxes, because their limits ask it for the page count.
    sprdPreview = new GridPreview(this);
    connect(sprdPreview, &GridPreview::pageChanged, this,
            [this](std::int64_t page, std::int64_t) { sprdPreview_PageChange(page); });

    // Both lists take typed text too: a choice from the list, Enter or
    // leaving the box applies what it holds. No completion: "15" stays 15
    // and does not become 150.
    cmbZoomMode = new QComboBox(this);
    cmbZoomMode->setEditable(true);
    // Typed text must not become a list entry: the position of an entry in this list is its zoom
    // code.
    cmbZoomMode->setInsertPolicy(QComboBox::NoInsert);
    cmbZoomMode->setCompleter(nullptr);
    cmbZoomMode->addItems(zoomTexts());
    connectTyped(cmbZoomMode, [this] { cmbZoomMode_Click(); });

    fraMulti = new QGroupBox(QStringLiteral("MULTIPLE PAGE"), this);
    lblCol = new QLabel(QStringLiteral("Col"));
    lblRow = new QLabel(QStringLiteral("Row"));
    txtCol = new QLineEdit(QStringLiteral("1"));
    txtRow = new QLineEdit(QStringLiteral("1"));
    btnMultiApply = new QPushButton(QStringLiteral("Apply"));
    {
        auto* g = new QGridLayout(fraMulti);
        g->addWidget(lblCol, 0, 0);
        g->addWidget(txtCol, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("EA")), 0, 2);
        g->addWidget(lblRow, 1, 0);
        g->addWidget(txtRow, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("EA")), 1, 2);
        g->addWidget(btnMultiApply, 0, 3, 2, 1);
    }
    connect(btnMultiApply, &QPushButton::clicked, this, [this] { btnMultiApply_Click(); });

    fraPercent = new QGroupBox(QStringLiteral("PERCENTAGE"), this);
    cmbPercent = new QComboBox;
    cmbPercent->setEditable(true);
    cmbPercent->setInsertPolicy(QComboBox::NoInsert);
    cmbPercent->setCompleter(nullptr);
    for (int pct : {25, 50, 75, 100, 125, 150, 200, 300, 400})
        cmbPercent->addItem(QString::number(pct));
    cmbPercent->setCurrentText(QStringLiteral("100"));
    lblPercent = new QLabel(QStringLiteral("%"));
    {
        auto* h = new QHBoxLayout(fraPercent);
        h->addWidget(cmbPercent, 1);
        h->addWidget(lblPercent);
    }
    connectTyped(cmbPercent, [this] { cmbPercent_Click(); });

    fraMargin = new QGroupBox(QStringLiteral("Margin"), this);
    txtTop = new QLineEdit(QStringLiteral("0"));
    txtBottom = new QLineEdit(QStringLiteral("0"));
    txtLeft = new QLineEdit(QStringLiteral("0"));
    txtRight = new QLineEdit(QStringLiteral("0"));
    btnMarginApply = new QPushButton(QStringLiteral("Apply"));
    {
        auto* g = new QGridLayout(fraMargin);
        const std::pair<const char*, QLineEdit*> boxes[] = {
            {"Top", txtTop}, {"Bottom", txtBottom}, {"Left", txtLeft}, {"Right", txtRight}};
        int r = 0;
        for (auto [caption, box] : boxes) {
            // Three characters cap a margin at 999 mm. The cap also cuts longer texts that
            // loadSettings() puts in.
            box->setMaxLength(3);
            g->addWidget(new QLabel(QString::fromLatin1(caption)), r, 0);
            g->addWidget(box, r, 1);
            g->addWidget(new QLabel(QStringLiteral("mm")), r, 2);
            ++r;
        }
        g->addWidget(btnMarginApply, 0, 3, 4, 1);
    }
    connect(btnMarginApply, &QPushButton::clicked, this, [this] { btnMarginApply_Click(); });

    fraDirection = new QGroupBox(QStringLiteral("Paper Direction"), this);
    optLandscape = new QRadioButton(QStringLiteral("Landscape"));
    optPortrait = new QRadioButton(QStringLiteral("portrait"));
    optPortrait->setChecked(true);
    {
        auto* h = new QHBoxLayout(fraDirection);
        h->addWidget(optLandscape);
        h->addWidget(optPortrait);
    }
    // Connected to clicked and not to toggled, so that setting the direction from loadSettings()
    // does not lay out and save again.
    connect(optLandscape, &QRadioButton::clicked, this, [this] { optLandscape_Click(); });
    connect(optPortrait, &QRadioButton::clicked, this, [this] { optPortrait_Click(); });

    fraPrintPage = new QGroupBox(QStringLiteral("Print Page"), this);
    optAll = new QRadioButton(QStringLiteral("ALL"));
    optPart = new QRadioButton(QStringLiteral("Part"));
    optCurrent = new QRadioButton(QStringLiteral("현재 페이지"));
    // Hidden, so the user cannot pick it, but btnPrint_Click still honours it when code checks it.
    optCurrent->setVisible(false);
    optAll->setChecked(true);
    txtStartPage = new QLineEdit(QStringLiteral("1"));
    txtEndPage = new QLineEdit(QStringLiteral("1"));
    txtStartPage->setEnabled(false);
    txtEndPage->setEnabled(false);
    {
        auto* g = new QGridLayout(fraPrintPage);
        g->addWidget(optAll, 0, 0);
        g->addWidget(optCurrent, 0, 1, 1, 3);
        g->addWidget(optPart, 1, 0);
        g->addWidget(txtStartPage, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("~")), 1, 2);
        g->addWidget(txtEndPage, 1, 3);
    }
    // toggled fires when Part is switched on and when it is switched off, so this one function
    // both enables and disables the page boxes.
    auto partToggled = [this] {
        txtStartPage->setEnabled(optPart->isChecked());
        txtEndPage->setEnabled(optPart->isChecked());
    };
    connect(optPart, &QRadioButton::toggled, this, partToggled);

    txtHeader = new QLineEdit;
    txtFooter = new QLineEdit;
    btnHeaderApply = new QPushButton(QStringLiteral("Apply"));
    btnFooterApply = new QPushButton(QStringLiteral("Apply"));
    connect(btnHeaderApply, &QPushButton::clicked, this, [this] { btnHeaderApply_Click(); });
    connect(btnFooterApply, &QPushButton::clicked, this, [this] { btnFooterApply_Click(); });
    connect(txtHeader, &QLineEdit::returnPressed, this, [this] { btnHeaderApply_Click(); });
    connect(txtFooter, &QLineEdit::returnPressed, this, [this] { btnFooterApply_Click(); });

    lblCurPage = new QLabel(QStringLiteral("0"));
    lblTotPage = new QLabel(QStringLiteral("0"));
    btnPrint = new QPushButton(QStringLiteral("&Print"));
    btnClose = new QPushButton(QStringLiteral("&Close"));
    // In a QDialog an auto-default button is pressed by Enter. With this off, Enter in a text box
    // applies that box only and does not also print, close or apply something else.
    btnPrint->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    for (QPushButton* b : {btnMultiApply, btnMarginApply, btnHeaderApply, btnFooterApply})
        b->setAutoDefault(false);
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrint_Click(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });

    // Boxes that keep only digits, and the page boxes' limits.
    for (QLineEdit* box : {txtCol, txtRow, txtTop, txtBottom, txtLeft, txtRight})
        connect(box, &QLineEdit::textChanged, this, [this, box] { filterDigits(box); });
    // The limits correct the text while it is being typed, so the page boxes cannot stay empty:
    // clearing one puts back a number.
    connect(txtStartPage, &QLineEdit::textChanged, this, [this] { limitStartPage(); });
    connect(txtEndPage, &QLineEdit::textChanged, this, [this] { limitEndPage(); });

    auto* side = new QVBoxLayout;
    side->addWidget(cmbZoomMode);
    side->addWidget(fraMulti);
    side->addWidget(fraPercent);
    side->addWidget(fraMargin);
    side->addWidget(fraDirection);
    side->addWidget(fraPrintPage);
    auto textRow = [side](const char* caption, QLineEdit* box, QPushButton* apply) {
        side->addWidget(new QLabel(QString::fromLatin1(caption)));
        auto* h = new QHBoxLayout;
        h->addWidget(box, 1);
        h->addWidget(apply);
        side->addLayout(h);
    };
    textRow("Header", txtHeader, btnHeaderApply);
    textRow("Footer", txtFooter, btnFooterApply);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(QStringLiteral("Page")));
        h->addWidget(lblCurPage);
        h->addWidget(new QLabel(QStringLiteral("/")));
        h->addWidget(lblTotPage);
        h->addStretch(1);
        side->addLayout(h);
    }
    side->addStretch(1);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(btnPrint);
        h->addWidget(btnClose);
        side->addLayout(h);
    }
    // The side layout was built without a parent. setLayout() gives its widgets sideBox as their
    // parent, including the frames first created on the dialog.
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(250);
    side->setContentsMargins(0, 0, 0, 0);

    auto* main = new QHBoxLayout(this);
    main->addWidget(sideBox);
    main->addWidget(sprdPreview, 1);
}

void frmPL_PrintPreview::connectTyped(QComboBox* box, std::function<void()> apply)
{
    // A list choice and a typed text each apply once: the text last applied
    // is remembered, so Enter followed by leaving the box does not repeat it.
    auto applied = std::make_shared<QString>(box->currentText());
    auto run = [box, apply, applied](bool always) {
        if (!always && box->currentText() == *applied)
            return;
        *applied = box->currentText();
        apply();
    };
    // A choice from the list applies even when the text is unchanged. The signal comes from the
    // user's choice and not from setCurrentText(), so loading settings does not trigger it.
    connect(box, &QComboBox::activated, this, [run] { run(true); });
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [run] { run(false); });
}

// ---- settings ----------------------------------------------------------------

PrintPreviewLogic::Settings frmPL_PrintPreview::controls() const
{
    Settings s;
    // Text that names no mode gives -1, which becomes 0 here so that zoomCode can serve as a list
    // index. saveSettings() passes the unclamped code separately.
    s.zoomCode = std::max(0, zoomCodeOfText(cmbZoomMode->currentText()));
    s.cols = txtCol->text();
    s.rows = txtRow->text();
    s.percent = cmbPercent->currentText();
    s.top = txtTop->text();
    s.bottom = txtBottom->text();
    s.left = txtLeft->text();
    s.right = txtRight->text();
    s.header = txtHeader->text();
    s.footer = txtFooter->text();
    s.landscape = optLandscape->isChecked();
    return s;
}

void frmPL_PrintPreview::loadSettings()
{
    // The controls must exist by now, and options_ is not touched: the constructor runs the apply
    // methods afterwards.
    if (!GridFile::load(SprdConfigFile, settingsPath_)) {
        // Without the file the controls keep their design values; the first
        // save creates it.
        SprdConfigFile.setMaxRows(1);
        return;
    }
    // Starting from the current controls gives readJob() a zoom code to fall back on when the
    // saved one is out of range.
    Settings s = controls();
    if (!readJob(SprdConfigFile, key_.toStdString(), s))
        return;
    // The code works as an index because the list was filled from zoomTexts() in code order.
    cmbZoomMode->setCurrentIndex(s.zoomCode);
    // Setting the text fires textChanged, so saved counts and margins pass through filterDigits()
    // just like typed ones.
    txtCol->setText(s.cols);
    txtRow->setText(s.rows);
    cmbPercent->setCurrentText(s.percent);
    if (cmbPercent->currentText() != s.percent) {  // a percentage the list lacks
        cmbPercent->addItem(s.percent);
        cmbPercent->setCurrentText(s.percent);
    }
    txtTop->setText(s.top);
    txtBottom->setText(s.bottom);
    txtLeft->setText(s.left);
    txtRight->setText(s.right);
    txtHeader->setText(s.header);
    txtFooter->setText(s.footer);
    (s.landscape ? optLandscape : optPortrait)->setChecked(true);
}

void frmPL_PrintPreview::saveSettings()
{
    // Only this key's row is rewritten. Rows of other jobs that were loaded into the table go back
    // to the file with it.
    const Settings s = controls();
    // The raw code goes in beside s: for a typed text that is no mode it is -1, and writeJob()
    // then leaves the zoom cell alone instead of storing the clamped 0.
    writeJob(SprdConfigFile, key_.toStdString(), s, zoomCodeOfText(cmbZoomMode->currentText()));
    if (!GridFile::save(SprdConfigFile, settingsPath_, false))
        dialogs_.messageBox(saveErrorMessage(settingsPath_));
}

// ---- applying ----------------------------------------------------------------

void frmPL_PrintPreview::applyZoomMode()
{
    // The code is the text's position in zoomTexts(): 5 is "MULTIPLE PAGE" and 2 is "PERCENTAGE".
    // The boxes of the other modes are disabled.
    const int code = zoomCodeOfText(cmbZoomMode->currentText());
    const bool multi = code == 5, percent = code == 2;
    for (QWidget* w : {static_cast<QWidget*>(txtCol), static_cast<QWidget*>(txtRow),
                       static_cast<QWidget*>(lblCol), static_cast<QWidget*>(lblRow),
                       static_cast<QWidget*>(btnMultiApply)})
        w->setEnabled(multi);
    cmbPercent->setEnabled(percent);
    lblPercent->setEnabled(percent);
    // The text is no known mode. The page count and percentage boxes are now disabled, but the
    // preview keeps its last mode.
    if (code < 0)
        return;
    // Percentage and page counts are handed over before the mode that uses them, so the switch
    // below already finds the new values.
    if (percent)
        sprdPreview->setZoomPercent(int(roundHalfEven(readNumber(cmbPercent->currentText()))));
    if (multi) {
        sprdPreview->setPagesAcross(int(roundHalfEven(readNumber(txtCol->text()))));
        sprdPreview->setPagesDown(int(roundHalfEven(readNumber(txtRow->text()))));
    }
    sprdPreview->setZoomMode(code);
}

void frmPL_PrintPreview::applyPrintSetup()
{
    // Fills the options that do not depend on margins or direction. Header and footer are both
    // rebuilt from their boxes, and the header takes in the date line, so this has to run again
    // after either text changes.
    options_.abortMessage = QStringLiteral("Printing - Click Cancel to quit");
    options_.jobName = QStringLiteral("Print");
    options_.rangeType = 0;
    options_.printColHeaders = options_.printRowHeaders = options_.printGrid = true;
    options_.printBorder = options_.printColor = options_.printShadows = true;
    options_.printUseDataMax = false;
    options_.header = headerCodes(txtHeader->text(), QString::fromStdString(dateLine_));
    options_.footer = footerCodes(txtFooter->text());
}

void frmPL_PrintPreview::applyMargins()
{
    // The boxes hold millimetres and the options hold twips. Nothing is redrawn until showGrid()
    // runs.
    options_.marginTop = marginTwips(txtTop->text());
    options_.marginBottom = marginTwips(txtBottom->text());
    options_.marginLeft = marginTwips(txtLeft->text());
    options_.marginRight = marginTwips(txtRight->text());
}

void frmPL_PrintPreview::showGrid()
{
    // Changes to options_ and paper_ reach the preview only through this call, so it has to follow
    // them. The read-out comes second because a new layout can change the page count.
    sprdPreview->setJob(grid_, options_, paper_);
    updateReadOut();
}

void frmPL_PrintPreview::updateReadOut()
{
    lblCurPage->setText(QString::number(sprdPreview->currentPage()));
    lblTotPage->setText(QString::number(sprdPreview->pageCount()));
}

// ---- handlers ----------------------------------------------------------------

void frmPL_PrintPreview::cmbZoomMode_Click()
{
    // Apply, lay out, save: the layout must follow the new mode, or the read-out would show the
    // page count of the old one.
    applyZoomMode();
    showGrid();
    saveSettings();
}

void frmPL_PrintPreview::cmbPercent_Click()
{
    // Sets the percentage without setting the mode, since applyZoomMode() enables this box only
    // while "PERCENTAGE" is the mode.
    sprdPreview->setZoomPercent(int(roundHalfEven(readNumber(cmbPercent->currentText()))));
    showGrid();
    saveSettings();
}

void frmPL_PrintPreview::btnMultiApply_Click()
{
    // Both counts are taken together, so editing one box has no effect on the preview until Apply
    // is pressed.
    sprdPreview->setPagesAcross(int(roundHalfEven(readNumber(txtCol->text()))));
    sprdPreview->setPagesDown(int(roundHalfEven(readNumber(txtRow->text()))));
    showGrid();
    saveSettings();
}

void frmPL_PrintPreview::btnMarginApply_Click()
{
    applyMargins();
    showGrid();
    saveSettings();
}

void frmPL_PrintPreview::optLandscape_Click()
{
    // The option is set directly and the saved value comes from the radio button, so the two must
    // agree. A click has already checked the button when this runs.
    options_.orientation = 2;
    showGrid();
    saveSettings();
}

void frmPL_PrintPreview::optPortrait_Click()
{
    options_.orientation = 1;
    showGrid();
    saveSettings();
}

void frmPL_PrintPreview::btnHeaderApply_Click()
{
    saveSettings();
    // Without this rebuild the preview would go on showing the old header and footer codes.
    applyPrintSetup();
    showGrid();
}

void frmPL_PrintPreview::btnFooterApply_Click()
{
    // One pass covers both texts, so applying the footer also applies a header that was typed but
    // not yet applied.
    btnHeaderApply_Click();
}

void frmPL_PrintPreview::sprdPreview_PageChange(std::int64_t)
{
    // The page number passed in is not needed, because the read-out asks the preview for both page
    // and count.
    updateReadOut();
}

void frmPL_PrintPreview::btnPrint_Click()
{
    if (!grid_ || !printJobFactory_)
        return;
    // A copy, so the range chosen below stays out of options_ and the preview goes on showing the
    // whole job.
    GridPrintOptions opt = options_;
    if (optCurrent->isChecked()) {
        // rangeType is 2 for the current page, 3 for pageFrom to pageTo and 0 for all pages.
        opt.rangeType = 2;
        opt.currentPage = sprdPreview->currentPage();
    } else if (optPart->isChecked()) {
        opt.rangeType = 3;
        // The limits on the boxes keep these texts numeric. With "2" and "5" in them, pageFrom is
        // 2 and pageTo is 5.
        opt.pageFrom = txtStartPage->text().toLongLong();
        opt.pageTo = txtEndPage->text().toLongLong();
    } else {
        opt.rangeType = 0;
    }
    // A new job is made for this click and is destroyed when the handler returns, on the early
    // exits too.
    std::unique_ptr<PrintJob> job = printJobFactory_();
    if (!job)
        return;
    // A print that cannot start says why. One the user cancels says nothing
    // and hands nothing to the printer: the job is dropped unfinished.
    if (job->problem() != PrintJob::Problem::None) {
        dialogs_.messageBox(printProblemMessage(*job));
        return;
    }
    // Cancelling is reported apart from drawn, so that a cancelled print leaves silently while a
    // failed drawing goes on to handOver() and gets a message.
    bool cancelled = false;
    const bool drawn = printGridWithAbort(*job->device(), *grid_, opt, this, &cancelled);
    if (cancelled)
        return;
    // An empty string means that the job was finished. Otherwise the text says why it was not.
    if (const QString failed = handOver(*job, drawn); !failed.isEmpty())
        dialogs_.messageBox(failed);
}

void frmPL_PrintPreview::btnClose_Click()
{
    close();
}

void frmPL_PrintPreview::closeEvent(QCloseEvent* event)
{
    // dateLine_ refers to the caller's string, so this empties it there and the date does not
    // carry over to the next preview.
    dateLine_.clear();
    QDialog::closeEvent(event);
}

void frmPL_PrintPreview::done(int r)
{
    // Escape and reject() end a dialog through done(), so the date line is emptied on this way out
    // too. Clearing it a second time changes nothing.
    dateLine_.clear();
    QDialog::done(r);
}

// ---- box rules ---------------------------------------------------------------

void frmPL_PrintPreview::filterDigits(QLineEdit* box)
{
    // For example "1a2" becomes "12". Setting the text fires textChanged and re-enters this
    // method, but the text then equals its digits and the chain stops. Without the comparison it
    // would write the same text again for no gain.
    const QString digits = keepDigits(box->text());
    if (digits != box->text())
        box->setText(digits);
}

void frmPL_PrintPreview::limitStartPage()
{
    // The upper limit is the page count of the current layout, and it is checked only when the
    // text changes. The comparison keeps the cursor in place when nothing needs correcting.
    const QString t = limitPageBox(txtStartPage->text(), sprdPreview->pageCount());
    if (t != txtStartPage->text())
        txtStartPage->setText(t);
}

void frmPL_PrintPreview::limitEndPage()
{
    // The end page is also held at or above the start page. With start at "4", an end of "2"
    // becomes "4".
    const QString t = limitEndPageBox(txtEndPage->text(), txtStartPage->text(), sprdPreview->pageCount());
    if (t != txtEndPage->text())
        txtEndPage->setText(t);
}

}  // namespace zq
