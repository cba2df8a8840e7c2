// "Data List": the displayed samples ("Selected Range") or all loaded samples
// ("All Data", the rows of the selected range highlighted) in a list that
// scrolls through ten million rows at once, and "&Print" through the print
// preview.
#pragma once

#include <functional>

#include <QDialog>

#include "DataListModel.h"
#include "PrintJob.h"
#include "mdlZQ540_Plotta.h"

class QPushButton;
class QRadioButton;
class QTableView;

namespace zq {

class Dialogs;
class frmPL_PrintPreview;

class frmPL_DataList : public QDialog {
    Q_OBJECT
public:
    frmPL_DataList(mdlZQ540_Plotta& m, Dialogs& dialogs, QWidget* parent = nullptr);
    ~frmPL_DataList() override;

    // Shows the print preview; by default modally. Tests look at it instead.
    using PreviewRunner = std::function<void(frmPL_PrintPreview&)>;
    void setPreviewRunner(PreviewRunner run) { runPreview_ = std::move(run); }
    // The job the preview prints into (default: the system's default printer).
    void setPrintJobFactory(PrintJobFactory make) { printJobFactory_ = std::move(make); }
    // Today as YYYY-MM-DD (tests fix it).
    void setToday(std::function<QString()> today) { today_ = std::move(today); }

    void optSelect_Click();
    void optAll_Click();
    void btnPrint_Click();
    void btnClose_Click();

    DataListModel* model() const { return model_; }

    QRadioButton* optSelect;
    QRadioButton* optAll;
    QTableView* sprdList;
    QPushButton* btnPrint;
    QPushButton* btnClose;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    mdlZQ540_Plotta& m_;
    Dialogs& dialogs_;
    DataListModel* model_;
    PreviewRunner runPreview_;
    PrintJobFactory printJobFactory_;
    std::function<QString()> today_;
};

}  // namespace zq
