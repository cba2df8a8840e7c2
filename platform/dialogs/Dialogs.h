// Message boxes and the file, colour and folder choosers of every window, behind
// one interface: the programs show Qt dialogs (QtDialogs), tests answer them
// from a script (ScriptedDialogs) and check what was asked.
#pragma once

#include <cstdint>
#include <optional>

#include <QColor>
#include <QString>

namespace zq {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Message with an OK button only, titled with the application's title.
    virtual void messageBox(const QString& text) = 0;
    // Question with Yes and No, titled "Confirm"; true for Yes.
    virtual bool confirm(const QString& text) = 0;

    // File choosers. `filter` may be written as "Text(*.ZQP)|*.ZQP|All|*.*"
    // (pairs of description and patterns, patterns separated by ";") or as a
    // Qt filter "Text (*.ZQP);;All (*)". `initial` presets the folder or the
    // file name. Nothing when the user cancels.
    virtual std::optional<QString> openFile(const QString& title, const QString& filter,
                                            const QString& initial) = 0;
    virtual std::optional<QString> saveFile(const QString& title, const QString& filter,
                                            const QString& initial) = 0;
    // A save chooser that never asks itself about replacing an existing file,
    // for callers that ask their own question (or, by design, none).
    virtual std::optional<QString> saveFileNoConfirm(const QString& title, const QString& filter,
                                                     const QString& initial) {
        return saveFile(title, filter, initial);
    }

    // Colour chooser preset to `initial`; colours are 0x00BBGGRR integers.
    // Nothing when the user cancels.
    virtual std::optional<std::uint32_t> chooseColor(std::uint32_t initial) = 0;

    // Folder chooser starting at `initial` (empty: the user's home folder).
    // Nothing when the user cancels.
    virtual std::optional<QString> chooseFolder(const QString& initial,
                                                const QString& title = QString()) = 0;
};

// The title of message boxes: the application's display name (its name when
// no display name is set).
QString applicationTitle();

// The title of Yes/No questions.
inline const char* const kConfirmTitle = "Confirm";

// 0x00BBGGRR <-> QColor.
QColor colorFromBgr(std::uint32_t bgr);
std::uint32_t bgrFromColor(const QColor& color);

// A filter in either form above, as Qt's file dialogs take it.
QString qtFileFilter(const QString& filter);

}  // namespace zq
