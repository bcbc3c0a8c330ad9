/*
 * Edits how much one source channel sends to each destination. The table rows_ ties each
 * destination's flat channel number to its fader, its text box, the byte in the source's record
 * and the message type. That number is also the mapper's id and, for the aux rows, the button's
 * id, so one slot serves all faders and another all pre/post buttons. Both write the record first
 * and then emit a message naming source and destination. fill() walks the same table to show a
 * record.
 */
#include "SHOW/sendwindows.h"

#include "controls/striplook.h"
#include "share/channelkinds.h"
#include "share/messagetype.h"
#include "ui_sendwindows.h"

#include <QButtonGroup>
#include <QSignalBlocker>
#include <QSignalMapper>
#include <cstddef>

namespace {

// Row number less 20 is the index into AuxSend and AuxSendPre: A3 is row 22 and uses element 2 of
// both.
constexpr int kFirstAux = 20;
constexpr int kAuxCount = 6;

const char *const kPreSheet =
    "QToolButton{padding: 0px;    border: 1px solid rgb(50,50,50);    border-radius: 3px;    "
    "color: "
    "rgb(255,255,255);    background-color: rgb(160, 51, 51);}QToolButton:hover{    "
    "background-color: rgb(180, 58, 58);}QToolButton:pressed{    background-color: rgb(180, 58, "
    "58);}";
} // namespace

SendWindows::SendWindows(QWidget *parent)
    : ChannelEditor(titleRule(Editor::Send), parent), ui(new Ui_SendWindows),
      preButtons_(new QButtonGroup(this)), mapper_(new QSignalMapper(this))
{
    ui->setupUi(this);
    struct AuxWidgets
    {
        CS_Slider *fader;
        QLineEdit *box;
        QToolButton *button;
    };
    const AuxWidgets aux[kAuxCount] = {
        {ui->horizontalSlider_A1, ui->lineEdit_A1_V, ui->toolButton_A1},
        {ui->horizontalSlider_A2, ui->lineEdit_A2_V, ui->toolButton_A2},
        {ui->horizontalSlider_A3, ui->lineEdit_A3_V, ui->toolButton_A3},
        {ui->horizontalSlider_A4, ui->lineEdit_A4_V, ui->toolButton_A4},
        {ui->horizontalSlider_A5, ui->lineEdit_A5_V, ui->toolButton_A5},
        {ui->horizontalSlider_A6, ui->lineEdit_A6_V, ui->toolButton_A6},
    };
    // The values fill Row by position. Each offset has to be that of a one-byte field, because
    // recordByte() reads and writes a single byte there; F2 takes the byte after F1's.
    rows_ = {
        {31, ui->horizontalSlider_OTG, ui->lineEdit_OTG_V, offsetof(ChData, OtgSend), MT_SEND,
         ui->widget_OTG, -1, false},
        {18, ui->horizontalSlider_F1, ui->lineEdit_F1_V, offsetof(ChData, FxSend), MT_SEND_38,
         ui->widget_F1, 0, false},
        {19, ui->horizontalSlider_F2, ui->lineEdit_F2_V, offsetof(ChData, FxSend) + 1, MT_SEND_38,
         ui->widget_F2, 1, false},
        // The main output row edits the left send alone; the right one goes out as stored.
        {26, ui->horizontalSlider_MAIN, ui->lineEdit_MAIN_V, offsetof(ChData, ToL), MT_SEND_LR,
         ui->widget_main, -1, true},
    };
    for (int n = 0; n < kAuxCount; ++n) {
        rows_.append({kFirstAux + n, aux[n].fader, aux[n].box, offsetof(ChData, AuxSend) + n,
                      MT_SEND_37, nullptr, -1, false});
        preButtons_->addButton(aux[n].button, kFirstAux + n);
    }
    connect(preButtons_, &QButtonGroup::idClicked, this, &SendWindows::allButtonSlot_SW);
    for (const Row &r : rows_) {
        connect(r.fader, &QSlider::sliderMoved, mapper_, qOverload<>(&QSignalMapper::map));
        mapper_->setMapping(r.fader, r.number);
    }
    connect(mapper_, &QSignalMapper::mappedInt, this, &SendWindows::all_SliderValue_slot);
}

SendWindows::~SendWindows()
{
    delete ui;
}

// The pointer leads into rows_ and stays valid because the table is not changed after the
// constructor. An unknown number gives null.
const SendWindows::Row *SendWindows::findRow(int number) const
{
    for (const Row &r : rows_)
        if (r.number == number)
            return &r;
    return nullptr;
}

// A channel of unknown kind shows neither the F rows nor the main row. With fxSends of 1, F1 is
// shown (0 < 1) and F2 is not (1 < 1 fails).
bool SendWindows::rowShown(const Row &r) const
{
    const ChannelKind *kind = channelKind(channelType());
    if (r.fx >= 0)
        return kind && r.fx < kind->fxSends;
    if (r.main)
        return kind && kind->mainSend;
    return true;
}

void SendWindows::fill()
{
    for (const Row &r : rows_) {
        const bool shown = rowShown(r);
        if (r.rowWidget)
            r.rowWidget->setVisible(shown);
        if (!shown)
            continue;
        const int level = recordByte(r.offset);
        showSliderValue(r.fader, level);
        AllData::setFaderText(r.box, level);
    }
    for (int n = 0; n < kAuxCount; ++n)
        setPreButton(kFirstAux + n, record().AuxSendPre[n] != 0);
}

void SendWindows::setPreButton(int row, bool pre)
{
    QAbstractButton *b = preButtons_->button(row);
    if (!b)
        return;
    b->setText(pre ? QStringLiteral("推子前") : QStringLiteral("推子后"));
    // Post-fader wears the switched-on green. Set as it changes: each open binds the editor
    // again, and a sheet set anew restyles its button though it reads the same.
    StripLook::setSheet(b, pre ? QString::fromLatin1(kPreSheet)
                               : StripLook::styleSheet(StripLook::Look::On));
}

void SendWindows::all_SliderValue_slot(int row)
{
    const Row *r = findRow(row);
    if (!r || !hasChannel())
        return;
    const int level = r->fader->value();
    // The level is stored in one byte, so the fader's range has to stay within 0..255 or the cast
    // would wrap.
    recordByte(r->offset) = quint8(level);
    AllData::setFaderText(r->box, level);
    sendDataChange(r->type, channelWord(), flatChannelWord(row));
}

void SendWindows::allButtonSlot_SW(int id)
{
    const int n = id - kFirstAux;
    if (n < 0 || n >= kAuxCount || !hasChannel())
        return;
    quint8 &pre = record().AuxSendPre[n];
    // Writes straight into the record through the reference. Any stored value but 0 counts as
    // pre-fader, so 1 goes to 0 just as 127 does.
    pre = pre != 0 ? 0 : 127;
    setPreButton(id, pre != 0);
    sendDataChange(MT_SEND_PRE_SET, channelWord(), flatChannelWord(id));
}

// Hides the base class's function of this name within this class: a send has to name its
// destination as well as its source.
void SendWindows::sendDataChange(qint16 type, quint16 source, quint16 destination)
{
    emit sigDataChange(destinationMessage(type, source, destination));
}
