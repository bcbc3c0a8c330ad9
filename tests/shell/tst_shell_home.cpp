// The main window with its mixer page against a simulated unit over UDP: the page shows the
// unit's state, faders dragged with QTest reach the unit (for both channels of a stereo link),
// meters arrive and drop, the level limits pull a strip down, and the strips open the editors
// (again and again without anything growing).
// Mouse events go through the window system layer, so that moves carry the pressed button.
#define QTEST_QPA_MOUSE_HANDLING
#include "SHOW/channeleditor.h"
#include "SHOW/channelstrip.h"
#include "SHOW/homewindow.h"
#include "SHOW/peqview.h"
#include "communication/serialportlist.h"
#include "controls/cs_slider.h"
#include "controls/newvumeter1.h"
#include "controls/newvumeter2.h"
#include "share/messagetype.h"
#include "shellrig.h"
#include "sim/simframes.h"
#include "tests/support/paintlog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStyleOptionTitleBar>
#include <QToolButton>
#include <QUdpSocket>

namespace {

// Scrolls the widget into view in every scroll area around it (the page is 1024 x 600; the
// input faders lie below its fold).
void reveal(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p))
            area->ensureWidgetVisible(w, 0, 0);
    }
    QApplication::processEvents();
}

// Closes the sub-window with the close button of its title bar, as a user does.
void clickCloseButton(QMdiSubWindow *sub)
{
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.titleBarFlags = sub->windowFlags();
    option.subControls = QStyle::SC_All;
    option.rect = QRect(0, 0, sub->width(),
                        sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub));
    const QRect button = sub->style()->subControlRect(QStyle::CC_TitleBar, &option,
                                                      QStyle::SC_TitleBarCloseButton, sub);
    QTest::mouseClick(sub, Qt::LeftButton, {}, button.center());
}

// What a window holds: its widgets and objects, and the palette of each combo box in a tree.
// The style draws a combo box once and keeps the picture in the pixmap cache under its
// palette: a combo box with a new palette is a new picture kept.
struct Census
{
    int widgets = 0;
    int objects = 0;
    QHash<const QWidget *, qint64> palettes;

    static Census of(QWidget *window, QWidget *tree)
    {
        Census c;
        c.widgets = int(QApplication::allWidgets().size());
        c.objects = int(window->findChildren<QObject *>().size());
        for (const QComboBox *w : tree->findChildren<QComboBox *>())
            c.palettes.insert(w, w->palette().cacheKey());
        return c;
    }
    // The combo boxes whose palette is another than in before.
    int newPalettes(const Census &before) const
    {
        int n = 0;
        for (auto it = palettes.cbegin(); it != palettes.cend(); ++it)
            n += before.palettes.value(it.key(), -1) != it.value() ? 1 : 0;
        return n;
    }
};

// A drag of a vertical fader from its centre by dy pixels, in small steps.
void drag(CS_Slider *fader, int dy)
{
    reveal(fader);
    const QPoint from(fader->width() / 2, fader->height() / 2);
    QTest::mousePress(fader, Qt::LeftButton, {}, from);
    const int step = dy > 0 ? 4 : -4;
    for (int d = step; std::abs(d) <= std::abs(dy); d += step)
        QTest::mouseMove(fader, from + QPoint(0, d));
    QTest::mouseRelease(fader, Qt::LeftButton, {}, from + QPoint(0, dy));
}

} // namespace

class TestShellHome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SerialPortList::setTestPorts({}); }
    void init() { AllData::CurrentAddress.clear(); }
    void pageAtStart();
    void pageShowsTheUnit();
    void fadersReachTheUnit();
    void faderHeldWhileTheTimeOutBoxOpens();
    void metersDropWhenTheUnitIsLetGo_data();
    void metersDropWhenTheUnitIsLetGo();
    void meterBlocksRepaintOnlyWhatTheyChange();
    void levelLimitPullsTheStripDown();
    void stripOpensTheEditor();
    void everyEditorOpens_data();
    void everyEditorOpens();
    void openingAgainAddsNothing_data() { everyEditorOpens_data(); }
    void openingAgainAddsNothing();
    void copyThroughTheDialog();

