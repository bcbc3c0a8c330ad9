/*
 * Edits the EQ bands of one channel: rows and chart show the channel's record, and an edit is
 * written there before it is sent. Five signal mappers turn a row widget's signal into its band
 * index, so one slot per parameter serves all 15 rows. Such a slot checks editable(), stores the
 * raw value, selects the band and then sets the chart. A drag in the chart comes the other way,
 * through EQ_ValueChange(), which sets the row. Without a bound channel these slots do nothing.
 */
#include "SHOW/peqview.h"

#include "controls/cs_slider.h"
#include "controls/ddoublespinbox.h"
#include "controls/inplaceform.h"
#include "controls/plainnumbervalidator.h"
#include "controls/titledbox.h"
#include "share/alldata.h"
#include "share/channelkinds.h"
#include "share/messagetype.h"
#include "ui_peqbands.h"
#include "ui_peqview.h"

#include <QFocusEvent>
#include <QMessageBox>
#include <QSignalMapper>
#include <QToolButton>
#include <cmath>

namespace {

constexpr double kMinGainDb = -18;
constexpr double kMaxGainDb = 18;
constexpr int kMinFreq = 20;
constexpr int kMaxFreq = 20000;

// Default bands as hexadecimal text: every gain (4 digits), every Q x 10 (2 digits), every
// frequency (4 digits).
const char kDefaults5[] = "00B400B400B400B400B4"
                          "0606060606"
                          "0064014A03E80CE42710";
const char kDefaults15[] = "00B400B400B400B400B400B400B400B400B400B400B400B400B400B400B4"
                           "0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A"
                           "00140028003F006400A000FA0190027603E8064009C40FA0189C27103E80";

// Writes the default set for n bands into the record's first n bands.
void applyDefaults(ChData &r, const char *hex, int n)
{
    // The text is wrapped without a copy, so it has to outlive the call, as the static tables do.
    // Its blocks are 4n characters of gains, 2n of Qs, then the frequencies from 6n on: with n = 5
    // the Qs start at 20, the frequencies at 30, and band 1 reads its frequency at 34. A wrong n
    // cuts into the wrong block.
    const QByteArray text = QByteArray::fromRawData(hex, int(qstrlen(hex)));
    auto field = [&](int at, int digits) { return text.mid(at, digits).toInt(nullptr, 16); };
    for (int b = 0; b < n; ++b) {
        r.EqGain[b] = quint16(field(4 * b, 4));
        r.EqQ[b] = quint8(field(4 * n + 2 * b, 2));
        r.EqFreq[b] = field(6 * n + 4 * b, 4);
    }
}

// Q x 10 to the nearest step, halves away from zero, as the Q box stores it.
quint8 qToRaw(float q)
{
    // Bounded so that the cast cannot wrap: 0.75 gives 7.5 and is stored as 8, while 30 gives 300
    // and is stored as 255.
    return quint8(qBound(0L, std::lround(q * 10.0f), 255L));
}

QString gainText(float db)
{
    return QString::number(double(db), 'f', 1);
}

} // namespace

// The editor's form and its bands', which the scroll area shows.
struct PeqForms : Ui_PeqView, Ui_PeqBands
{
};

