// Renders the fader, the meters and the spinner as the views place them, on the dark ground
// of the mixer page, to PNG files in the directory given as the first argument.
#include "controls/cs_slider.h"
#include "controls/newvumeter1.h"
#include "controls/newvumeter2.h"
#include "controls/qprogressindicator.h"
#include "controls/vumeter2.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Scoped to the page itself: an unscoped background would also paint each slider's
// background over its scale.
const char *Ground = "#ground{background-color:rgb(30,30,30);}QLabel{color:rgb(200,200,200);}"
                     "CS_Slider{color:rgb(200,200,200);}";
// The groove stops 20 px short of each end of the widget, and the handle's matching negative
// margin lets it overhang by as much. On a 250 px fader the centre of the 40 px handle therefore
// travels the 210 px of the groove and the handle is never cut off.
const char *FaderStyle =
    "QSlider::groove:vertical{width:4px;background:rgb(0,0,0);border-radius:2px;margin:20 0px;}"
    "QSlider::handle:vertical{height:40px;width:10px;margin:-20 -11px;"
    "image:url(:/img/image/Fader.png);}"
    "QSlider::handle:vertical:hover,QSlider::handle:vertical:focus{"
    "image:url(:/img/image/Fader_hover .png);}";

// The parent owns the returned slider. The range has to be set before the value: a new slider ends
// at 99 and would clamp 190 to that.
CS_Slider *fader(QWidget *parent, int value)
{
    auto *s = new CS_Slider(parent);
    s->setOrientation(Qt::Vertical);
    s->setRange(0, 250);
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBothSides);
    s->setStyleSheet(FaderStyle);
    s->setFixedSize(60, 250);
    // Paired by index with scaleTexts, not sorted: entry 7 puts "0" at 190, entry 6 puts "-120" at
    // 0. Change both lists together.
    s->scaleValues = {160, 135, 110, 85, 60, 35, 0, 190, 215, 250};
    s->scaleTexts = QStringList{"-5", "-10", "-20", "-30", "-40", "-50", "-120", "0", "5", "10"};
    s->setValue(value);
    return s;
}

// The object name has to match the #ground selector, or the page keeps its default background.
void ground(QWidget &w)
{
    w.setObjectName("ground");
    w.setStyleSheet(Ground);
}