private:
    static HomeWindow *home(Shell &s) { return s.window.findChild<HomeWindow *>(); }
    static CS_Slider *fader(Shell &s, int flat)
    {
        return home(s)->strip(flat)->findChild<CS_Slider *>("horizontalSlider_Vol");
    }
};

void TestShellHome::pageAtStart()
{
    Shell shell;
    HomeWindow *page = home(shell);
    QVERIFY(page);
    auto *sub = qobject_cast<QMdiSubWindow *>(page->parentWidget());
    QVERIFY(sub);
    // 1024 wide at the top left, as tall as the document area of the maximised window and no
    // less than 600.
    const QMdiArea *area = shell.window.findChild<QMdiArea *>();
    QCOMPARE(sub->geometry(), QRect(0, 0, 1024, qMax(600, area->height())));
    QCOMPARE(sub->windowFlags() & Qt::WindowType_Mask, Qt::SubWindow);
    QVERIFY(sub->windowFlags() & Qt::WindowTitleHint);
    QVERIFY(!(sub->windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(sub->windowTitle().isEmpty());
    QCOMPARE(shell.window.findChild<QMdiArea *>()->subWindowList(), QList<QMdiSubWindow *>{sub});
    // Bound to the start-up defaults.
    QCOMPARE(fader(shell, 0)->value(), int(AllData::AllChData[0].Vol));
}

void TestShellHome::pageShowsTheUnit()
{
    Shell shell;
    shell.unit.setState(seededState());
    QVERIFY(shell.connect());
    for (int f = 0; f < AllData::ChannelCount; ++f)
        QCOMPARE(fader(shell, f)->value(), 100 + f);
}

void TestShellHome::fadersReachTheUnit()
{
    Shell shell;
    QVERIFY(shell.connect());
    drag(fader(shell, 0), 40);
    const int ch1 = AllData::AllChData[0].Vol;
    QVERIFY(ch1 < 190);
    QVERIFY(shell.payloads.waitFor(hex("010100") + char(ch1)));
    QTRY_COMPARE(int(shell.unit.snapshot().AllChData[0].Vol), ch1);

    // CH3 and CH4 linked on the page: a drag of CH3 moves both, at the unit too.
    shell.boxes.setButton(QMessageBox::Yes);
    QToolButton *link = home(shell)->findChild<QToolButton *>("toolButton_Link3");
    QVERIFY(link);
    reveal(link);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(AllData::linkedPartner(2), 3);
    QTRY_COMPARE(shell.unit.snapshot().Link[2], 3);
    drag(fader(shell, 2), -30);
    const int ch3 = AllData::AllChData[2].Vol;
    QVERIFY(ch3 > 190);
    QCOMPARE(int(AllData::AllChData[3].Vol), ch3);
    QCOMPARE(fader(shell, 3)->value(), ch3);
    QTRY_COMPARE(int(shell.unit.snapshot().AllChData[2].Vol), ch3);
    QTRY_COMPARE(int(shell.unit.snapshot().AllChData[3].Vol), ch3);

    // Unlinked from the unit: the page moves, nothing is sent.
    const int before = shell.payloads.count();
    shell.action("connectAction")->trigger();
    QVERIFY(shell.payloads.waitFor(hex("F000"), 5000, before)); // the link-off has landed
    QTRY_VERIFY(shell.action("connectAction")->isEnabled());
    shell.payloads.clear();
    drag(fader(shell, 0), 30);
    QVERIFY(int(AllData::AllChData[0].Vol) != ch1);
    QVERIFY(shell.nothingSentSince(0));
}

// The unit restarts while the hand drags CH3's fader: the write time-out's box opens under
// the hand, and the button's release goes to the box's window system, not to the fader (Qt
// drops it for the blocked window). After "连接" the knob, the value box and the unit show
// the unit's 0 dB, and nothing went out for the release the user did not make.
void TestShellHome::faderHeldWhileTheTimeOutBoxOpens()
{
    using communication::CommunicationExecute;
    Shell shell;
    CommunicationExecute::getInstance()->setResendIntervalMs(20);
    const auto resendBack = qScopeGuard([] {
        CommunicationExecute::getInstance()->setResendIntervalMs(CommunicationExecute::kResendMs);
    });
    QVERIFY(shell.connect());
    CS_Slider *ch3 = fader(shell, 2);
    auto *valueBox = home(shell)->strip(2)->findChild<QLineEdit *>("lineEdit");
    QVERIFY(valueBox);
    QCOMPARE(ch3->value(), 190);
    reveal(ch3);

    const QPoint from(ch3->width() / 2, ch3->height() / 2);
    // Each move runs the event loop, so on a busy machine the box may open while the hand
    // is still moving: it is watched for from the press on, and the hand stops there.
    int boxes = 0;
    bool heldUnderTheBox = true;
    QPoint at = from;
    shell.boxes.setOnShown([&](QMessageBox *) {
        ++boxes;
        heldUnderTheBox = ch3->isHeld();
        QTest::mouseRelease(ch3, Qt::LeftButton, {}, at);
    });
    QTest::mousePress(ch3, Qt::LeftButton, {}, from);
    shell.unit.powerOff();
    for (int d = 4; d <= 40 && boxes == 0; d += 4) {
        at = from - QPoint(0, d);
        QTest::mouseMove(ch3, at);
    }
    const int byHand = ch3->value();
    QVERIFY(byHand > 190); // the first move's frame is what times out
    QTRY_COMPARE_WITH_TIMEOUT(shell.boxes.texts(), QStringList{"通信超时!"}, 20000);
    shell.boxes.setOnShown({});
    QCOMPARE(boxes, 1);
    QVERIFY(!heldUnderTheBox);
    QVERIFY(!ch3->isHeld());
    QCOMPARE(ch3->value(), byHand); // the model's value, which the unit never took

    shell.unit.powerOn();
    QVERIFY(shell.connect());
    const int unit = shell.unit.snapshot().AllChData[2].Vol;
    QCOMPARE(unit, 190);
    QCOMPARE(int(AllData::AllChData[2].Vol), unit);
    QCOMPARE(ch3->value(), unit);
    QCOMPARE(valueBox->text(), ChannelStrip::volumeText(unit));
    QVERIFY(shell.payloads.startingWith(hex("010102")).isEmpty());

    // The next move of the hand starts from what the page shows.
    QTest::mouseClick(ch3, Qt::LeftButton, {}, QPoint(ch3->width() / 2, 2));
    QCOMPARE(ch3->value(), unit + 1);
    QVERIFY(shell.payloads.waitFor(hex("010102") + char(unit + 1)));
}

void TestShellHome::metersDropWhenTheUnitIsLetGo_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("serial");
    QTest::newRow("disconnect") << "disconnect" << false;
    QTest::newRow("write time-out") << "time-out" << false;
    QTest::newRow("serial line lost") << "line lost" << true;
}

// However the unit is let go, the meters drop at once to zero, and blocks that still come are
// ignored.
void TestShellHome::metersDropWhenTheUnitIsLetGo()
{
    QFETCH(QString, how);
    QFETCH(bool, serial);
    SimOptions o = unitOptions();
    o.meterRateHz = 20;
    o.serial = serial;
    Shell shell(o);
    SerialPortList::setTestPorts(serial ? QStringList{shell.unit.serialPath()} : QStringList{});
    QVERIFY(shell.connect());
    SerialPortList::setTestPorts({});
    NewVumeter1 *meter = home(shell)->monoMeter(0);
    QVERIFY(meter);
    QTRY_VERIFY_WITH_TIMEOUT(meter->leftLevel() > 0, 2000);

    if (how == "disconnect") {
        shell.action("connectAction")->trigger();
    } else {
        if (how == "time-out") {
            SimFaults silent;
            silent.silent = true;
            shell.unit.setFaults(silent);
            shell.editFader();
        } else {
            shell.unit.stop(); // the adapter pulled
        }
        QTRY_COMPARE_WITH_TIMEOUT(shell.boxes.texts(), QStringList{"通信超时!"}, 20000);
    }
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QCOMPARE(meter->leftLevel(), 0.0);
    for (const auto &pair : AllData::MeterLevel)
        QVERIFY(pair[0] == 0 && pair[1] == 0);
    if (serial)
        return; // the network unit below was never asked: its datagrams are dropped unread

    QSignalSpy delivered(&shell.window.spine(), &Spine::sigDelivered);
    QUdpSocket late;
    QVERIFY(late.bind(QHostAddress("127.0.0.2"), 0));
    const QByteArray meters = hex("F2F5") + QByteArray(32, char(8));
    late.writeDatagram(SimFrames::request(0, meters), QHostAddress::LocalHost, 8080);
    QVERIFY(shell.waitDelivered(delivered, "127.0.0.2", meters));
    QCOMPARE(AllData::MeterLevel[0][0], 0);
    QCOMPARE(meter->leftLevel(), 0.0);
}

// A meter block from the unit repaints the rows of the meters whose level it changes, and
// nothing behind them: not the meter panel, the page or its sub-window. The same block again
// repaints nothing.
void TestShellHome::meterBlocksRepaintOnlyWhatTheyChange()
{
    SimOptions o = unitOptions();
    o.meterRateHz = 0;
    Shell shell(o);
    QVERIFY(shell.connect());
    QTRY_VERIFY(!shell.busy()->isVisible());
    HomeWindow *page = home(shell);
    QWidget *panel = page->findChild<QWidget *>(QStringLiteral("widget"));
    QVERIFY(panel);
    const QRect band(panel->mapTo(&shell.window, QPoint()), panel->size());
    QSignalSpy delivered(&shell.window.spine(), &Spine::sigDelivered);
    QUdpSocket unitSide;
    QVERIFY(unitSide.bind(QHostAddress("127.0.0.2"), 0));
    const auto show = [&](const DeviceState &levels) {
        const QByteArray payload = hex("F2F5") + AllData::meterBlock(levels);
        delivered.clear();
        unitSide.writeDatagram(SimFrames::request(0, payload), QHostAddress::LocalHost, 8080);
        const bool ok = shell.waitDelivered(delivered, "127.0.0.2", payload);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return ok;
    };
    const auto meter = [page](int flat) -> LevelMeter * {
        if (page->monoMeter(flat))
            return page->monoMeter(flat);
        return page->stereoMeter(flat);
    };
    // Paints of anything but a meter over the meter bar.
    const auto behind = [&](const PaintLog &log) {
        int n = 0;
        for (const PaintLog::Paint &p : log.paints())
            if (p.widget && !p.widget->inherits("LevelMeter") &&
                p.region.translated(p.widget->mapTo(&shell.window, QPoint())).intersects(band))
                ++n;
        return n;
    };
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();

    DeviceState levels;
    for (int f = 0; f < AllData::ChannelCount; ++f)
        levels.MeterLevel[f][0] = levels.MeterLevel[f][1] = 1 + f % 11;
    PaintLog log;
    QVERIFY(show(levels));
    QCOMPARE(behind(log), 0);
    QCOMPARE(log.count(PaintLog::inherits("LevelMeter")), int(AllData::ChannelCount));

    log.clear();
    QVERIFY(show(levels));
    QCOMPARE(log.count(PaintLog::inherits("LevelMeter")), 0);
    QCOMPARE(behind(log), 0);

    // One level one step up: one meter, a few of its rows.
    levels.MeterLevel[0][0] += 1;
    log.clear();
    QVERIFY(show(levels));
    QCOMPARE(behind(log), 0);
    QCOMPARE(log.count(PaintLog::inherits("LevelMeter")), 1);
    LevelMeter *first = meter(0);
    QCOMPARE(log.count(PaintLog::within(first)), 1);
    QVERIFY2(log.area(PaintLog::within(first)) * 4 < first->width() * first->height(),
             qPrintable(QString::number(log.area(PaintLog::within(first)))));
}

void TestShellHome::levelLimitPullsTheStripDown()
{
    Shell shell;
    DeviceState s = seededState();
    s.AllChData[20].Vol = 200;
    shell.unit.setState(s);
    QVERIFY(shell.connect());
    QCOMPARE(fader(shell, 20)->value(), 200);
    shell.action("maxVolAction")->trigger();
    CS_Slider *limit = nullptr;
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() == "horizontalSlider_Vol" && w->window() == &shell.window &&
            !home(shell)->isAncestorOf(w))
            limit = qobject_cast<CS_Slider *>(w);
    }
    QVERIFY(limit);
    shell.payloads.clear();
    drag(limit, 60);
    const int max = AllData::MaxVol[20];
    QVERIFY(max < 200);
    QVERIFY(shell.drain());
    QVERIFY(!shell.payloads.startingWith(hex("D20500")).isEmpty());
    QVERIFY(fader(shell, 20)->value() <= max);
    QCOMPARE(int(AllData::AllChData[20].Vol), max);
    QTRY_COMPARE(shell.unit.snapshot().MaxVol[20], max);
}

