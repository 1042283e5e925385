// The main loop: one viewer frame per turn, the exit question, and a done core ending start at once. Runs
// last: it leaves the core done.
#include "qtapplication/tests/ShellFixture.h"

#include "platform/application/FrameUpdatePlugin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

using namespace quorvis;
using namespace quorvis::qtapplication::test;

namespace
{

// Counts frames and the frames not preceded by a loop turn (each turn rewrites the time label), and presses
// Escape in the view after `escapeAfter` frames.
class FrameCounter : public application::plugin::FrameUpdatePlugin
{
public:
    void frameUpdate() override
    {
        application::EnumStateLabel* time = application::Application::instance()->getTimeLabel();
        if (frames > 0 && time->getTextLabel().text == "stale")
            ++framesWithoutTurn;
        time->setText("stale");
        if (++frames != escapeAfter)
            return;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        QCoreApplication::sendEvent(&shell().getView(), &escape);
    }
    void postFrameUpdate() override {}
    long frames = 0;
    long escapeAfter = 0;
    long framesWithoutTurn = 0;
};

// Clicks that button of the exit question once it is open.
void answerExitQuestion(QMessageBox::StandardButton answer, int* asked)
{
    QTimer::singleShot(0,
                       [answer, asked]
                       {
                           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           if (!box)
                               return answerExitQuestion(answer, asked);
                           EXPECT_EQ(box->windowTitle(), "Exit");
                           EXPECT_EQ(box->text(), "Are you sure you want to exit?");
                           EXPECT_EQ(box->standardButtons(),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Save);
                           ++*asked;
                           box->button(answer)->click();
                       });
}

using LoopTest = ShellTest;

TEST_F(LoopTest, EscapeAnsweredNoKeepsRunningYesEndsTheLoopWithOneFramePerTurn)
{
    FrameCounter counter;
    core()->addFrameUpdatePlugin(&counter);
    int asked = 0;
    answerExitQuestion(QMessageBox::No, &asked);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QCoreApplication::sendEvent(&shell().getView(), &escape);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(core()->isQuitRequested());

    const long drawnBefore = shell().getGraphicsScene().getFrameCount();
    counter.escapeAfter = 200;
    answerExitQuestion(QMessageBox::Yes, &asked);
    shell().start();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(core()->isDone());
    EXPECT_EQ(counter.frames, 200);
    EXPECT_EQ(shell().getGraphicsScene().getFrameCount() - drawnBefore, 200);
    EXPECT_EQ(counter.framesWithoutTurn, 0);

    // Done before start: returns at once, without events or frames.
    shell().start();
    EXPECT_EQ(counter.frames, 200);
}

} // namespace
