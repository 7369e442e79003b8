#pragma once
// The progress window that a long operation shows while it works on the window thread: a line
// of text, a bar filling from 0 to 100 percent, and the stop button "终止". On each step the
// window advances the bar and looks at the input that has arrived (on every move of the bar and
// every few milliseconds between): Enter or a left click on the stop button sets the stop
// request; all other input to any window of the program is dropped, so nothing else can be
// clicked while the loop runs.
//
//   auto step = ui::NewForm<TSTEP>();
//   step->StartProgress(Gb("正在读取数据库及排序"), records, true);
//   for (...) { if (step->StopRequested()) break; work(); step->StepProgress(); }
//
// As a Progress, the same window serves engine code that reports through that interface.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "core/progress/Progress.h"
#include "platform/ui/TForm.h"

class QLabel;
class QPushButton;

namespace qv {

class TpsiProgressBar;

class TSTEP : public ui::TForm, public Progress {
public:
    explicit TSTEP(QWidget* parent = nullptr);
    ~TSTEP() override;

    // Clears the stop request, shows `gbText` above an empty bar for `total` steps, shows or
    // hides the stop button, and shows the window (modeless) painted.
    void StartProgress(std::string_view gbText, int total, bool showStop);
    // The line of text above the bar, changed while the bar goes on.
    void SetProgressText(std::string_view gbText);
    std::string ProgressText() const;
    // Counts one step (`n` steps) and looks for a stop request.
    void StepProgress();
    void AdvanceProgress(int n);
    // Set by a stop request, cleared by the next start.
    bool StopRequested() const { return stopRequest_ != 0; }

    int StepsPerUnit() const { return stepsPerUnit_; }
    int StepCounter() const { return stepCounter_; }

    void Start(std::string_view gbText, int total, bool canStop) override;
    bool Step(int steps = 1) override;
    void End() override;

private:
    QLabel* Label1;
    TpsiProgressBar* PBar;
    QPushButton* Exit;

    class InputGate;
    friend class InputGate;
    // Runs the pending events through the gate: the stop button's Enter and left click set the
    // stop request, other input is dropped, everything else (painting) goes on.
    void PollStop(bool barMoved);

    static constexpr std::chrono::milliseconds kPollInterval{10};

    std::unique_ptr<InputGate> gate_;
    int stopRequest_ = 0;
    bool stopShown_ = true;
    int total_ = 0;
    int stepsPerUnit_ = 1;
    int stepCounter_ = 0;
    std::chrono::steady_clock::time_point lastPoll_;
};

}  // namespace qv