void TestShellHome::stripOpensTheEditor()
{
    Shell shell;
    QVERIFY(shell.connect());
    auto *area = shell.window.findChild<QMdiArea *>();
    QToolButton *eq = home(shell)->strip(18)->findChild<QToolButton *>("toolButton_peq");
    QVERIFY(eq);
    reveal(eq);
    QTest::mouseClick(eq, Qt::LeftButton);
    PeqView *peq = shell.window.findChild<PeqView *>();
    QVERIFY(peq && peq->isVisible());
    QCOMPARE(peq->flatChannel(), 18);
    QCOMPARE(peq->bandCount(), 5);
    auto *sub = qobject_cast<QMdiSubWindow *>(peq->parentWidget());
    QVERIFY(sub && sub->width() >= 850 && sub->height() == 600);
    QVERIFY((sub->geometry().center() - area->geometry().center()).manhattanLength() <= 2);

    // An edit in the editor reaches the unit.
    shell.payloads.clear();
    QTest::mouseClick(peq->findChild<QToolButton *>("toolButton_EQ_SW"), Qt::LeftButton);
    const int on = AllData::AllChData[18].EqOn;
    QTRY_COMPARE(int(shell.unit.snapshot().AllChData[18].EqOn), on);

    // A full state refreshes it while open; closed, it is hidden and not refreshed.
    DeviceState s = shell.unit.snapshot();
    s.AllChData[18].EqGain[0] = 200;
    shell.unit.setState(s);
    shell.window.sendCommandTo(AllData::CurrentAddress, MT_QUERY, 0xF2, 0x00);
    QTRY_COMPARE(peq->findChild<QSlider *>("verticalSlider_G1")->value(), 200);
    sub->close();
    QVERIFY(sub->isHidden() && !peq->isVisible());
    s.AllChData[18].EqGain[0] = 160;
    shell.unit.setState(s);
    shell.window.sendCommandTo(AllData::CurrentAddress, MT_QUERY, 0xF2, 0x00);
    QTRY_COMPARE(int(AllData::AllChData[18].EqGain[0]), 160);
    QCOMPARE(peq->findChild<QSlider *>("verticalSlider_G1")->value(), 200);
}

