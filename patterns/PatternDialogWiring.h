// Connects the segment data dialog and the pattern copy and delete dialog to
// the pattern editor: the editor's segment grid click and its "Pattern
// Management" button open them, and the main window's menu opens the copy
// and delete dialog whether the editor is open or not.
#pragma once

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace zq {

class Clock;
class Dialogs;
class PatternForms;
class PatternEditorAccess;
class mdlZQ540;

class PatternDialogWiring {
public:
    // `showModal` shows a dialog modally (the main window's ShowModal).
    PatternDialogWiring(PatternForms& forms, mdlZQ540& m, Clock& clock, Dialogs& dialogs,
                        std::function<int(QDialog&)> showModal);
    ~PatternDialogWiring();
    PatternDialogWiring(const PatternDialogWiring&) = delete;
    PatternDialogWiring& operator=(const PatternDialogWiring&) = delete;

    // The segment dialog for segment n of the pattern the editor shows.
    void ShowSegment(int segment, QWidget* parent);
    // The copy and delete dialog; its copy or delete creates the editor
    // hidden when it is not open.
    void ShowCopyDelete(QWidget* parent);

private:
    mdlZQ540& m_;
    Clock& clock_;
    Dialogs& dialogs_;
    std::function<int(QDialog&)> showModal_;
    std::unique_ptr<PatternEditorAccess> editor_;
};

}  // namespace zq
