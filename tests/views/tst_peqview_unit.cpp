// The EQ editor against the simulated unit over real UDP: what each user action puts on the
// wire, what the unit then holds, and that filling and refreshing put nothing there.
#include "SHOW/peqview.h"
#include "controls/cs_slider.h"
#include "controls/ddoublespinbox.h"
#include "messageboxanswerer.h"
#include "share/alldata.h"
#include "spinerig.h"
#include "widgetdriver.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QToolButton>
#include <QtTest>

namespace {

// 04 07 band kind index gain(lo, hi) Q freq(lo, hi), from the model's record.
QByteArray bandPayload(int flat, int band)
{
    quint8 type, index;
    splitChannel(flat, type, index);
    const ChData &r = AllData::AllChData[flat];
    const int gain = r.EqGain[band], freq = r.EqFreq[band];
    return QByteArray::fromHex("0407") + char(band) + char(type) + char(index) + char(gain & 0xFF) +
           char(gain >> 8) + char(r.EqQ[band]) + char(freq & 0xFF) + char((freq >> 8) & 0xFF);
}

bool sameBand(const ChData &a, const ChData &b, int band)
{
    return a.EqGain[band] == b.EqGain[band] && a.EqQ[band] == b.EqQ[band] &&
           a.EqFreq[band] == b.EqFreq[band] && a.EqType[band] == b.EqType[band];
}

bool sameEq(const ChData &a, const ChData &b)
{
    for (int band = 0; band < 15; ++band)
        if (!sameBand(a, b, band))
            return false;
    return a.EqOn == b.EqOn;
}

struct Rig
{
    SpineRig rig;
    PeqView view;
    Rig()
    {
        QObject::connect(&view, &ChannelEditor::sigDataChange, &rig.changePath(),
                         &ChangePath::onMessageHandle);
        view.resize(850, 600);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("editor not exposed");
    }
    bool linkAndShow(quint16 word, int bands)
    {
        if (!rig.link())
            return false;
        const int before = rig.payloads().count();
        view.setChannel(word, bands);
        return rig.nothingSentSince(before) && (rig.payloads().clear(), true);
    }
    // Exactly these payloads went out (in order), and no more.
    bool sent(const QList<QByteArray> &expected)
    {
        if (!rig.drain())
            return false;
        const QList<QByteArray> got = rig.payloads().payloads();
        rig.payloads().clear();
        if (got != expected)
            qWarning() << "sent" << got << "expected" << expected;
        return got == expected;
    }
    // The unit's record of flat channel agrees with the model's on the band.
    bool unitHolds(int flat, int band)
    {
        return rig.waitUnit([&](const DeviceState &s) {
            return sameBand(s.AllChData[flat], AllData::AllChData[flat], band);
        });
    }
    QLineEdit *edit(const char *name, int n)
    {
        return child<QLineEdit>(view, QString("%1%2").arg(name).arg(n));
    }
};

} // namespace

class TstPeqViewUnit : public QObject
{
    Q_OBJECT
private slots:
    void fillingSendsNothing();
    void eachEditOneFrame();
    void typedTextOnTheWire();
    void chartDrag();
    void switchAndType();
    void reset_data();
    void reset();
    void linkedReset();
};

void TstPeqViewUnit::fillingSendsNothing()
{
    Rig r;
    QVERIFY(r.rig.link());
    r.rig.payloads().clear();
    r.view.refresh(); // no channel yet
    QVERIFY(r.rig.nothingSentSince(0));
    for (quint16 word : {channelWord(CH_INPUT, 2), channelWord(CH_DIGITAL, 0),
                         channelWord(CH_MAIN, 0), channelWord(CH_INPUT, 2)}) {
        r.view.setChannel(word, (word & 0xFF) == CH_DIGITAL ? 5 : 15);
        r.view.refresh();
    }
    QVERIFY(r.rig.nothingSentSince(0));
}

