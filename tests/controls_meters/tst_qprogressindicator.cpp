#include "controls/qprogressindicator.h"
#include "tests/support/atratio.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// The intervals of the timers the event loop runs for the spinner: its frame timer, if any.
QList<int> frameTimers(QProgressIndicator &p)
{
    QList<int> intervals;
    for (const auto &t : QAbstractEventDispatcher::instance()->registeredTimers(&p))
        intervals << t.interval;
    return intervals;
}

bool nearWhite(const QColor &c)
{
    return c.red() > 230 && c.green() > 230 && c.blue() > 230;
}

int countNearWhite(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += nearWhite(img.pixelColor(x, y));
    return n;
}

// The overlay as the main window styles it: white capsules and text on a dark ground, over
// a host of another colour.
struct Spinner
{
    QWidget host;
    QProgressIndicator *p;
    Spinner()
    {
        host.setObjectName("host");
        host.setStyleSheet("#host{background:rgb(120,0,120);}"
                           "QProgressIndicator{background:rgb(20,20,20);color:rgb(255,255,255);}");
        host.resize(200, 200);
        p = new QProgressIndicator(&host);
        p->setGeometry(0, 0, 200, 200);
    }
    QImage shot() { return host.grab().toImage(); }
};

// The busy overlay as the main window lays it over its page: see-through, with a line of
// text, over a window of several widgets. Its frames, which repaint the ring alone, leave the
// window as a repaint of all of the overlay at the same angle does. (Not over a gradient: Qt
// fills one a level apart here and there when it repaints a part of it.) Returns the number
// of frames that differ.
int compareFrames()
{
    int differing = 0;
    for (const QSize size : {QSize(200, 200), QSize(333, 211), QSize(640, 400), QSize(1001, 703)}) {
        QWidget window;
        window.setObjectName("window");
        window.setStyleSheet("#window{background:rgb(60,60,60);}"
                             "QLabel{color:white;border:1px solid rgb(194,194,194);}");
        auto *layout = new QVBoxLayout(&window);
        for (int i = 0; i < 6; ++i)
            layout->addWidget(new QLabel(QStringLiteral("通道%1 -3.00dB").arg(i), &window));
        window.resize(size);
        auto *p = new QProgressIndicator(&window);
        p->setStyleSheet("color: rgb(255,255,255);background-color: rgba(0,0,0,200);");
        p->setGeometry(window.rect());
        p->setText(QString::fromUtf8("网络联机，获取型号"));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return -1;
        p->startAnimation();
        p->setAnimationDelay(3600000); // the frames come from here only
        const auto shown = [&] {
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            return window.screen()->grabWindow(window.winId()).toImage();
        };
        shown();
        for (int frame = 0; frame < 13; ++frame) {
            QTimerEvent tick(0);
            QCoreApplication::sendEvent(p, &tick);
            const QImage framed = shown();
            p->update();
            if (framed.isNull() || framed != shown()) {
                ++differing;
                fprintf(stderr, "%dx%d frame %d differs\n", size.width(), size.height(), frame);
            }
        }
    }
    return differing;
}
} // namespace

class TestQProgressIndicator : public QObject
{
    Q_OBJECT

private slots:
    void frameTimerTurnsTheRing();
    void twelveTicksComeFullCircle();
    void delayChangeRestartsOnlyARunningTimer();
    void stoppedIndicatorPaintsNothing();
    void capsulesAndTextTakeTheStyleSheetColour();
    void tinyWidgetPaintsWithoutCapsules();
    void framesShowAsWholeRepaints_data();
    void framesShowAsWholeRepaints();
};

void TestQProgressIndicator::frameTimerTurnsTheRing()
{
    QProgressIndicator p;
    QVERIFY(!p.isAnimated());
    QCOMPARE(p.animationDelay(), 40);
    QVERIFY(frameTimers(p).isEmpty());
    p.startAnimation();
    QVERIFY(p.isAnimated());
    QCOMPARE(frameTimers(p), QList<int>{40});
    QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(&p).first().timerType,
             Qt::CoarseTimer);
    QTRY_VERIFY_WITH_TIMEOUT(p.currentAngle() != 0, 10000);
    QCOMPARE(p.currentAngle() % 30, 0);

    // A second start resets the angle and keeps the one timer running.
    p.startAnimation();
    QCOMPARE(p.currentAngle(), 0);
    QCOMPARE(frameTimers(p), QList<int>{40});
    // Stopped, no timer is left that could turn the ring.
    p.stopAnimation();
    QVERIFY(!p.isAnimated());
    QVERIFY(frameTimers(p).isEmpty());
}

void TestQProgressIndicator::twelveTicksComeFullCircle()
{
    QProgressIndicator p;
    QList<int> angles;
    for (int i = 0; i < 12; ++i) {
        QTimerEvent tick(12345);
        QCoreApplication::sendEvent(&p, &tick);
        angles << p.currentAngle();
    }
    QCOMPARE(angles, (QList<int>{30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 0}));
}