void save(QWidget &w, const QString &dir, const char *name)
{
    // grab() renders the widget and its children even if they were never shown. The image format
    // follows from the suffix of the name.
    w.grab().save(dir + "/" + name);
}
} // namespace

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(resources); // the bundle lives in a static library
    QApplication app(argc, argv);
    // Read after QApplication is built, because its constructor takes Qt's own options, such as
    // -platform, out of argc and argv.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);

    {
        QWidget strip;
        ground(strip);
        auto *row = new QHBoxLayout(&strip);
        // Unity, off, a middle value and the top: 190 is labelled "0dB" and 250 "+10.0".
        for (int v : {190, 0, 120, 250}) {
            auto *col = new QVBoxLayout;
            auto *s = fader(&strip, v);
            auto *label = new QLabel(s->valueText(v), &strip);
            label->setAlignment(Qt::AlignCenter);
            col->addWidget(label);
            col->addWidget(s);
            row->addLayout(col);
        }
        auto *pan = new CS_Slider(&strip);
        pan->setOrientation(Qt::Horizontal);
        pan->setRange(0, 200);
        pan->setValue(100);
        // The home value is 190 unless set; for a pan of 0 to 200 the centre is 100.
        pan->homeValue = 100;
        pan->setFixedWidth(100);
        row->addWidget(pan);
        // Nothing has shown the window yet, so it has to take the layout's size before it is
        // grabbed.
        strip.adjustSize();
        save(strip, dir, "faders.png");
        // The focused fader takes the hover knob.
        strip.show();
        strip.activateWindow();
        QApplication::processEvents();
        // Focus takes effect only in an active window, hence the event run before this call. The
        // search returns the first fader, the one at 190, since it was created first.
        strip.findChild<CS_Slider *>()->setFocus();
        QApplication::processEvents();
        save(strip, dir, "faders_focus.png");
    }

    {
        QWidget page;
        ground(page);
        auto *row = new QHBoxLayout(&page);
        // From empty to full on the 0 to 11 scale, with 5.5 at the middle. The loop below counts
        // to the length of this array.
        const double levels[] = {0, 2, 5.5, 8, 11};
        for (int i = 0; i < 5; ++i) {
            auto *m = new NewVumeter1(&page);
            m->setMinValue(0);
            m->setMaxValue(11);
            m->setText(QString::number(i + 1));
            m->setLeftValue(levels[i]);
            m->setFixedSize(40, 216);
            row->addWidget(m);
        }
        // One pair has the channels far apart with the left at full scale, the other has them
        // nearly level.
        for (const auto &lr : {QPair<double, double>(11, 4), QPair<double, double>(6.5, 7)}) {
            auto *m = new NewVumeter2(&page);
            m->setMinValue(0);
            m->setMaxValue(11);
            m->setFont(24);
            m->setText(QString::fromUtf8("主"));
            m->setLeftValue(lr.first);
            m->setRightValue(lr.second);
            m->setFixedSize(50, 216);
            row->addWidget(m);
        }
        auto *plain = new Vumeter2(&page);
        plain->setMinValue(0);
        plain->setMaxValue(11);
        plain->setLeftValue(7);
        plain->setFixedSize(30, 216);
        row->addWidget(plain);
        auto *fresh = new NewVumeter1(&page); // default 0..127 scale, label "25"
        fresh->setLeftValue(90);
        fresh->setFixedSize(40, 216);
        row->addWidget(fresh);
        page.adjustSize();
        save(page, dir, "meters.png");

        // No parent and no layout here, so resize() alone decides the size of the picture.
        NewVumeter1 big;
        big.resize(100, 540);
        big.setMinValue(0);
        big.setMaxValue(11);
        big.setText("A1");
        big.setLeftValue(5.5);
        save(big, dir, "meter_mono_100x540.png");
        NewVumeter2 bigStereo;
        bigStereo.resize(100, 540);
        bigStereo.setMinValue(0);
        bigStereo.setMaxValue(11);
        bigStereo.setText("MAIN");
        bigStereo.setFont(22);
        bigStereo.setLeftValue(9);
        bigStereo.setRightValue(3);
        save(bigStereo, dir, "meter_stereo_100x540.png");
    }

    {
        // The main window's busy overlay over a row of meters.
        QWidget overlay;
        ground(overlay);
        overlay.resize(420, 260);
        auto *row = new QHBoxLayout(&overlay);
        for (int i = 0; i < 8; ++i) {
            auto *m = new NewVumeter1(&overlay);
            m->setMinValue(0);
            m->setMaxValue(11);
            m->setText(QString::number(i + 1));
            // Gives 0, 3, 6, 9 and then the same again, so the levels stay below the maximum of
            // 11.
            m->setLeftValue((i * 3) % 12);
            row->addWidget(m);
        }
        // Created after the meters, so it is stacked above them. It stays out of the row layout,
        // and its geometry below repeats the overlay's 420 by 260 by hand.
        auto *spinner = new QProgressIndicator(&overlay);
        spinner->setStyleSheet("color: rgb(255,255,255);background-color: rgba(0,0,0,200);");
        QFont f = spinner->font();
        f.setPointSize(11);
        f.setBold(true);
        spinner->setFont(f);
        spinner->setGeometry(0, 0, 420, 260);
        spinner->setText(QString::fromUtf8("正在连接设备，请稍候..."));
        spinner->startAnimation();
        save(overlay, dir, "spinner.png");
        // No event loop runs here, so the animation's own timer cannot fire, and ticks sent by
        // hand make the frame repeatable. Id 0 belongs to no running timer: a handler that
        // compared ids would ignore these events.
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(spinner, &tick);
        QCoreApplication::sendEvent(spinner, &tick);
        save(overlay, dir, "spinner_two_ticks.png");
    }
    return 0;
}
