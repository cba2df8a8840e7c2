/*
 * Answers dialog calls from a queue and records them. A question first stores its Call and then
 * has take() fetch the answer, so a question without an answer is recorded too. The kinds share
 * one queue, so a test must queue answers in the order in which the questions will come;
 * messageBox() only records and uses up no answer.
 */
#include "ScriptedDialogs.h"

namespace zq {

void ScriptedDialogs::answerConfirm(bool yes) {
    answers_.push_back(Answer{Kind::Confirm, yes, std::nullopt, std::nullopt});
}
void ScriptedDialogs::answerOpenFile(std::optional<QString> path) {
    // An empty optional scripts a cancel; being a real answer, it is not counted as unanswered.
    answers_.push_back(Answer{Kind::OpenFile, false, std::move(path), std::nullopt});
}
void ScriptedDialogs::answerSaveFile(std::optional<QString> path) {
    answers_.push_back(Answer{Kind::SaveFile, false, std::move(path), std::nullopt});
}
void ScriptedDialogs::answerColor(std::optional<std::uint32_t> bgr) {
    answers_.push_back(Answer{Kind::Color, false, std::nullopt, bgr});
}
void ScriptedDialogs::answerFolder(std::optional<QString> folder) {
    answers_.push_back(Answer{Kind::Folder, false, std::move(folder), std::nullopt});
}

std::vector<ScriptedDialogs::Call> ScriptedDialogs::calls(Kind kind) const {
    std::vector<Call> out;
    for (const auto& c : calls_) {
        if (c.kind == kind) out.push_back(c);
    }
    return out;
}

std::vector<QString> ScriptedDialogs::messages() const {
    std::vector<QString> out;
    for (const auto& c : calls_) {
        if (c.kind == Kind::Message) out.push_back(c.text);
    }
    return out;
}

void ScriptedDialogs::clear() {
    answers_.clear();
    calls_.clear();
    unanswered_ = 0;
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::take(Kind kind) {
    // An answer of another kind stays at the front. With OpenFile and then Confirm queued,
    // confirm() returns No, unanswered() becomes 1 and pending() stays 2, until openFile() takes
    // the first.
    if (answers_.empty() || answers_.front().kind != kind) {
        ++unanswered_;
        return std::nullopt;
    }
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

void ScriptedDialogs::messageBox(const QString& text) {
    calls_.push_back(Call{Kind::Message, text, applicationTitle(), {}, {}, 0});
}

bool ScriptedDialogs::confirm(const QString& text) {
    calls_.push_back(Call{Kind::Confirm, text, QString::fromLatin1(kConfirmTitle), {}, {}, 0});
    const auto a = take(Kind::Confirm);
    // A missing answer reads as No.
    return a && a->yes;
}

std::optional<QString> ScriptedDialogs::openFile(const QString& title, const QString& filter,
                                                 const QString& initial) {
    calls_.push_back(Call{Kind::OpenFile, {}, title, filter, initial, 0});
    const auto a = take(Kind::OpenFile);
    // A scripted cancel and a missing answer look the same to the caller; unanswered() tells them
    // apart.
    return a ? a->path : std::nullopt;
}

// saveFileNoConfirm() is not overridden, so it arrives here as well: it is recorded as SaveFile
// and takes a SaveFile answer.
std::optional<QString> ScriptedDialogs::saveFile(const QString& title, const QString& filter,
                                                 const QString& initial) {
    calls_.push_back(Call{Kind::SaveFile, {}, title, filter, initial, 0});
    const auto a = take(Kind::SaveFile);
    return a ? a->path : std::nullopt;
}

std::optional<std::uint32_t> ScriptedDialogs::chooseColor(std::uint32_t initial) {
    // The chooser has neither text nor title, so the preset colour is the one detail recorded.
    calls_.push_back(Call{Kind::Color, {}, {}, {}, {}, initial});
    const auto a = take(Kind::Color);
    return a ? a->color : std::nullopt;
}

std::optional<QString> ScriptedDialogs::chooseFolder(const QString& initial, const QString& title) {
    calls_.push_back(Call{Kind::Folder, {}, title, {}, initial, 0});
    const auto a = take(Kind::Folder);
    return a ? a->path : std::nullopt;
}

}  // namespace zq
