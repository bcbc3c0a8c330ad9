// The cut editor with its chart: sliders moved with keys and held, types picked with keys, a
// cut point dragged in the chart, the shared selection, and filling that sends nothing.
#include "SHOW/chartview.h"
#include "SHOW/lhpassview.h"
#include "controls/cs_slider.h"
#include "editorfixture.h"
#include "share/messagetype.h"

#include <QComboBox>
#include <QLabel>

using namespace editortest;

namespace {

void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
           Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

struct Fixture
{
    LHPassView view;
    Chartview *chart;
    CS_Slider *low, *high;
    QLabel *lowLabel, *highLabel;
    QComboBox *lowType, *highType;

    explicit Fixture(quint16 word, int bands = 15)
    {
        view.setChannel(word, bands);
        view.resize(549, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        chart = child<Chartview>(&view, "chartWidget");
        low = child<CS_Slider>(&view, "slider_L_F");
        high = child<CS_Slider>(&view, "slider_H_F");
        lowLabel = child<QLabel>(&view, "label_LCut");
        highLabel = child<QLabel>(&view, "label_HCut");
        lowType = child<QComboBox>(&view, "comboBox_L_T");
        highType = child<QComboBox>(&view, "comboBox_H_T");
    }
};

} // namespace

class TstLHPassView : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        clearModel();
        for (ChData &c : AllData::AllChData) {
            c.LowCutFreq = 20;
            c.HighCutFreq = 20000;
        }
    }
    void sliderLaw();
    void stillPressChangesNothing();
    void typesByKeys();
    void dragHighCutPoint();
    void fillingSendsNothing_data();
    void fillingSendsNothing();
    void valuesFromTheUnitOutsideTheRanges();
};

// Position 0 and 1000 are 20 and 20000 Hz; 632 Hz shows as 499 after a refresh and one step
// up stores 632 again. A move selects its cut point in the chart, the selection all charts
// share; the message carries -1.
void TstLHPassView::sliderLaw()
{
    AllData::AllChData[0].LowCutFreq = 632;
    Fixture f(channelWord(CH_INPUT, 0));
    f.view.refresh();
    QCOMPARE(f.low->value(), 499);
    QCOMPARE(f.lowLabel->text(), QString("低切:632Hz"));
    QSignalSpy spy(&f.view, &ChannelEditor::sigDataChange);

    QTest::keyClick(f.low, Qt::Key_Right);
    QCOMPARE(f.low->value(), 500);
    QCOMPARE(AllData::AllChData[0].LowCutFreq, 632);
    QCOMPARE(Chartview::getSelectedPoint(), int(POINT_LOW_CUT));
    QTest::keyClick(f.low, Qt::Key_Home);
    QCOMPARE(AllData::AllChData[0].LowCutFreq, 20);
    QCOMPARE(f.lowLabel->text(), QString("低切:20Hz"));
    QTest::keyClick(f.low, Qt::Key_End);
    QCOMPARE(AllData::AllChData[0].LowCutFreq, 20000);
    QCOMPARE(f.lowLabel->text(), QString("低切:20000Hz"));
    QCOMPARE(f.chart->chartData().lowCutFreq, 20000.0f);
    QVERIFY(spy.count() >= 3);
    for (int i = 0; i < spy.count(); ++i) {
        QCOMPARE(int(message(spy, i).type), int(MT_LOW_CUT_FREQ));
        QCOMPARE(message(spy, i).value, -1);
    }

    spy.clear();
    QTest::keyClick(f.high, Qt::Key_Home);
    QCOMPARE(Chartview::getSelectedPoint(), int(POINT_HIGH_CUT));
    QCOMPARE(AllData::AllChData[0].HighCutFreq, 20);
    QCOMPARE(f.highLabel->text(), QString("高切:20Hz"));
    QCOMPARE(int(message(spy, 0).type), int(MT_HIGH_CUT_FREQ));
    // Nothing couples the two: the low cut may sit above the high cut.
    QCOMPARE(AllData::AllChData[0].LowCutFreq, 20000);
}