PeqView::PeqView(QWidget *parent) : ChannelEditor(titleRule(Editor::Peq), parent), ui(new PeqForms)
{
    ui->Ui_PeqView::setupUi(this);
    fillInPlace<Ui_PeqBands>(ui->scrollArea, "scrollAreaWidgetContents", *ui);
    ui->chartView->setCutPointsSelectable(true);

// The order has to follow the members of Row, as the braces fill them by position; adjust_ becomes
// the column that setBandVisible() hides.
#define PEQ_ROW(n)                                                                                 \
    Row                                                                                            \
    {                                                                                              \
        ui->verticalSlider_G##n, ui->comboBox_PEQ_TYPE##n, ui->lineEdit_Gain##n,                   \
            ui->lineEdit_F##n, ui->doubleSpinBox_Q##n, ui->adjust_##n                              \
    }
    // The form numbers its widgets from 1, the code its bands from 0: band 0 has
    // verticalSlider_G1.
    const Row table[MaxBands] = {PEQ_ROW(1),  PEQ_ROW(2),  PEQ_ROW(3),  PEQ_ROW(4),  PEQ_ROW(5),
                                 PEQ_ROW(6),  PEQ_ROW(7),  PEQ_ROW(8),  PEQ_ROW(9),  PEQ_ROW(10),
                                 PEQ_ROW(11), PEQ_ROW(12), PEQ_ROW(13), PEQ_ROW(14), PEQ_ROW(15)};
#undef PEQ_ROW
    std::copy(std::begin(table), std::end(table), rows_);

    gainValidator_ = new PlainNumberValidator(kMinGainDb, kMaxGainDb, 1, this);
    freqValidator_ = new PlainNumberValidator(kMinFreq, kMaxFreq, 0, this);

    // Owned by the editor rather than left without a parent.
    sliderMapper = new QSignalMapper(this);
    freqMapper = new QSignalMapper(this);
    gainMapper = new QSignalMapper(this);
    typeMapper = new QSignalMapper(this);
    qMapper = new QSignalMapper(this);
    for (int b = 0; b < MaxBands; ++b) {
        const Row &r = rows_[b];
        r.gain->setValidator(gainValidator_);
        r.freq->setValidator(freqValidator_);
        r.gain->installEventFilter(this);
        r.freq->installEventFilter(this);
        // 0 dB is raw 180 on these faders, not the level faders' 190.
        r.slider->homeValue = 180;
        // map() without arguments finds the band by the signal's sender. What the signal carries,
        // such as a position or an index, is dropped, so the slots read the widget themselves.
        const auto map = qOverload<>(&QSignalMapper::map);
        connect(r.slider, &CS_Slider::sliderMoved, sliderMapper, map);
        connect(r.freq, &QLineEdit::editingFinished, freqMapper, map);
        connect(r.gain, &QLineEdit::editingFinished, gainMapper, map);
        connect(r.type, qOverload<int>(&QComboBox::currentIndexChanged), typeMapper, map);
        connect(r.q, &DDoubleSpinBox::editingFinished, qMapper, map);
        sliderMapper->setMapping(r.slider, b);
        freqMapper->setMapping(r.freq, b);
        gainMapper->setMapping(r.gain, b);
        typeMapper->setMapping(r.type, b);
        qMapper->setMapping(r.q, b);
    }
    connect(sliderMapper, &QSignalMapper::mappedInt, this, &PeqView::onSliderValue_Gain);
    connect(freqMapper, &QSignalMapper::mappedInt, this, &PeqView::onEditValue_Freq);
    connect(gainMapper, &QSignalMapper::mappedInt, this, &PeqView::onEditValue_Gain);
    connect(typeMapper, &QSignalMapper::mappedInt, this, &PeqView::onComboBoxChange);
    connect(qMapper, &QSignalMapper::mappedInt, this, &PeqView::onDoubleSpinBoxValueChange);
    connect(ui->chartView, &Chartview::valueChange, this, &PeqView::EQ_ValueChange);
    // By hand: the buttons are in the bands' form, filled after the editor's form connected
    // its slots by name.
    connect(ui->toolButton_EQ_SW, &QToolButton::clicked, this, &PeqView::onEqSwitchClicked);
    connect(ui->toolButton_Reset, &QToolButton::clicked, this, &PeqView::onResetClicked);

    // The reset button keeps the grey look of a switch that is off.
    AllData::setSwitchButton(false, ui->toolButton_Reset);
    setResetText();
}

PeqView::~PeqView()
{
    // Closing the window takes the focus out of a box, which ends its edit; by then this
    // editor is gone, so nothing may reach its slots any more.
    for (QSignalMapper *m : {sliderMapper, freqMapper, gainMapper, typeMapper, qMapper})
        m->disconnect(this);
    // Frees only the forms' pointers; the widgets belong to this editor and are deleted later, by
    // the base class.
    delete ui;
}

// The count is held to 0..15 to stay within rows_: 20 becomes 15 and -1 becomes 0.
void PeqView::setChannel(quint16 word, int count)
{
    bindChannel(word, qBound(0, count, int(MaxBands)));
}

void PeqView::setTitle()
{
    ChannelEditor::setTitle();
    setResetText();
}