void TestShellHome::everyEditorOpens_data()
{
    QTest::addColumn<int>("flat");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("exact");
    QTest::newRow("send") << 0 << "widget_send"
                          << "SendWindows" << QSize(680, 340) << true;
    QTest::newRow("gate") << 1 << "toolButton_gate"
                          << "GateView" << QSize(620, 340) << true;
    QTest::newRow("comp") << 2 << "toolButton_comp"
                          << "CompView" << QSize(620, 340) << true;
    QTest::newRow("eq") << 16 << "toolButton_peq"
                        << "PeqView" << QSize(850, 600) << false;
    QTest::newRow("effects") << 19 << "toolButton_mode"
                             << "EffParam" << QSize(700, 380) << true;
    QTest::newRow("bass") << 3 << "toolButton_bass"
                          << "DynamicBassWindows" << QSize(300, 260) << true;
    QTest::newRow("copy") << 4 << "toolButton_Copy"
                          << "CopyWindows" << QSize(630, 200) << true;
    QTest::newRow("cuts") << 21 << "toolButton_LHM"
                          << "LHPassView" << QSize(300, 300) << false;
    QTest::newRow("copy out") << 22 << "toolButton_copy"
                              << "CopyOutView" << QSize(630, 200) << true;
}

void TestShellHome::everyEditorOpens()
{
    QFETCH(int, flat);
    QFETCH(QString, opener);
    QFETCH(QString, editor);
    QFETCH(QSize, size);
    QFETCH(bool, exact);
    Shell shell;
    auto *area = shell.window.findChild<QMdiArea *>();
    QWidget *button = home(shell)->strip(flat)->findChild<QWidget *>(opener);
    QVERIFY2(button, qPrintable(opener));
    reveal(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    QMdiSubWindow *sub = area->activeSubWindow();
    QVERIFY(sub && sub->widget());
    QCOMPARE(QString(sub->widget()->metaObject()->className()), editor);
    QVERIFY(sub->isVisible());
    if (exact)
        QCOMPARE(sub->size(), size);
    else
        QVERIFY(sub->width() >= size.width() && sub->height() >= size.height());
    QVERIFY((sub->geometry().center() - area->geometry().center()).manhattanLength() <= 2);
    auto *bound = qobject_cast<ChannelEditor *>(sub->widget());
    QVERIFY(bound);
    QCOMPARE(bound->flatChannel(), flat);
    QCOMPARE(area->subWindowList().size(), 2); // the page and this editor
    clickCloseButton(sub);
    QVERIFY(sub->isHidden());
    QVERIFY(!sub->widget()->isVisible());
}

// Opening an editor again shows the one there is: no widget or object more, and its combo
// boxes keep their palettes. Taken out of the area on close and put back on open, the editor
// was polished anew each time; its widgets got new palettes, and the style cached the
// drawings of its combo boxes anew under them (the EQ editor's type boxes some 30 to 170 kB
// per open).
void TestShellHome::openingAgainAddsNothing()
{
    QFETCH(int, flat);
    QFETCH(QString, opener);
    QFETCH(QString, editor);
    Shell shell;
    auto *area = shell.window.findChild<QMdiArea *>();
    // The page whole, as a moment after the start: its strips beyond the first screen made.
    home(shell)->strip(AllData::ChannelCount + AllData::DcaCount - 1);
    QWidget *button = home(shell)->strip(flat)->findChild<QWidget *>(opener);
    QVERIFY2(button, qPrintable(opener));
    auto open = [&] {
        reveal(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents(); // drawn
        return area->activeSubWindow();
    };
    QMdiSubWindow *sub = open();
    QVERIFY(sub && sub->widget() && sub->widget()->inherits(qPrintable(editor)));
    const Census first = Census::of(&shell.window, sub);

    for (int i = 0; i < 10; ++i) {
        clickCloseButton(sub);
        QVERIFY(sub->isHidden());
        QCOMPARE(open(), sub);
        QVERIFY(sub->isVisible());
    }
    const Census later = Census::of(&shell.window, sub);
    QCOMPARE(later.widgets, first.widgets);
    QCOMPARE(later.objects, first.objects);
    QCOMPARE(later.palettes.size(), first.palettes.size());
    QCOMPARE(later.newPalettes(first), 0);
}

void TestShellHome::copyThroughTheDialog()
{
    Shell shell;
    DeviceState s = seededState();
    s.AllChData[0].GateThreshold = 77;
    shell.unit.setState(s);
    QVERIFY(shell.connect());
    QWidget *copy = home(shell)->strip(0)->findChild<QWidget *>("toolButton_Copy");
    reveal(copy);
    QTest::mouseClick(copy, Qt::LeftButton);
    QWidget *dialog = shell.window.findChild<QMdiArea *>()->activeSubWindow()->widget();
    QTest::mouseClick(dialog->findChild<QToolButton *>("toolButton_5"), Qt::LeftButton);
    shell.payloads.clear();
    shell.boxes.clear();
    QTest::mouseClick(dialog->findChild<QWidget *>("pushButton_OK"), Qt::LeftButton);
    QCOMPARE(shell.boxes.seen().size(), 1);
    QCOMPARE(shell.boxes.seen()[0].title, QString("通道复制"));
    QCOMPARE(shell.boxes.seen()[0].text, QString("复制成功"));
    QCOMPARE(int(AllData::AllChData[4].GateThreshold), 77);
    QVERIFY(shell.payloads.waitFor(hex("F6 01 02 00 04")));
    QTRY_COMPARE(int(shell.unit.snapshot().AllChData[4].GateThreshold), 77);
}

QTEST_MAIN(TestShellHome)
#include "tst_shell_home.moc"
