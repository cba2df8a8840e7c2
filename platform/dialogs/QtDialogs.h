// The real dialogs: QMessageBox, QFileDialog, QColorDialog.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Dialogs.h"

namespace zq {

class QtDialogs : public Dialogs {
public:
    // Dialogs are owned by `parent`, or by the active window when it is null.
    explicit QtDialogs(QWidget* parent = nullptr);

    void messageBox(const QString& text) override;
    bool confirm(const QString& text) override;
    std::optional<QString> openFile(const QString& title, const QString& filter,
                                    const QString& initial) override;
    std::optional<QString> saveFile(const QString& title, const QString& filter,
                                    const QString& initial) override;
    std::optional<QString> saveFileNoConfirm(const QString& title, const QString& filter,
                                             const QString& initial) override;
    std::optional<std::uint32_t> chooseColor(std::uint32_t initial) override;
    std::optional<QString> chooseFolder(const QString& initial,
                                        const QString& title = QString()) override;

private:
    QWidget* owner() const;
    QPointer<QWidget> parent_;
};

}  // namespace zq
