// A view of the host's own, to try the host and to show the conventions in a few lines: the
// fader of input CH1 with its dB text.
#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"
#include "controls/cs_slider.h"
#include "share/alldata.h"
#include "share/messagetype.h"
#include "viewregistry.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidget>

Q_LOGGING_CATEGORY(lcFaderDemo, "tq.view.faderdemo", QtInfoMsg)

namespace {

// The model record is the only place the level is kept. A drag writes it and sends a message out;
// messages and full refreshes coming in make the widget read it again.
class FaderDemo : public QWidget
{
    Q_OBJECT
public:
    explicit FaderDemo(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("FaderDemo"));
        setStyleSheet(QStringLiteral("background-color: rgb(30,30,30); color: white;"));
        auto *title = new QLabel(QStringLiteral("CH1"), this);
        title->setAlignment(Qt::AlignCenter);
        fader_ = new CS_Slider(this);
        fader_->setObjectName(QStringLiteral("verticalSlider_Vol"));
        fader_->setOrientation(Qt::Vertical);
        // The top value, 250, fits the byte the level is stored in, so the cast in onFaderMoved
        // loses nothing.
        fader_->setRange(0, 250);
        fader_->setMinimumHeight(240);
        level_ = new QLabel(this);
        level_->setObjectName(QStringLiteral("label_Vol"));
        level_->setAlignment(Qt::AlignCenter);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(title);
        layout->addWidget(fader_, 1, Qt::AlignHCenter);
        layout->addWidget(level_);
        connect(fader_, &CS_Slider::sliderMoved, this, &FaderDemo::onFaderMoved);
        // Needs the fader and the label to exist, so it comes last; it gives both their first
        // values.
        refresh();
    }

    // Re-reads the model; never sends anything.
    void refresh()
    {
        const int vol = AllData::AllChData[kRecord].Vol;
        // While the user holds the fader it is left where it is, so an incoming message cannot
        // pull it away; the text below still follows the model.
        if (!fader_->isSliderDown()) {
            const QSignalBlocker block(fader_);
            fader_->setValue(vol);
        }
        level_->setText(AllData::faderToDbText(vol));
    }

signals:
    void sigDataChange(MessageCtl msg);

public slots:
    void onMessageHandle(const MessageCtl &msg)
    {
        // Messages for other channels or other parameters are ignored. The level is not taken from
        // the message: refresh reads it from the record.
        if (msg.chType == CH_INPUT && msg.chIndex == 0 && msg.type == MT_VOL)
            refresh();
    }

private:
    // Must stand for the same channel as CH_INPUT with index 0 in the two message methods.
    static constexpr int kRecord = 0;

    // A user change: the model first, then one message.
    void onFaderMoved(int value)
    {
        qCDebug(lcFaderDemo) << "fader" << value;
        // The message carries the channel and the type but no level, so the record must hold the
        // new value before the signal goes out. The label is not set here; refresh writes it.
        AllData::AllChData[kRecord].Vol = quint8(value);
        MessageCtl msg;
        msg.type = MT_VOL;
        msg.chType = CH_INPUT;
        msg.chIndex = 0;
        emit sigDataChange(msg);
    }

    CS_Slider *fader_ = nullptr;
    QLabel *level_ = nullptr;
};

const ViewRegistrar registrar("fader-demo", "the fader of input CH1 (the host's own test view)",
                              [](ViewHostContext &c) -> QWidget * {
                                  auto *view = new FaderDemo;
                                  QObject::connect(view, &FaderDemo::sigDataChange, &c.changePath,
                                                   &ChangePath::onMessageHandle);
                                  // The way back: a change reported by the change path reaches the
                                  // fader through the filter in onMessageHandle, whereas
                                  // sigRefreshAll below refreshes it unconditionally.
                                  QObject::connect(&c.changePath, &ChangePath::sigHomeMessage, view,
                                                   &FaderDemo::onMessageHandle);
                                  QObject::connect(&c.dispatcher, &ReplyDispatcher::sigRefreshAll,
                                                   view, &FaderDemo::refresh);
                                  return view;
                              });

} // namespace

#include "faderdemo.moc"