// The fader, each box and a Q arrow step: one MT_EQ frame each, and the unit holds the band.
void TstPeqViewUnit::eachEditOneFrame()
{
    Rig r;
    QVERIFY(r.linkAndShow(channelWord(CH_INPUT, 2), 15));
    const ChData &m = AllData::AllChData[2];

    CS_Slider *fader = child<CS_Slider>(r.view, "verticalSlider_G4");
    const int raw = m.EqGain[3];
    QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(fader->width() / 2, 3));
    QCOMPARE(int(m.EqGain[3]), raw + 1);
    QVERIFY(r.sent({bandPayload(2, 3)}));
    QVERIFY(r.unitHolds(2, 3));

    struct Case
    {
        const char *box;
        const char *typed;
        int stored;
    };
    for (Case c : {Case{"lineEdit_F", "20000", 20000}, Case{"lineEdit_F", "20", 20},
                   Case{"lineEdit_Gain", "-18", 0}, Case{"lineEdit_Gain", "18", 360}}) {
        typeInto(r.edit(c.box, 7), c.typed);
        const bool gain = QByteArray(c.box) == "lineEdit_Gain";
        QCOMPARE(gain ? int(m.EqGain[6]) : int(m.EqFreq[6]), c.stored);
        QVERIFY(r.sent({bandPayload(2, 6)}));
        QVERIFY(r.unitHolds(2, 6));
    }

    QTest::keyClick(child<DDoubleSpinBox>(r.view, "doubleSpinBox_Q9"), Qt::Key_Up);
    QVERIFY(r.sent({bandPayload(2, 8)}));
    QVERIFY(r.unitHolds(2, 8));
}

// CH1's band 1 typed key by key (a long text pasted): refused text reaches the unit as nothing
// at all, even after the focus left the box (which then shows the stored value); text taken is
// one 04 07 frame with the typed value, which the unit then holds. Where the locale writes
// decimals with a comma (de_DE), a ',' typed on the keypad is the decimal point; elsewhere it
// is refused. Full-width forms, as an input method types them, read as ASCII.
void TstPeqViewUnit::typedTextOnTheWire()
{
    struct Case
    {
        const char *locale;
        const char *box;
        QString typed;
        int stored; // raw field value taken, or -1: refused
    };
    const auto u = [](const char *utf8) { return QString::fromUtf8(utf8); };
    const QString nines(10000, QLatin1Char('9'));
    const QString minusHuge = "-1" + QString(400, QLatin1Char('0'));
    const Case cases[] = {
        // A stray ',' or 'e' or a second '.' no longer drops out to leave the other digits,
        // and a value outside the range is not clamped into it, however many digits it has.
        {"C", "lineEdit_Gain", "3,5", -1},
        {"C", "lineEdit_Gain", "1,000", -1},
        {"C", "lineEdit_Gain", "1e3", -1},
        {"C", "lineEdit_Gain", "35", -1},
        {"C", "lineEdit_Gain", u("３，５"), -1},
        {"C", "lineEdit_Gain", nines, -1},
        {"C", "lineEdit_Gain", minusHuge, -1},
        {"C", "lineEdit_F", "1e3", -1},
        {"C", "lineEdit_F", "2.55", -1},
        {"C", "lineEdit_F", "25000", -1},
        {"C", "lineEdit_F", nines, -1},
        {"C", "doubleSpinBox_Q", "1,5", -1},
        {"C", "doubleSpinBox_Q", "1e1", -1},
        {"C", "doubleSpinBox_Q", u("１，５"), -1},
        {"C", "doubleSpinBox_Q", nines, -1},
        // Taken as typed.
        {"C", "lineEdit_Gain", "3.5", 215},
        {"C", "lineEdit_Gain", "-18", 0},
        {"C", "lineEdit_Gain", u("－３．５"), 145},
        {"C", "lineEdit_F", "255", 255},
        {"C", "lineEdit_F", "20000", 20000},
        {"C", "lineEdit_F", u("２５５"), 255},
        {"C", "doubleSpinBox_Q", "1.5", 15},
        {"C", "doubleSpinBox_Q", u("１．２"), 12},
        // The decimal comma.
        {"de_DE", "lineEdit_Gain", "-3,5", 145},
        {"de_DE", "lineEdit_Gain", u("－２，５"), 155},
        {"de_DE", "doubleSpinBox_Q", "2,5", 25},
        {"de_DE", "doubleSpinBox_Q", u("２，２"), 22},
        {"de_DE", "doubleSpinBox_Q", "1.5", 15},
        {"de_DE", "lineEdit_Gain", "1,25", -1}, // one place at most
        {"de_DE", "lineEdit_F", "1,000", -1},   // whole hertz: no decimals, no thousands
        {"de_DE", "doubleSpinBox_Q", "1,5,0", -1},
        {"de_DE", "lineEdit_Gain", nines, -1},
    };
    Rig r;
    r.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&r.view));
    QVERIFY(r.linkAndShow(channelWord(CH_INPUT, 0), 15));
    ChData &m = AllData::AllChData[0];
    for (const Case &c : cases) {
        const bool pasted = c.typed.size() > 80;
        const QString name = QString("%1 %2 \"%3\"")
                                 .arg(c.locale, c.box, pasted ? c.typed.left(12) + "..." : c.typed);
        QLocale::setDefault(QLocale(c.locale));
        QWidget *w = child<QWidget>(r.view, QString(c.box) + "1");
        auto *line = qobject_cast<QLineEdit *>(w);
        auto shown = [&] {
            return line ? line->text() : static_cast<QAbstractSpinBox *>(w)->text();
        };
        // The box the last case left the focus in ends its (acceptable) edit as it loses it.
        w->setFocus();
        QVERIFY(r.rig.drain());
        r.rig.payloads().clear();
        const QString storedText = shown();
        const ChData before = m;
        const QByteArray unchanged = bandPayload(0, 0);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Backspace);
        if (pasted) {
            QGuiApplication::clipboard()->setText(c.typed);
            QTest::keySequence(w, QKeySequence::Paste);
        }
        for (const QChar k : pasted ? QString() : c.typed) {
            if (k == QLatin1Char(','))
                QTest::keyClick(w, Qt::Key_Comma, Qt::KeypadModifier);
            else if (k.unicode() < 0x80)
                QTest::keyClick(w, k.toLatin1());
            else // as an input method delivers it: a text without a key
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(k), Qt::NoModifier);
        }
        QTest::keyClick(w, Qt::Key_Return);
        if (c.stored < 0) {
            QVERIFY2(shown() == c.typed, qPrintable(name)); // left for correction
            QTest::keyClick(w, Qt::Key_Tab);
            QVERIFY2(shown() == storedText, qPrintable(name));
            QVERIFY2(r.rig.nothingSentSince(0), qPrintable(name));
            QVERIFY2(sameBand(m, before, 0) && bandPayload(0, 0) == unchanged, qPrintable(name));
            continue;
        }
        const QByteArray box(c.box);
        const int field = box == "lineEdit_Gain" ? m.EqGain[0]
                          : box == "lineEdit_F"  ? m.EqFreq[0]
                                                 : m.EqQ[0];
        QVERIFY2(field == c.stored, qPrintable(name + ": " + QString::number(field)));
        QVERIFY2(r.sent({bandPayload(0, 0)}), qPrintable(name));
        QVERIFY2(r.unitHolds(0, 0), qPrintable(name));
        // Shown in the box's own form, with its point.
        QVERIFY2(!shown().contains(','), qPrintable(name + ": " + shown()));
    }
    QLocale::setDefault(QLocale::c());
}

