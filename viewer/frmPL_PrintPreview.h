// "Print Preview": the pages of the print job's grid with the zoom modes,
// margins, paper direction, page range, header and footer, kept per job key
// in PrintPreView.CFG in the program folder.
#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

#include "CellTable.h"
#include "GridPrint.h"
#include "PrintJob.h"
#include "frmPL_PrintPreviewLogic.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq {

class Dialogs;
class GridPreview;

class frmPL_PrintPreview : public QDialog {
    Q_OBJECT
public:
    // The print job: the grid to preview and print, its key (the caption of
    // the window that asked) and the print date line, which closing empties.
    // `settingsPath` is PrintPreView.CFG in the program folder.
    frmPL_PrintPreview(const GridPrintSource* printGrid, const QString& printKey,
                       std::string& printDateLine, Dialogs& dialogs, const std::string& settingsPath,
                       QWidget* parent = nullptr);
    ~frmPL_PrintPreview() override;

    // The job "&Print" prints into; by default the system's default printer.
    void setPrintJobFactory(PrintJobFactory factory);
    // The paper the preview lays pages out on (the default printer's).
    void setPaper(const QPageSize& paper);

    // Control handlers.
    void cmbZoomMode_Click();
    void cmbPercent_Click();
    void btnMultiApply_Click();
    void btnMarginApply_Click();
    void optLandscape_Click();
    void optPortrait_Click();
    void btnHeaderApply_Click();
    void btnFooterApply_Click();
    void sprdPreview_PageChange(std::int64_t page);
    void btnPrint_Click();
    void btnClose_Click();

    // The grid's print options as the preview holds them.
    const GridPrintOptions& printOptions() const { return options_; }
    const CellTable& configTable() const { return SprdConfigFile; }

    CellTable SprdConfigFile;
    GridPreview* sprdPreview;
    QComboBox* cmbZoomMode;
    QGroupBox* fraMulti;
    QLabel* lblCol;
    QLabel* lblRow;
    QLineEdit* txtCol;
    QLineEdit* txtRow;
    QPushButton* btnMultiApply;
    QGroupBox* fraPercent;
    QComboBox* cmbPercent;
    QLabel* lblPercent;
    QGroupBox* fraMargin;
    QLineEdit* txtTop;
    QLineEdit* txtBottom;
    QLineEdit* txtLeft;
    QLineEdit* txtRight;
    QPushButton* btnMarginApply;
    QGroupBox* fraDirection;
    QRadioButton* optLandscape;
    QRadioButton* optPortrait;
    QGroupBox* fraPrintPage;
    QRadioButton* optAll;
    QRadioButton* optPart;
    QRadioButton* optCurrent;
    QLineEdit* txtStartPage;
    QLineEdit* txtEndPage;
    QLineEdit* txtHeader;
    QPushButton* btnHeaderApply;
    QLineEdit* txtFooter;
    QPushButton* btnFooterApply;
    QLabel* lblCurPage;
    QLabel* lblTotPage;
    QPushButton* btnPrint;
    QPushButton* btnClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int r) override;

private:
    void buildUi();
    void loadSettings();
    void saveSettings();
    void applyZoomMode();
    void applyPrintSetup();
    void applyMargins();
    void showGrid();
    void updateReadOut();
    PrintPreviewLogic::Settings controls() const;
    void filterDigits(QLineEdit* box);
    // Runs `apply` when the user chooses from the list or commits typed text.
    void connectTyped(QComboBox* box, std::function<void()> apply);
    void limitStartPage();
    void limitEndPage();

    const GridPrintSource* grid_;
    QString key_;
    std::string& dateLine_;
    Dialogs& dialogs_;
    std::string settingsPath_;
    QPageSize paper_;
    GridPrintOptions options_;
    PrintJobFactory printJobFactory_;
    bool closed_ = false;
};

}  // namespace zq