void TestQProgressIndicator::delayChangeRestartsOnlyARunningTimer()
{
    QProgressIndicator p;
    p.setAnimationDelay(100);
    QVERIFY(!p.isAnimated());
    QVERIFY(frameTimers(p).isEmpty());
    QCOMPARE(p.property("delay").toInt(), 100);

    p.startAnimation();
    QCOMPARE(frameTimers(p), QList<int>{100});

    // The 100 ms timer is gone; one of the new delay runs and turns the ring.
    p.setAnimationDelay(400);
    QVERIFY(p.isAnimated());
    QCOMPARE(frameTimers(p), QList<int>{400});
    p.setAnimationDelay(1);
    QCOMPARE(frameTimers(p), QList<int>{1});
    QTRY_VERIFY_WITH_TIMEOUT(p.currentAngle() != 0, 10000);

    // A negative delay cannot start a timer: the spinner stays stopped.
    p.stopAnimation();
    p.setAnimationDelay(-5);
    QTest::ignoreMessage(QtWarningMsg,
                         "QObject::startTimer: Timers cannot have negative intervals");
    p.startAnimation();
    QVERIFY(!p.isAnimated());
}

void TestQProgressIndicator::stoppedIndicatorPaintsNothing()
{
    Spinner sp;
    sp.p->setText("waiting");
    const QImage stopped = sp.shot();
    QCOMPARE(countNearWhite(stopped, stopped.rect()), 0);
    // Not even the style sheet's background: the host shows through.
    QCOMPARE(stopped.pixelColor(100, 150), QColor(120, 0, 120));

    sp.p->setDisplayedWhenStopped(true);
    QVERIFY(sp.p->property("displayedWhenStopped").toBool());
    const QImage shown = sp.shot();
    QVERIFY(countNearWhite(shown, shown.rect()) > 0);
    QCOMPARE(shown.pixelColor(100, 150), QColor(20, 20, 20));
}

void TestQProgressIndicator::capsulesAndTextTakeTheStyleSheetColour()
{
    Spinner sp;
    QProgressIndicator *p = sp.p;
    p->setColor(Qt::red); // stored, but the palette's Text colour paints
    QCOMPARE(p->property("color").value<QColor>(), QColor(Qt::red));
    p->setFont(QFont(p->font().family(), 14));
    p->setText(QString::fromUtf8("正在连接设备..."));
    p->startAnimation();

    // 200 x 200: s = 40, outer 19, capsules 12 high and 2 wide, centred on (99, 99).
    const QImage img = sp.shot();
    QCOMPARE(img.pixelColor(99, 86), QColor(255, 255, 255)); // capsule 0 points up
    QVERIFY(img.pixelColor(99, 112).lightness() < 150);      // capsule 6, half transparent
    QVERIFY(img.pixelColor(99, 112).lightness() > 60);
    int reddish = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            reddish += img.pixelColor(x, y).red() > img.pixelColor(x, y).green() + 60;
    QCOMPARE(reddish, 0);
    // The text in the top-left corner.
    QVERIFY(countNearWhite(img, QRect(0, 0, 120, 24)) > 10);

    // One tick later the head points 30 degrees clockwise; the next capsule takes the top.
    QTimerEvent tick(1);
    QCoreApplication::sendEvent(p, &tick);
    const QImage turned = sp.shot();
    QVERIFY(turned.pixelColor(99, 86).red() < 245);
    QVERIFY(turned.pixelColor(105, 87).red() > 200);
}

void TestQProgressIndicator::tinyWidgetPaintsWithoutCapsules()
{
    Spinner sp;
    sp.p->resize(4, 30);
    sp.p->setText("x");
    sp.p->startAnimation();
    const QImage img = sp.p->grab().toImage(); // s = 0: no capsules, no crash
    QCOMPARE(img.size(), QSize(4, 30));
}

void TestQProgressIndicator::framesShowAsWholeRepaints_data()
{
    QTest::addColumn<QString>("ratio");
    for (const char *r : {"1", "1.5", "2"})
        QTest::newRow(r) << QString::fromLatin1(r);
}

// At each screen ratio, in a program of its own.
void TestQProgressIndicator::framesShowAsWholeRepaints()
{
    QFETCH(QString, ratio);
    QByteArray errors;
    QVERIFY2(runAtRatio(ratio, {QStringLiteral("--compare-frames")}, &errors), errors.constData());
}

// With --compare-frames the program compares the spinner's frames with whole repaints at its
// screen's ratio.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--compare-frames") == 0)
        return compareFrames() == 0 ? 0 : 1;
    TestQProgressIndicator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qprogressindicator.moc"
