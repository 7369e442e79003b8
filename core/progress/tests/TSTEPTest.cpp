#include "core/progress/TSTEP.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/small/TpsiProgressBar.h"
#include "core/progress/FirstStepHook.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using ui::NewForm;

// The window's controls, found by name as a script finds them.
QPushButton& Stop(TSTEP& step) { return test::Find<QPushButton>(step, "Exit"); }
TpsiProgressBar& Bar(TSTEP& step) { return test::Find<TpsiProgressBar>(step, "PBar"); }
QLabel& Label(TSTEP& step) { return test::Find<QLabel>(step, "Label1"); }

TEST(TSTEPTest, TheWindowShowsItsTextsWholeAndItsControlsApart) {
    auto step = NewForm<TSTEP>();
    step->show();
    EXPECT_EQ(step->Caption(), Gb("请等待"));
    EXPECT_EQ(test::Text(*step, "Label1"), Gb("正在读取数据库及排序"));
    EXPECT_EQ(test::Text(*step, "Exit"), Gb("终止"));
    const QRect client = step->rect();
    const QRect label = Label(*step).geometry();
    const QRect bar = Bar(*step).geometry();
    const QRect stop = Stop(*step).geometry();
    for (const QRect& r : {label, bar, stop}) EXPECT_TRUE(client.contains(r)) << r.x() << "," << r.y();
    EXPECT_FALSE(bar.intersects(stop));
    EXPECT_FALSE(bar.intersects(label));
    // The label's text fits before the stop button.
    EXPECT_LE(label.x() + Label(*step).sizeHint().width(), stop.x());
    // No close box: the stop button is the way out.
    EXPECT_FALSE(step->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST(TSTEPTest, StepsMoveTheBarByUnitsOfTheTotal) {
    struct Case {
        int total;
        int steps;
        int perUnit;
        int todo;
        int done;
        int counter;
    };
    const Case cases[] = {
        {250, 3, 3, 84, 1, 0},      // the bar moves on every third step
        {250, 5, 3, 84, 1, 2},
        {250, 250, 3, 84, 83, 1},
        {100, 7, 1, 100, 7, 0},     // a hundred or fewer: one unit per step
        {40, 40, 1, 40, 40, 0},
        {101, 4, 2, 51, 2, 0},
        {10000, 250, 100, 100, 2, 50},
        {1, 1, 1, 1, 1, 0},
        {0, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "total " << c.total << " steps " << c.steps);
        auto step = NewForm<TSTEP>();
        step->StartProgress(Gb("正在排序"), c.total, true);
        EXPECT_EQ(step->StepsPerUnit(), c.perUnit);
        EXPECT_EQ(Bar(*step).NumTodo(), c.todo);
        for (int i = 0; i < c.steps; ++i) step->StepProgress();
        EXPECT_EQ(Bar(*step).NumDone(), c.done);
        EXPECT_EQ(step->StepCounter(), c.counter);
    }
}

TEST(TSTEPTest, AdvanceCountsManyStepsAndKeepsTheRemainder) {
    auto step = NewForm<TSTEP>();
    step->StartProgress(Gb("正在发送"), 250, false);
    step->AdvanceProgress(7);
    EXPECT_EQ(Bar(*step).NumDone(), 2);
    EXPECT_EQ(step->StepCounter(), 1);
    step->AdvanceProgress(2);
    EXPECT_EQ(Bar(*step).NumDone(), 3);
    EXPECT_EQ(step->StepCounter(), 0);
    step->AdvanceProgress(1000);
    EXPECT_EQ(Bar(*step).NumDone(), 100);  // the bar keeps within 100
    EXPECT_EQ(Bar(*step).Progress(), 100);
}

// A loop as the callers write it; `atStep` runs before the step it names is reported.
int RunLoop(TSTEP& step, int total, int stopAt, const std::function<void(TSTEP&)>& atStep) {
    int done = 0;
    for (int i = 0; i < total; ++i) {
        if (step.StopRequested()) break;
        if (i == stopAt) atStep(step);
        ++done;
        step.StepProgress();
    }
    return done;
}

TEST(TSTEPTest, EnterOrAClickOnTheStopButtonStopsTheLoop) {
    const std::function<void(TSTEP&)> requests[] = {
        [](TSTEP& s) { test::PostClick(Stop(s)); },
        [](TSTEP& s) { test::PostKey(Stop(s), Qt::Key_Return); },
        [](TSTEP& s) { test::PostKey(Stop(s), Qt::Key_Enter, Qt::KeypadModifier); },
    };
    for (std::size_t r = 0; r < std::size(requests); ++r) {
        SCOPED_TRACE(r);
        auto step = NewForm<TSTEP>();
        // A bar unit per step: the request is seen at the step it arrived in, and the loop
        // stops before its next step.
        step->StartProgress(Gb("正在读取数据库及排序"), 100, true);
        EXPECT_EQ(RunLoop(*step, 100, 20, requests[r]), 21);
        EXPECT_TRUE(step->StopRequested());
        // Five steps a unit: seen by the end of the unit at the latest.
        step->StartProgress(Gb("正在读取数据库及排序"), 500, true);
        EXPECT_FALSE(step->StopRequested());
        const int done = RunLoop(*step, 500, 120, requests[r]);
        EXPECT_GE(done, 121);
        EXPECT_LE(done, 125);
        EXPECT_TRUE(step->StopRequested());
    }
}

// A look for a stop without a step (Step(0), as a sort makes between its steps) sees Enter or a
// click on the stop button at once, whatever the bar does.
TEST(TSTEPTest, ALookWithoutAStepSeesTheStopButton) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey);
        auto step = NewForm<TSTEP>();
        step->StartProgress(Gb("正在读取数据库及排序"), 1000, true);
        int looks = 0;
        for (; looks < 1000; ++looks) {
            if (!step->Step(0)) break;
            if (looks == 10) byKey ? test::PostKey(Stop(*step), Qt::Key_Return) : test::PostClick(Stop(*step));
        }
        EXPECT_EQ(looks, 11);
        EXPECT_EQ(step->StepCounter(), 0) << "looking counts no step";
    }
}

