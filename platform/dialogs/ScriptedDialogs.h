// Dialogs for tests: answers come from a queue that the test fills, and every
// call is recorded (kind, text, title, ...) so that the test can check what the
// user would have been asked. An unexpected question (empty queue, or an answer
// queued for another kind) is answered No / Cancel and counted in unanswered().
#pragma once

#include <deque>
#include <vector>

#include "Dialogs.h"

namespace zq {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Confirm, OpenFile, SaveFile, Color, Folder };

    struct Call {
        Kind kind;
        QString text;     // message or question text
        QString title;    // the title the dialog would carry
        QString filter;   // file choosers
        QString initial;  // file and folder choosers
        std::uint32_t initialColor = 0;
    };

    // Answers, taken in order by the questions of their kind.
    void answerConfirm(bool yes);
    void answerOpenFile(std::optional<QString> path);
    void answerSaveFile(std::optional<QString> path);
    void answerColor(std::optional<std::uint32_t> bgr);
    void answerFolder(std::optional<QString> folder);

    const std::vector<Call>& calls() const { return calls_; }
    // Calls of one kind, in order.
    std::vector<Call> calls(Kind kind) const;
    // Texts of every message box shown, in order.
    std::vector<QString> messages() const;
    int unanswered() const { return unanswered_; }
    // Answers still queued.
    std::size_t pending() const { return answers_.size(); }
    void clear();

    void messageBox(const QString& text) override;
    bool confirm(const QString& text) override;
    std::optional<QString> openFile(const QString& title, const QString& filter,
                                    const QString& initial) override;
    std::optional<QString> saveFile(const QString& title, const QString& filter,
                                    const QString& initial) override;
    std::optional<std::uint32_t> chooseColor(std::uint32_t initial) override;
    std::optional<QString> chooseFolder(const QString& initial,
                                        const QString& title = QString()) override;

private:
    struct Answer {
        Kind kind;
        bool yes = false;
        std::optional<QString> path;
        std::optional<std::uint32_t> color;
    };
    // The next answer when it is for `kind`; otherwise nothing (counted).
    std::optional<Answer> take(Kind kind);

    std::deque<Answer> answers_;
    std::vector<Call> calls_;
    int unanswered_ = 0;
};

}  // namespace zq