void PeqView::setResetText()
{
    ui->toolButton_Reset->setText(tr("重置"));
}

// Only the channel's own rows get values; the rows from bandCount() on keep their old ones and are
// hidden.
void PeqView::fill()
{
    setResetText();
    const ChData &r = record();
    const int n = bandCount();
    for (int b = 0; b < n; ++b) {
        const Row &row = rows_[b];
        row.gain->setText(gainText(AllData::gainToDb(r.EqGain[b])));
        row.freq->setText(QString::number(r.EqFreq[b]));
        row.q->setValue(r.EqQ[b] / 10.0);
        showSliderValue(row.slider, r.EqGain[b]);
        row.type->setCurrentIndex(r.EqType[b]);
    }
    showSwitch(ui->toolButton_EQ_SW, *switchRule(Editor::Peq));
    const ChartData data = Chartview::dataFromRecord(r, n);
    for (int b = 0; b < MaxBands; ++b)
        setBandVisible(b, b < n);
    Chartview *chart = ui->chartView;
    chart->setPaintEnabled(false);
    chart->setLowCutVisible(false);
    chart->setHighCutVisible(false);
    chart->setBandPointsVisible(true);
    chart->setBandCurvesVisible(true);
    chart->setEqOn(r.EqOn != 0);
    chart->setData(data);
    chart->setPaintEnabled(true);
}

void PeqView::setBandVisible(int band, bool visible)
{
    if (band >= 0 && band < MaxBands)
        rows_[band].column->setVisible(visible);
}

void PeqView::setComboVisible(int band, bool visible)
{
    if (band >= 0 && band < MaxBands)
        rows_[band].type->setVisible(visible);
}

// On a 5-band channel band 5 still has widgets in rows_, but it is refused here, since only bands
// 0 to 4 are in use.
bool PeqView::editable(int band) const
{
    return hasChannel() && band >= 0 && band < bandCount();
}

void PeqView::selectBand(int band)
{
    if (Chartview::getSelectedPoint() != band)
        ui->chartView->selectPoint(band);
}

void PeqView::showGain(int band)
{
    const int raw = record().EqGain[band];
    rows_[band].gain->setText(gainText(AllData::gainToDb(raw)));
    rows_[band].slider->setValue(raw);
}

void PeqView::showFreq(int band)
{
    rows_[band].freq->setText(QString::number(record().EqFreq[band]));
}

// Acts only on the focus-out of a gain or frequency box whose text is refused. Such text ends no
// edit in Qt, so without this the box would go on showing a value that is not in the record.
bool PeqView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusOut)
        return ChannelEditor::eventFilter(watched, event);
    for (int b = 0; b < MaxBands; ++b) {
        const Row &r = rows_[b];
        if (watched != r.gain && watched != r.freq)
            continue;
        auto *box = static_cast<QLineEdit *>(watched);
        // A context menu on the box takes the focus for a moment: the edit goes on.
        const bool popup = static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason;
        // Acceptable text takes the normal way: the box gets the event, emits editingFinished and
        // the mapped slot stores the value.
        if (popup || box->hasAcceptableInput() || !editable(b))
            break;
        // The box's own focus-out first: with the refused text it ends no edit. Only then
        // the stored value, which must not end one either.
        static_cast<QObject *>(box)->event(event);
        if (box == r.gain)
            showGain(b);
        else
            showFreq(b);
        // The box has had the event already. Passed on, it would arrive again, now with the
        // acceptable stored text, and end an edit that nobody made.
        return true;
    }
    return ChannelEditor::eventFilter(watched, event);
}

// Takes a point dragged in the chart into record and row. Storing rounds: a dragged Q of 0.74 is
// kept as 7, so the box shows 0.7.
void PeqView::EQ_ValueChange(GEQ_Param p)
{
    const int band = p.band;
    if (band > MaxBands - 1 || !editable(band))
        return; // a cut point: never drawn on this chart
    ChData &r = record();
    r.EqFreq[band] = p.freq;
    r.EqGain[band] = quint16(AllData::dbToGain(p.gain));
    r.EqQ[band] = qToRaw(p.q);
    // The boxes show what is stored (and sent), not the finer dragged value.
    showGain(band);
    showFreq(band);
    rows_[band].q->setValue(r.EqQ[band] / 10.0);
    sendDataChange(MT_EQ, band);
}

