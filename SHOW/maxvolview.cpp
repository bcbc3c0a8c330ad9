/*
 * Shows and edits the level limits in AllData::MaxVol, one row per output. Row and flat channel
 * differ by FirstChannel, and two signal mappers turn a fader or edit field into its flat channel
 * number, so one slot serves all the faders and another all the fields. Both slots store the limit
 * first, then update the other widget and call announce. The flag acceptChanges keeps the view's
 * own fader moves from being taken for the user's.
 */
#include "SHOW/maxvolview.h"
#include "ui_maxvolview.h"

#include "controls/cs_slider.h"
#include "share/alldata.h"
#include "share/channel.h"
#include "share/messagetype.h"
#include "share/typednumber.h"

#include <QEvent>
#include <QSignalMapper>

namespace {

// The dB scale drawn beside every fader, the same as on the strips.
const QList<int> kScaleValues = {160, 135, 110, 85, 60, 35, 0, 190, 215, 250};
// Paired with kScaleValues by position, so both lists must keep the same length and order: 160 is
// marked "-5" and 190 is marked "0".
const QStringList kScaleTexts = {
    QStringLiteral("-5"),  QStringLiteral("-10"), QStringLiteral("-20"),  QStringLiteral("-30"),
    QStringLiteral("-40"), QStringLiteral("-50"), QStringLiteral("-120"), QStringLiteral("0"),
    QStringLiteral("5"),   QStringLiteral("10")};

// In row order, from flat channel 20 to 26. The macro only marks the texts for translation;
// setTitles looks them up with tr.
const char *const kTitles[] = {
    QT_TRANSLATE_NOOP("MaxVolView", "辅助输出1"), QT_TRANSLATE_NOOP("MaxVolView", "辅助输出2"),
    QT_TRANSLATE_NOOP("MaxVolView", "辅助输出3"), QT_TRANSLATE_NOOP("MaxVolView", "辅助输出4"),
    QT_TRANSLATE_NOOP("MaxVolView", "辅助输出5"), QT_TRANSLATE_NOOP("MaxVolView", "辅助输出6"),
    QT_TRANSLATE_NOOP("MaxVolView", "主输出")};

} // namespace

MaxVolView::MaxVolView(QWidget *parent)
    : QWidget(parent), ui(new Ui::MaxVolView), sliderMapper(new QSignalMapper(this)),
      editMapper(new QSignalMapper(this))
{
    ui->setupUi(this);
    setWindowTitle(tr("最大音量"));

    QLineEdit *const rowEdits[RowCount] = {ui->lineEdit_Vol1, ui->lineEdit_Vol2, ui->lineEdit_Vol3,
                                           ui->lineEdit_Vol4, ui->lineEdit_Vol5, ui->lineEdit_Vol6,
                                           ui->lineEdit_Vol7};
    CS_Slider *const rowSliders[RowCount] = {ui->horizontalSlider_Vol,   ui->horizontalSlider_Vol_2,
                                             ui->horizontalSlider_Vol_3, ui->horizontalSlider_Vol_4,
                                             ui->horizontalSlider_Vol_5, ui->horizontalSlider_Vol_6,
                                             ui->horizontalSlider_Vol_7};
    for (int row = 0; row < RowCount; ++row) {
        edits_[row] = rowEdits[row];
        sliders_[row] = rowSliders[row];
        edits_[row]->installEventFilter(this);
    }
    acceptChanges = true;

    // The faders are read through valueChanged, so a long press or a wheel step that moves
    // one counts like a drag; refresh and the edits_ switch acceptChanges off around their own
    // setValue.
    for (int row = 0; row < RowCount; ++row) {
        // Row 3, for example, is mapped to flat channel 23.
        const int flat = FirstChannel + row;
        sliders_[row]->scaleValues = kScaleValues;
        sliders_[row]->scaleTexts = kScaleTexts;
        sliderMapper->setMapping(sliders_[row], flat);
        connect(sliders_[row], &QSlider::valueChanged, sliderMapper,
                qOverload<>(&QSignalMapper::map));
        editMapper->setMapping(edits_[row], flat);
        connect(edits_[row], &QLineEdit::returnPressed, editMapper,
                qOverload<>(&QSignalMapper::map));
    }
    connect(sliderMapper, &QSignalMapper::mappedInt, this, &MaxVolView::onSliderValueChange);
    connect(editMapper, &QSignalMapper::mappedInt, this, &MaxVolView::onEditReturnPressed);
    setTitles();
}