TEST(TSTEPTest, OtherInputToTheStopButtonDoesNotStop) {
    auto step = NewForm<TSTEP>();
    step->StartProgress(Gb("正在读取"), 100, true);
    EXPECT_EQ(RunLoop(*step, 100, 10,
                      [](TSTEP& s) {
                          test::PostKey(Stop(s), Qt::Key_Space);
                          test::PostKey(Stop(s), Qt::Key_Escape);
                      }),
              100);
    EXPECT_FALSE(step->StopRequested());
}

TEST(TSTEPTest, WithTheStopButtonHiddenNoClickStops) {
    auto step = NewForm<TSTEP>();
    step->StartProgress(Gb("正在发送"), 50, false);
    EXPECT_FALSE(Stop(*step).isVisible());
    EXPECT_EQ(RunLoop(*step, 50, 5, [](TSTEP& s) { test::PostClick(Stop(s)); }), 50);
    EXPECT_FALSE(step->StopRequested());
}

TEST(TSTEPTest, NothingElseOfTheProgramTakesInputWhileTheLoopRuns) {
    QWidget other;
    auto* button = new QPushButton("other", &other);
    auto* edit = new QLineEdit(&other);
    edit->move(0, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    other.show();

    auto step = NewForm<TSTEP>();
    step->StartProgress(Gb("正在读取"), 100, true);
    RunLoop(*step, 100, 3, [&](TSTEP&) {
        test::PostClick(*button);
        test::PostKey(*edit, Qt::Key_A);
    });
    step->End();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(step->StopRequested());
    // Once the operation is over the program takes input again.
    test::SendClick(*button);
    EXPECT_EQ(clicks, 1);
}

// The form that started the operation (modal, as command dialogs are) takes no input during it.
class TCommandForm : public ui::TForm {
public:
    TCommandForm() {
        auto* ok = new QPushButton("OK", this);
        ok->setObjectName("OK");
        SetButtonResult(ok, ui::mrOk);
    }
};

QV_REGISTER_FORM(TCommandForm)

TEST(TSTEPTest, TheModalFormRunningTheOperationIsShutWhileABoxItOpensIsNot) {
    test::ScriptedDialogs dialogs;
    dialogs.AnswerKey(Qt::Key_Escape);
    int boxResult = ui::mrNone;
    int doneInLoop = 0;
    dialogs.OnForm("TCommandForm", [&](ui::TForm& form) {
        auto step = NewForm<TSTEP>();
        step->StartProgress(Gb("正在审核"), 50, true);
        doneInLoop = RunLoop(*step, 50, 5, [&](TSTEP&) {
            test::PostClick(test::Find<QPushButton>(form, "OK"));
            // A report queued meanwhile that puts up a message box.
            QMetaObject::invokeMethod(
                qApp,
                [&] { boxResult = ui::MessageBox(Gb("线路已断开"), Gb("提示"), ui::MessageButtons::OkCancel,
                                                 ui::MessageIcon::Warning); },
                Qt::QueuedConnection);
        });
        step->End();
        EXPECT_TRUE(form.isVisible());  // the click on OK during the loop was dropped
        test::Click(form, "OK");
    });
    TCommandForm form;
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_EQ(doneInLoop, 50);
    EXPECT_EQ(boxResult, ui::mrCancel);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
}

TEST(TSTEPTest, ClickArrivingOutsideTheStepsAlsoStops) {
    auto step = NewForm<TSTEP>();
    step->StartProgress(Gb("正在读取"), 100, true);
    test::SendClick(Stop(*step));
    EXPECT_TRUE(step->StopRequested());
}

TEST(TSTEPTest, AsAProgressStepReportsTheStop) {
    auto step = NewForm<TSTEP>();
    Progress& progress = *step;
    progress.Start(Gb("正在提取代码库"), 250, true);
    EXPECT_TRUE(step->isVisible());
    EXPECT_TRUE(progress.Step());
    EXPECT_TRUE(progress.Step(7));
    EXPECT_EQ(Bar(*step).NumDone(), 2);
    EXPECT_EQ(step->StepCounter(), 2);
    test::PostClick(Stop(*step));
    EXPECT_FALSE(progress.Step());  // the bar moves on this step, so the click is seen now
    progress.End();
    EXPECT_FALSE(step->isVisible());
}

// Dark pixels of `image` inside `r`.
int DarkPixels(const QImage& image, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) n += qGray(image.pixel(x, y)) < 96;
    }
    return n;
}