void TstPeqViewUnit::chartDrag()
{
    Rig r;
    QVERIFY(r.rig.link());
    AllData::AllChData[2].EqFreq[9] = 8000; // clear of the other points
    r.view.setChannel(channelWord(CH_INPUT, 2), 15);
    r.rig.payloads().clear();
    Chartview *c = child<Chartview>(r.view, "chartView");
    const ChartData d = c->chartData();
    const QPoint at = c->mapToPlot(8000, d.gain[9]).toPoint();
    QTest::mousePress(c, Qt::LeftButton, {}, at);
    for (const QPoint to : {at + QPoint(20, -10), at + QPoint(45, -30)}) {
        QMouseEvent move(QEvent::MouseMove, to, c->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(c, &move);
    }
    QTest::mouseRelease(c, Qt::LeftButton, {}, at + QPoint(45, -30));
    // Two moves, two frames; the queue may merge them into the last one.
    QVERIFY(r.unitHolds(2, 9));
    QCOMPARE(int(AllData::AllChData[2].EqFreq[9]), int(c->chartData().freq[9]));
    QVERIFY(r.rig.drain());
    const QList<QByteArray> got = r.rig.payloads().payloads();
    QVERIFY(!got.isEmpty() && got.size() <= 2);
    QCOMPARE(got.last(), bandPayload(2, 9));
}

void TstPeqViewUnit::switchAndType()
{
    Rig r;
    QVERIFY(r.linkAndShow(channelWord(CH_AUX, 1), 15));
    const ChData &m = AllData::AllChData[21];
    const int was = m.EqOn;
    QTest::mouseClick(child<QToolButton>(r.view, "toolButton_EQ_SW"), Qt::LeftButton);
    QCOMPARE(int(m.EqOn), was ? 0 : 127);
    QVERIFY(r.sent({QByteArray::fromHex("0401") + char(CH_AUX) + char(1) + char(m.EqOn)}));
    QVERIFY(r.rig.waitUnit([&](const DeviceState &s) { return s.AllChData[21].EqOn == m.EqOn; }));

    QComboBox *type = child<QComboBox>(r.view, "comboBox_PEQ_TYPE2");
    const int before = type->currentIndex();
    QTest::keyClick(type, before == 2 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(int(m.EqType[1]), type->currentIndex());
    QVERIFY(r.sent(
        {QByteArray::fromHex("0406") + char(1) + char(CH_AUX) + char(1) + char(m.EqType[1])}));
    QVERIFY(r.unitHolds(21, 1));
}

void TstPeqViewUnit::reset_data()
{
    QTest::addColumn<int>("chType");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("bands");
    QTest::newRow("digital 2") << int(CH_DIGITAL) << 1 << 5;
    QTest::newRow("main") << int(CH_MAIN) << 0 << 15;
}

// The box comes first and nothing goes out while it is open; then one EQ block, which the
// unit takes whole: the defaults, with types and switch as they were.
void TstPeqViewUnit::reset()
{
    QFETCH(int, chType);
    QFETCH(int, index);
    QFETCH(int, bands);
    Rig r;
    QVERIFY(r.linkAndShow(channelWord(quint8(chType), quint8(index)), bands));
    const int flat = joinChannel(chType, index);
    ChData &m = AllData::AllChData[flat];
    m.EqType[2] = 2; // differ from the unit: the block carries the model's own
    int sentWhileOpen = -1;
    MessageBoxAnswerer box(QMessageBox::Ok);
    box.setOnShown([&](QMessageBox *) {
        // Whatever was queued before the box is at the unit once the sentinel is.
        sentWhileOpen = r.rig.drain() ? r.rig.payloads().count() : -1;
    });
    QTest::mouseClick(child<QToolButton>(r.view, "toolButton_Reset"), Qt::LeftButton);
    QCOMPARE(sentWhileOpen, 0);
    QVERIFY(r.rig.payloads().waitForCount(1));
    QVERIFY(r.rig.payloads().payloads().first().startsWith(QByteArray::fromHex("F204") +
                                                           char(chType) + char(index)));
    QVERIFY(r.rig.waitUnit([&](const DeviceState &s) { return sameEq(s.AllChData[flat], m); }));
    QCOMPARE(int(m.EqGain[0]), 180);
    QCOMPARE(int(m.EqType[2]), 2);
    QVERIFY(r.rig.nothingSentSince(1));
}

// A linked input's reset writes both records and sends one message; the unit then holds the
// defaults in both channels.
void TstPeqViewUnit::linkedReset()
{
    Rig r;
    QVERIFY(r.rig.link());
    AllData::Link[2] = 3;
    AllData::Link[3] = 2;
    AllData::AllChData[3].EqGain[5] = 90;
    r.view.setChannel(channelWord(CH_INPUT, 2), 15);
    r.rig.payloads().clear();
    QSignalSpy messages(&r.view, &ChannelEditor::sigDataChange);
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(child<QToolButton>(r.view, "toolButton_Reset"), Qt::LeftButton);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QString("完成!"));
    QCOMPARE(messages.count(), 1);
    QVERIFY(r.rig.payloads().waitForCount(2));
    QVERIFY(r.rig.waitUnit([](const DeviceState &s) {
        return sameEq(s.AllChData[2], AllData::AllChData[2]) &&
               sameEq(s.AllChData[3], AllData::AllChData[3]);
    }));
    QCOMPARE(int(AllData::AllChData[3].EqGain[5]), 180);
    QCOMPARE(int(AllData::AllChData[3].EqFreq[14]), 16000);
}

QTEST_MAIN(TstPeqViewUnit)
#include "tst_peqview_unit.moc"