// A press held still past the long press on either cut slider changes nothing and sends
// nothing: the fader's home position would be about 74 Hz.
void TstLHPassView::stillPressChangesNothing()
{
    AllData::AllChData[4].LowCutFreq = 1000;
    AllData::AllChData[4].HighCutFreq = 10000;
    Fixture f(channelWord(CH_INPUT, 4));
    QSignalSpy spy(&f.view, &ChannelEditor::sigDataChange);
    for (CS_Slider *s : {f.low, f.high}) {
        const int before = s->value();
        s->setLongPressMs(1);
        for (QPoint at : {QPoint(5, s->height() / 2), QPoint(s->width() - 5, s->height() / 2)}) {
            QTest::mousePress(s, Qt::LeftButton, {}, at);
            QTRY_VERIFY(s->isLongPressed());
            QTest::mouseRelease(s, Qt::LeftButton, {}, at);
        }
        QCOMPARE(s->value(), before);
    }
    QCOMPARE(spy.count(), 0);
    QCOMPARE(AllData::AllChData[4].LowCutFreq, 1000);
    QCOMPARE(AllData::AllChData[4].HighCutFreq, 10000);
}

// A key on a type box writes the type, gives it to the chart and sends once with 2 / 3.
void TstLHPassView::typesByKeys()
{
    AllData::AllChData[0].LowCutType = 3;
    Fixture f(channelWord(CH_INPUT, 0));
    QSignalSpy spy(&f.view, &ChannelEditor::sigDataChange);
    QTest::keyClick(f.lowType, Qt::Key_Down);
    QCOMPARE(int(AllData::AllChData[0].LowCutType), 4);
    QCOMPARE(f.lowType->currentText(), QString("Bworth-24dB"));
    QCOMPARE(f.chart->chartData().lowCutType, 4);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(int(message(spy, 0).type), int(MT_LOW_CUT_TYPE));
    QCOMPARE(message(spy, 0).value, 2);

    QTest::keyClick(f.highType, Qt::Key_Down);
    QCOMPARE(int(AllData::AllChData[0].HighCutType), 1);
    QCOMPARE(f.chart->chartData().highCutType, 1);
    QCOMPARE(int(message(spy, 1).type), int(MT_HIGH_CUT_TYPE));
    QCOMPARE(message(spy, 1).value, 3);
}