MaxVolView::~MaxVolView()
{
    delete ui;
}

QLineEdit *MaxVolView::editOf(int flat) const
{
    // The range test guards the array access: 20 gives row 0, 26 gives row 6, and 19 or 27 gives a
    // null pointer.
    return flat >= FirstChannel && flat <= LastChannel ? edits_[flat - FirstChannel] : nullptr;
}

CS_Slider *MaxVolView::sliderOf(int flat) const
{
    return flat >= FirstChannel && flat <= LastChannel ? sliders_[flat - FirstChannel] : nullptr;
}

void MaxVolView::setTitles()
{
    QLabel *const labels[RowCount] = {ui->label,   ui->label_2, ui->label_3, ui->label_4,
                                      ui->label_5, ui->label_6, ui->label_7};
    for (int row = 0; row < RowCount; ++row)
        labels[row]->setText(tr(kTitles[row]));
}

void MaxVolView::showLimit(int flat, bool withUnit)
{
    const QString text = AllData::faderToDbText(AllData::MaxVol[flat]);
    editOf(flat)->setText(withUnit ? text + QStringLiteral("dB") : text);
}

void MaxVolView::refresh()
{
    // Each setValue that changes a fader emits valueChanged at once. With the flag left on,
    // onSliderValueChange would announce every such row as a new limit.
    acceptChanges = false;
    for (int flat = FirstChannel; flat <= LastChannel; ++flat) {
        sliderOf(flat)->setValue(AllData::MaxVol[flat]);
        showLimit(flat, true);
    }
    acceptChanges = true;
}

void MaxVolView::emitChange(int type, int kind, int index, int value)
{
    MessageCtl message;
    message.type = qint16(type);
    message.chType = quint8(kind);
    message.chIndex = quint8(index);
    message.value = value;
    emit sigDataChange(message);
}

void MaxVolView::announce(int flat)
{
    splitChannel(flat, chType, chIndex);
    emit sigMaxVolChange(flat);
    // The message carries -1 instead of the level. The limit itself is in AllData::MaxVol, so
    // callers must store it before they call announce.
    emitChange(MT_MAX_VOL, chType, chIndex, -1);
}

void MaxVolView::onSliderValueChange(int flat)
{
    if (!acceptChanges)
        return;
    // Stored before showLimit, which takes its text from the model and not from the fader.
    AllData::MaxVol[flat] = sliderOf(flat)->value();
    showLimit(flat, true);
    announce(flat);
}

void MaxVolView::onEditReturnPressed(int flat)
{
    QLineEdit *edit = editOf(flat);
    if (!acceptChanges || !edit)
        return;
    int limit = 0;
    if (!TypedNumber::level(edit->text(), limit)) {
        // Nothing to take (no number, or a mangled one that would read as another level): the
        // limit stays and the field shows it again.
        showLimit(flat, true);
        edit->clearFocus();
        return;
    }
    AllData::MaxVol[flat] = limit;
    // Without this the fader's valueChanged would announce the limit once, and the call below a
    // second time.
    acceptChanges = false;
    sliderOf(flat)->setValue(limit);
    AllData::setFaderText(edit, limit);
    acceptChanges = true;
    announce(flat);
    // Losing the focus brings a FocusOut to eventFilter, which writes the field again from the
    // model, this time with the unit.
    edit->clearFocus();
}

int MaxVolView::rowOf(const QObject *edit) const
{
    for (int row = 0; row < RowCount; ++row) {
        if (edits_[row] == edit)
            return row;
    }
    return -1;
}

bool MaxVolView::eventFilter(QObject *watched, QEvent *event)
{
    const int row = rowOf(watched);
    if (row >= 0) {
        // A press removes the unit so that a bare number can be edited. The text comes from the
        // model on both events, so typing not confirmed with Return is dropped by another click or
        // by leaving the field.
        if (event->type() == QEvent::MouseButtonPress)
            showLimit(FirstChannel + row, false);
        else if (event->type() == QEvent::FocusOut)
            showLimit(FirstChannel + row, true);
    }
    // The event is only observed: it still goes on to the field, which places its cursor in the
    // new text.
    return QWidget::eventFilter(watched, event);
}

void MaxVolView::showEvent(QShowEvent *event)
{
    // The limits may have changed while the view was hidden, so they are read again before each
    // show.
    refresh();
    QWidget::showEvent(event);
}
