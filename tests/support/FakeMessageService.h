#pragma once
// A message and dialog service that records what was shown and answers from a script.

#include "platform/MessageService.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::testing {

class FakeMessageService final : public platform::MessageService {
  public:
    struct Shown {
        std::string text;
        std::string caption;
    };

    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages.push_back({text, caption});
    }
    bool Confirm(const std::string& text, const std::string& caption) override {
        confirmations.push_back({text, caption});
        if (confirmAnswers.empty()) return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    platform::Answer AskYesNoCancel(const std::string& text, const std::string& caption) override {
        questions.push_back({text, caption});
        if (questionAnswers.empty()) return platform::Answer::No;
        const platform::Answer answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    std::optional<std::string>
    GetOpenFileName(const platform::FileDialogOptions& options) override {
        openDialogs.push_back(options);
        return Next();
    }
    std::optional<std::string>
    GetSaveFileName(const platform::FileDialogOptions& options) override {
        saveDialogs.push_back(options);
        return Next();
    }

    std::vector<Shown> messages;
    std::vector<Shown> confirmations;
    std::vector<Shown> questions; ///< Yes/No/Cancel questions
    std::vector<platform::FileDialogOptions> openDialogs;
    std::vector<platform::FileDialogOptions> saveDialogs;
    std::deque<bool> confirmAnswers;                    ///< Yes/No answers, in order; No when empty
    std::deque<platform::Answer> questionAnswers;       ///< Yes/No/Cancel answers; No when empty
    std::deque<std::optional<std::string>> fileAnswers; ///< chosen paths; cancel when empty
    std::function<void()> onFileDialog; ///< what a real dialog would do meanwhile, if set

  private:
    std::optional<std::string> Next() {
        if (onFileDialog) onFileDialog();
        if (fileAnswers.empty()) return std::nullopt;
        auto answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
};

} // namespace kestrin::testing