// A left drag of the high-cut point writes the frequency, moves slider and label and sends
// with 5; a right drag reports the unchanged frequency, which is written and sent as well.
void TstLHPassView::dragHighCutPoint()
{
    AllData::AllChData[2].LowCutFreq = 100;
    AllData::AllChData[2].HighCutFreq = 10000;
    Fixture f(channelWord(CH_INPUT, 2));
    QSignalSpy spy(&f.view, &ChannelEditor::sigDataChange);
    const QPoint at = f.chart->cutHitRect(1).center();
    const QPoint to = at - QPoint(120, 30);
    mouse(f.chart, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    mouse(f.chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(f.chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const int hz = AllData::AllChData[2].HighCutFreq;
    QVERIFY(hz < 10000 && hz > 20);
    QCOMPARE(hz, int(f.chart->chartData().highCutFreq));
    QCOMPARE(f.high->value(), f.chart->cutFreqToSlider(1));
    QVERIFY(f.high->value() < 899);
    QCOMPARE(f.highLabel->text(), QString("高切:%1Hz").arg(hz));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(int(message(spy, 0).type), int(MT_HIGH_CUT_FREQ));
    QCOMPARE(message(spy, 0).value, 5);
    QCOMPARE(AllData::AllChData[2].LowCutFreq, 100);

    const QPoint lowAt = f.chart->cutHitRect(0).center();
    mouse(f.chart, QEvent::MouseButtonPress, lowAt, Qt::RightButton, Qt::RightButton);
    mouse(f.chart, QEvent::MouseMove, lowAt + QPoint(40, 0), Qt::NoButton, Qt::RightButton);
    mouse(f.chart, QEvent::MouseButtonRelease, lowAt, Qt::RightButton, Qt::NoButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(int(message(spy, 1).type), int(MT_LOW_CUT_FREQ));
    QCOMPARE(message(spy, 1).value, 4);
    QCOMPARE(AllData::AllChData[2].LowCutFreq, 100);
}

void TstLHPassView::fillingSendsNothing_data()
{
    QTest::addColumn<quint16>("word");
    QTest::addColumn<int>("bands");
    QTest::addColumn<QString>("title");
    QTest::newRow("input 3") << channelWord(CH_INPUT, 2) << 15 << "均衡器高低通  通道3";
    QTest::newRow("main") << channelWord(CH_MAIN, 0) << 15 << "均衡器高低通  主输出";
    QTest::newRow("sound card") << channelWord(CH_DIGITAL, 0) << 5 << "均衡器高低通  声卡";
    QTest::newRow("bluetooth") << channelWord(CH_DIGITAL, 1) << 5 << "均衡器高低通  蓝牙";
    QTest::newRow("FX2") << channelWord(CH_FX, 1) << 5
                         << QString("均衡器高低通  ") + AllData::chTypeName(CH_FX) + "2";
}

// setChannel and refresh on records of distinct cut settings fill labels, type boxes and the
// chart without writing or sending; the chart gets the editor's band count; refresh before
// any channel does nothing.
void TstLHPassView::fillingSendsNothing()
{
    QFETCH(quint16, word);
    QFETCH(int, bands);
    QFETCH(QString, title);
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        fillDistinct(n);
        ChData &c = AllData::AllChData[n];
        c.LowCutFreq = 30 + 7 * n;
        c.HighCutFreq = 15000 - 11 * n;
        c.LowCutType = quint8(n % 7);
        c.HighCutType = quint8(6 - n % 7);
        for (int b = 0; b < 15; ++b) {
            c.EqFreq[b] = 100 + 50 * b;
            c.EqQ[b] = 10;
        }
    }
    const QByteArray before = modelBytes();
    LHPassView v;
    QSignalSpy spy(&v, &ChannelEditor::sigDataChange);
    v.refresh();
    QCOMPARE(v.windowTitle(), QString("Form"));
    v.setChannel(channelWord(CH_INPUT, 5), 15); // other types first
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.setChannel(word, bands);
    v.refresh();
    const int n = joinChannel(word & 0xFF, word >> 8);
    const ChData &c = AllData::AllChData[n];
    QCOMPARE(v.windowTitle(), title);
    QCOMPARE(child<QLabel>(&v, "label_LCut")->text(), QString("低切:%1Hz").arg(c.LowCutFreq));
    QCOMPARE(child<QLabel>(&v, "label_HCut")->text(), QString("高切:%1Hz").arg(c.HighCutFreq));
    QCOMPARE(child<QComboBox>(&v, "comboBox_L_T")->currentIndex(), int(c.LowCutType));
    QCOMPARE(child<QComboBox>(&v, "comboBox_H_T")->currentIndex(), int(c.HighCutType));
    const ChartData d = child<Chartview>(&v, "chartWidget")->chartData();
    QCOMPARE(d.count, bands);
    QCOMPARE(d.lowCutType, int(c.LowCutType));
    QCOMPARE(d.highCutFreq, float(c.HighCutFreq));
    QCOMPARE(Chartview::getSelectedPoint(), int(POINT_NONE));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(modelBytes(), before);
}

// A cut frequency of 0 and types 9 and 200 from the unit: shown as stored, drawn without
// fault, written back only by the user.
void TstLHPassView::valuesFromTheUnitOutsideTheRanges()
{
    ChData &c = AllData::AllChData[1];
    c.LowCutFreq = 0;
    c.LowCutType = 9;
    c.HighCutFreq = -70000;
    c.HighCutType = 200;
    Fixture f(channelWord(CH_INPUT, 1));
    QSignalSpy spy(&f.view, &ChannelEditor::sigDataChange);
    const QImage img = f.view.grab().toImage();
    QVERIFY(!img.isNull());
    QCOMPARE(f.lowLabel->text(), QString("低切:0Hz"));
    QCOMPARE(f.highLabel->text(), QString("高切:-70000Hz"));
    QCOMPARE(f.chart->chartData().lowCutType, 9);
    QCOMPARE(f.low->value(), 0);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(c.LowCutFreq, 0);
    QCOMPARE(int(c.HighCutType), 200);
    QTest::keyClick(f.low, Qt::Key_Right);
    QCOMPARE(c.LowCutFreq, 20);
}

QTEST_MAIN(TstLHPassView)
#include "tst_lhpassview.moc"