void PeqView::onSliderValue_Gain(int band)
{
    if (!editable(band))
        return;
    ChData &r = record();
    r.EqGain[band] = quint16(rows_[band].slider->value());
    rows_[band].gain->setText(gainText(AllData::gainToDb(r.EqGain[band])));
    selectBand(band);
    ui->chartView->setSelectedGain(AllData::gainToDb(r.EqGain[band]));
    sendDataChange(MT_EQ, band);
}

void PeqView::onEditValue_Freq(int band)
{
    double typed = 0;
    if (!editable(band) || !freqValidator_->read(rows_[band].freq->text(), &typed))
        return;
    const int hz = int(typed);
    record().EqFreq[band] = hz;
    showFreq(band);
    selectBand(band);
    ui->chartView->setSelectedFreq(float(hz));
    sendDataChange(MT_EQ, band);
}

void PeqView::onEditValue_Gain(int band)
{
    double typed = 0;
    if (!editable(band) || !gainValidator_->read(rows_[band].gain->text(), &typed))
        return;
    const float db = float(typed);
    ChData &r = record();
    r.EqGain[band] = quint16(AllData::dbToGain(db));
    showGain(band);
    selectBand(band);
    // The chart gets the gain converted back from the raw value, not the typed number, so it
    // agrees with the box and the record.
    ui->chartView->setSelectedGain(AllData::gainToDb(r.EqGain[band]));
    sendDataChange(MT_EQ, band);
}

void PeqView::onComboBoxChange(int band)
{
    // Setting the index by code emits the signal too; without this check, filling the rows from a
    // record would count as an edit.
    if (filling() || !editable(band))
        return;
    const int type = rows_[band].type->currentIndex();
    // A combo box with nothing selected has index -1, which the cast below would store as 255.
    if (type < 0)
        return;
    ChData &r = record();
    r.EqType[band] = quint8(type);
    selectBand(band);
    ui->chartView->setBandType(band, r.EqType[band]);
    sendDataChange(MT_EQ_TYPE, band);
}

// The record keeps Q times 10 in one byte, while the chart gets the box's own value: 1.4 is stored
// as 14 and passed on as 1.4.
void PeqView::onDoubleSpinBoxValueChange(int band)
{
    if (filling() || !editable(band))
        return;
    const float q = float(rows_[band].q->value());
    record().EqQ[band] = qToRaw(q);
    selectBand(band);
    ui->chartView->setSelectedQ(q);
    sendDataChange(MT_EQ, band);
}

void PeqView::onEqSwitchClicked()
{
    if (!hasChannel())
        return;
    const SwitchRule &rule = *switchRule(Editor::Peq);
    const bool on = toggleField(ui->toolButton_EQ_SW, rule);
    ui->chartView->setEqOn(on);
    sendDataChange(rule.message, rule.value);
}

void PeqView::onResetClicked()
{
    if (!hasChannel())
        return;
    const ChannelKind *kind = channelKind(channelType());
    // The count comes from the channel's kind. There are default tables for 5 and 15 bands only;
    // with another count, or no kind, no record is changed.
    const int n = kind ? kind->eqBands : 0;
    if (n == 5 || n == MaxBands) {
        ChData &r = record();
        applyDefaults(r, n == 5 ? kDefaults5 : kDefaults15, n);
        // Band types, the switch and the cuts stay; a linked input's partner follows.
        const int partner = AllData::linkedPartner(flatChannel());
        if (partner >= 0) {
            ChData &p = AllData::AllChData[partner];
            // All 15 bands are copied, even those applyDefaults() left alone on a 5-band channel,
            // so the partner's gains, Qs and frequencies match throughout.
            for (int b = 0; b < MaxBands; ++b) {
                p.EqGain[b] = r.EqGain[b];
                p.EqQ[b] = r.EqQ[b];
                p.EqFreq[b] = r.EqFreq[b];
            }
        }
    }
    refresh();
    TitledBox::about(nullptr, AllData::ModelName, tr("完成!"));
    // One MT_STATE message covers the reset in place of an MT_EQ per band; it goes out after
    // about() returns.
    sendDataChange(MT_STATE, 15);
}