QImage RenderText(const QString& text, const QFont& font) {
    QImage image(QFontMetrics(font).horizontalAdvance(text) + 4, QFontMetrics(font).height() + 4,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(2, 2 + QFontMetrics(font).ascent(), text);
    return image;
}

TEST(TSTEPTest, ChineseCaptionsAreDrawnAsGlyphsNotBoxes) {
    auto step = NewForm<TSTEP>();
    step->StartProgress(Gb("正在读取数据库及排序"), 250, true);
    for (int i = 0; i < 125; ++i) step->StepProgress();
    const QImage image = step->grab().toImage();
    const QString png = QDir::current().filePath("TSTEP.png");
    ASSERT_TRUE(image.save(png)) << png.toStdString();

    // Each text is drawn: plenty of dark pixels where it stands.
    const QRect label = Label(*step).geometry();
    EXPECT_GT(DarkPixels(image, label), 150);
    EXPECT_GT(DarkPixels(image, Stop(*step).geometry().adjusted(4, 4, -4, -4)), 30);

    // And drawn as glyphs: a missing glyph renders as the same box (or nothing) for every
    // character, so distinct characters must render distinctly, in the fonts the window uses.
    struct Text {
        QString text;
        QFont font;
    };
    const Text texts[] = {
        {Label(*step).text(), Label(*step).font()},
        {Stop(*step).text(), Stop(*step).font()},
        {step->windowTitle(), QApplication::font()},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text.toStdString());
        const QRawFont raw = QRawFont::fromFont(t.font);
        std::set<QByteArray> renderings;
        for (QChar c : t.text) {
            EXPECT_TRUE(raw.supportsCharacter(c));
            const QImage glyph = RenderText(QString(c), t.font);
            EXPECT_GT(DarkPixels(glyph, glyph.rect()), 8);
            renderings.insert(QByteArray(reinterpret_cast<const char*>(glyph.constBits()), glyph.sizeInBytes()));
        }
        EXPECT_EQ(renderings.size(), static_cast<std::size_t>(QSet<QChar>(t.text.begin(), t.text.end()).size()));
    }
    EXPECT_EQ(step->windowTitle(), QString::fromUtf8("请等待"));
}

// A test's first-step hook comes once a start, at its first step whichever way it counts (one
// step, several, none: a look for a stop only), and a hook that lets go of itself runs whole.
TEST(TSTEPTest, TheFirstStepHookComesAtTheFirstStepOfEachStart) {
    auto step = NewForm<TSTEP>();
    std::vector<std::string> calls;
    SetFirstStepHook([&calls, &step] { calls.push_back(step->ProgressText()); });
    step->Start("a", 10, false);
    (void)step->Step(0);
    EXPECT_TRUE(calls.empty());
    (void)step->Step();
    (void)step->Step(3);
    step->Start("b", 10, false);
    (void)step->Step(3);
    (void)step->Step();
    step->End();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

    std::string seen;
    const std::string kept = "kept by the hook";
    SetFirstStepHook([&seen, kept] {
        SetFirstStepHook({});
        seen = kept;  // its capture, after it let go of itself
    });
    step->Start("c", 10, false);
    (void)step->Step();
    step->End();
    EXPECT_EQ(seen, kept);
    SetFirstStepHook({});
}

}  // namespace
}  // namespace qv
